#include "Orvexctl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/TempDir.h"

namespace orvex::cli {
namespace {

struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

CommandResult Orvexctl(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const CommandEnvironment environment{out, err, std::filesystem::path(ORVEX_SOURCE_DIR) / "res"};
    const int exitCode = RunOrvexctl(arguments, environment);
    return {exitCode, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class OrvexctlTest : public ::testing::Test {
protected:
    std::filesystem::path NewProfileFile(const std::string& name = "Default") {
        const auto file = dir_ / (name + ".pro");
        const CommandResult run = Orvexctl({"new-profile", name, file.string()});
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        return file;
    }

    test::TempDir dir_;
};

TEST_F(OrvexctlTest, NewProfileWritesAWholeRecordImage) {
    const auto file = NewProfileFile("Alpha");
    const std::string image = ReadAll(file);
    ASSERT_EQ(image.size(), 32992u);
    EXPECT_EQ(image.substr(0, 12), std::string("A\0l\0p\0h\0a\0\0\0", 12));
}

TEST_F(OrvexctlTest, ReportsOfANewProfileInWireOrder) {
    const CommandResult run = Orvexctl({"reports", NewProfileFile().string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0C 0A 01 FE 01 FE 00 00 00 00");
    EXPECT_EQ(lines[2], "05 0F 01 70 03 A8 00 00 FF 01 04 02 1F 00 00");
    EXPECT_EQ(lines[3], "06 09 01 01 FE 00 00 00 00");
    EXPECT_EQ(lines[1].substr(0, 8), "04 38 01");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 5), "00 6C");
}

TEST_F(OrvexctlTest, MacroButtonsAddTheirReports) {
    const auto file = NewProfileFile();
    std::string image = ReadAll(file);
    const std::size_t slot = 2464 + 1272 * 4;  // button 5
    image[slot + 1] = 17;
    image[slot + 64] = 1;                     // loop count
    image[slot + 68] = 2;                     // two events
    const std::string events("\x04\x01\x14\x00\x04\x02\xDC\x05", 8);  // A down 20 ms, A up 1500 ms
    image.replace(slot + 1088, events.size(), events);
    WriteAll(file, image);

    const auto lines = Lines(Orvexctl({"reports", file.string()}).out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5].substr(0, 23), "09 83 05 00 00 00 00 01");
    EXPECT_EQ(lines[5].substr(28 * 3, 18), "03 03 04 8B 04 07 ");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 5), "00 A4");
}

TEST_F(OrvexctlTest, ShortFileReadsWithZerosAndAWarning) {
    const auto file = NewProfileFile();
    WriteAll(file, ReadAll(file).substr(0, 2400));  // cuts off colours and buttons
    const CommandResult run = Orvexctl({"reports", file.string()});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
    EXPECT_NE(run.err.find("2400 of 32992"), std::string::npos);
    EXPECT_EQ(Lines(run.out).size(), 5u);
}

TEST_F(OrvexctlTest, BytesPastTheRecordAreIgnored) {
    const auto file = NewProfileFile();
    const CommandResult before = Orvexctl({"reports", file.string()});
    WriteAll(file, ReadAll(file) + "trailing garbage");
    const CommandResult after = Orvexctl({"reports", file.string()});
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(after.err, "");
}

TEST_F(OrvexctlTest, Errors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"reports", (dir_ / "missing.pro").string()}, "cannot read"},
        {{"show", dir_.path().string()}, "cannot read"},
        {{"new-profile", "X", (dir_ / "no-such-folder" / "x.pro").string()}, "cannot write"},
        {{"reports"}, "usage"},
        {{"frobnicate"}, "unknown command"},
        {{}, "usage"},
    };
    for (const auto& c : cases) {
        const CommandResult run = Orvexctl(c.arguments);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(OrvexctlTest, ShowReadsLikeTheFactorySettings) {
    const CommandResult run = Orvexctl({"show", NewProfileFile("Factory").string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const auto lines = Lines(run.out);
    const auto has = [&lines](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has("Name: Factory"));
    EXPECT_TRUE(has("    1  800 DPI  #FF0000"));
    EXPECT_TRUE(has("  * 2  1600 DPI  #00FF00"));
    EXPECT_TRUE(has("    6  12000 DPI  #00FFFF"));
    EXPECT_TRUE(has("    7  off"));
    EXPECT_TRUE(has("Polling rate: 1000 Hz"));
    EXPECT_TRUE(has("Key debounce: 8 ms"));
    EXPECT_TRUE(has("   1  Left Click")) << run.out;
    EXPECT_TRUE(has("  18  Scroll Up")) << run.out;
}

}  // namespace
}  // namespace orvex::cli
