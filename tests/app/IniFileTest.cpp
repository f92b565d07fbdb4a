#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(IniInteger, ReadsTheLeadingDecimalNumber) {
    const struct {
        std::string_view value;
        int expected;
    } cases[] = {
        {"12abc", 12},   {"abc", 0},         {"7", 7},   {"-1", -1},         {"+5", 5},
        {"0x10", 0},     {"", -1},           {"-", 0},   {"4294967297", 1},  {"-4294967297", -1},
        {"2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniInteger(c.value, -1), c.expected) << '"' << c.value << '"';
    }
}

TEST(ReadIniInt, FindsSectionAndKeyAsTheSystemDoes) {
    const struct {
        std::optional<std::string> file;
        int expected;
    } cases[] = {
        {std::nullopt, -1},
        {"[SETTING]\nlanId=2\n", 2},
        {"[setting]\r\n  LANID = 1 \r\n", 1},
        {"[ SETTING ]\nlanId=\"2\"", 2},
        {"[SETTING]\nlanId=12abc\n", 12},
        {"[SETTING]\nlanId=abc\n", 0},
        {"[SETTING]\nlanId=\n", -1},
        {"[SETTING]\nlanId=1\nlanId=2\n", 1},
        {"[Other]\nlanId=2\n", -1},
        {"[SETTING]\nother=2\n", -1},
        {"lanId=2\n[SETTING]\n", -1},
        {"[SETTING]\n[Next]\nlanId=2\n", -1},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        if (c.file) {
            WriteText(dir / "CONFIG.ini", *c.file);
        }
        EXPECT_EQ(ReadIniInt(dir / "CONFIG.ini", "SETTING", "lanId", -1), c.expected) << c.file.value_or("(no file)");
    }
}

TEST(WriteIniString, SetsTheKeyAndKeepsTheRestOfTheFile) {
    const struct {
        std::optional<std::string> before;
        std::string after;
    } cases[] = {
        {std::nullopt, "[SETTING]\nlanId=1\n"},
        {"[SETTING]\nlanId=2\n", "[SETTING]\nlanId=1\n"},
        {"; note\n[Window]\nx=5\n\n[setting]\nLanID = 2 \nother=3\n",
         "; note\n[Window]\nx=5\n\n[setting]\nlanId=1\nother=3\n"},
        {"[SETTING]\nother=3\n\n[Window]\nx=5", "[SETTING]\nother=3\nlanId=1\n\n[Window]\nx=5"},
        {"[SETTING]", "[SETTING]\nlanId=1\n"},
        {"[Window]\r\nx=5", "[Window]\r\nx=5\r\n[SETTING]\r\nlanId=1\r\n"},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        if (c.before) {
            WriteText(dir / "CONFIG.ini", *c.before);
        }
        std::string error;
        ASSERT_TRUE(WriteIniString(dir / "CONFIG.ini", "SETTING", "lanId", "1", error)) << error;
        EXPECT_EQ(ReadText(dir / "CONFIG.ini"), c.after) << c.before.value_or("(no file)");
    }
}

TEST(WriteIniString, AFileThatCannotBeReadIsLeftAlone) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir / "CONFIG.ini");
    std::ofstream(dir / "CONFIG.ini" / "inside") << "kept";
    std::string error;
    EXPECT_FALSE(WriteIniString(dir / "CONFIG.ini", "SETTING", "lanId", "1", error));
    EXPECT_NE(error, "");
    EXPECT_EQ(ReadText(dir / "CONFIG.ini" / "inside"), "kept");
}

}  // namespace
}  // namespace orvex::app
