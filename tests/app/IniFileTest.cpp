/*
 * Tests the INI handling used for CONFIG.ini. IniInteger parses a leading decimal number.
 * ReadIniInt finds a section and key in a file, and WriteIniString sets one key and keeps every
 * other byte. IniText does the same lookup and change on text held in memory. A file above
 * kLargestSettingsFile is read only up to the limit, traced through the trace sink, and never
 * rewritten.
 */
#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "support/TempDir.h"

namespace orvex::app {
namespace {

// Binary reads and writes keep "\r\n" line ends intact, which the cases depend on.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A sign is accepted and parsing stops at the first non-digit. No digits gives 0, and only an
// empty value gives the default. Overflow wraps modulo 2^32: 4294967297 is 2^32+1 and reads as 1,
// and 2147483648 reads as INT_MIN.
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

// Names match regardless of case. Spaces around names and values and quotes around a value are
// dropped. The first of two equal keys wins. Keys before any header or under the next header do
// not count.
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

// Comment lines of exactly count bytes.
std::string Padding(std::size_t count) {
    std::string padding;
    // Whole ten-byte "; padding\n" lines are added while at least ten bytes remain. The rest
    // becomes one line of ';' ending in '\n'. For count 23 that is two lines of 20 bytes, then
    // ";;\n", 23 bytes in all.
    while (count - padding.size() >= 10) {
        padding += "; padding\n";
    }
    if (padding.size() < count) {
        padding += std::string(count - padding.size() - 1, ';') + "\n";
    }
    return padding;
}

class TooLargeSettingsFile : public testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so TearDown must remove it before the fixture and its vector are
        // destroyed.
        platform::SetTraceSink([this](std::string_view line) { traces_.emplace_back(line); });
    }
    void TearDown() override { platform::SetTraceSink(nullptr); }

    test::TempDir dir_;
    std::vector<std::string> traces_;
};

// A file larger than a settings file can be is read as far as the limit: its whole lines within
// it count, and a trace names the file.
TEST_F(TooLargeSettingsFile, IsReadAsFarAsTheLimit) {
    const std::string header = "[SETTING]\n";
    // Twice the limit keeps the file above it, however much comes before.
    const std::string beyond = Padding(2 * kLargestSettingsFile);
    // The padding after the header that makes the line of n bytes after it end at the limit.
    const auto endingAtTheLimit = [&header](std::size_t n) { return Padding(kLargestSettingsFile - header.size() - n); };
    // The header plus padding end where the key line starts. With endingAtTheLimit(8), "lanId=2\n"
    // (8 bytes) ends exactly at the limit and is read. With endingAtTheLimit(7), "lanId=12\n" (9
    // bytes) passes the limit by two bytes, so the line is dropped and the default -1 comes back.
    const struct {
        const char* what;
        std::string text;
        int expected;
        bool traced;
    } cases[] = {
        {"the key near the top", header + "lanId=2\n" + beyond, 2, true},
        {"the key beyond the limit", header + beyond + "lanId=2\n", -1, true},
        {"the key's line crosses the limit after \"lanId=1\": no cut value",
         header + endingAtTheLimit(7) + "lanId=12\n" + beyond, -1, true},
        {"the key's line ends at the limit", header + endingAtTheLimit(8) + "lanId=2\n" + beyond, 2, true},
        {"a file of the limit's size is read whole", header + endingAtTheLimit(8) + "lanId=2\n", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by every case, so earlier traces are cleared and each case must
        // trace exactly once or not at all.
        traces_.clear();
        WriteText(dir_ / "CONFIG.ini", c.text);
        EXPECT_EQ(ReadIniInt(dir_ / "CONFIG.ini", "SETTING", "lanId", -1), c.expected);
        // ASSERT stops the case before traces_[0] is read when no trace was made.
        ASSERT_EQ(traces_.size(), c.traced ? 1u : 0u);
        if (c.traced) {
            EXPECT_NE(traces_[0].find((dir_ / "CONFIG.ini").string() + " is larger than a settings file can be"),
                      std::string::npos)
                << traces_[0];
        }
    }
}

// Writing is refused with an error rather than cutting the file to the limit, and the file stays
// byte for byte as it was.
TEST_F(TooLargeSettingsFile, IsNotRewritten) {
    const std::string text = "[SETTING]\nlanId=2\n" + Padding(2 * kLargestSettingsFile);
    WriteText(dir_ / "CONFIG.ini", text);
    std::string error;
    EXPECT_FALSE(WriteIniString(dir_ / "CONFIG.ini", "SETTING", "lanId", "1", error));
    EXPECT_NE(error.find("larger than a settings file can be"), std::string::npos) << error;
    EXPECT_EQ(ReadText(dir_ / "CONFIG.ini"), text);
}

// Many lines in one section: the key is found, and a change keeps every other line.
TEST(IniText, ABigSectionIsReadAndChangedWhole) {
    // 32000 keys, from key0 to key31999, so key32000 must not be found.
    constexpr int kLines = 32000;
    std::string text = "[SETTING]\n";
    for (int line = 0; line < kLines; ++line) {
        text += "key" + std::to_string(line) + "=" + std::to_string(line) + "\n";
    }
    IniText ini(text + "lanId=2\n[Next]\nlanId=3\n");
    EXPECT_EQ(ini.Value("SETTING", "lanId"), "2");
    EXPECT_EQ(ini.Value("SETTING", "key31999"), "31999");
    EXPECT_EQ(ini.Value("SETTING", "key32000"), std::nullopt);

    // A changed key keeps its place. A new key goes at the end of its own section, before [Next],
    // whose lanId is left alone.
    ini.SetValue("SETTING", "lanId", "1");
    ini.SetValue("SETTING", "added", "4");
    EXPECT_EQ(ini.Text(), text + "lanId=1\nadded=4\n[Next]\nlanId=3\n");
}

// A key found regardless of case is rewritten as "lanId=1" in the caller's spelling, without the
// spaces. A new key goes after the section's last non-blank line. A missing section is added at
// the end with the file's "\r\n" line ends, and a missing final line end is added first.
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
        // Carriage returns that end the file end no line, and are blank around a name: the header
        // is the same before and after a line end follows them, so the key is not hidden.
        {"[sEtting\r", "[sEtting\r\nlanId=1\n"},
        {"[sEtting\r\r", "[sEtting\r\r\nlanId=1\n"},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        if (c.before) {
            WriteText(dir / "CONFIG.ini", *c.before);
        }
        std::string error;
        ASSERT_TRUE(WriteIniString(dir / "CONFIG.ini", "SETTING", "lanId", "1", error)) << error;
        EXPECT_EQ(ReadText(dir / "CONFIG.ini"), c.after) << c.before.value_or("(no file)");
        EXPECT_EQ(IniText(c.after).Value("SETTING", "lanId"), "1") << c.before.value_or("(no file)");
    }
}

// A folder named CONFIG.ini cannot be read. Writing returns false with an error, and the files
// inside the folder are untouched.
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
