/*
 * Tests autostart through a desktop entry. DesktopExecArgument quotes the program path for the
 * entry's Exec line, and AutostartEntryText builds the entry around it. AutostartEntryFile places
 * the entry below XDG_CONFIG_HOME or HOME. AutostartSetting keeps that entry file and the
 * "autostart" key in CONFIG.ini's [SETTING] section in step. The setting is switched on and off, a
 * failure to store it is forced, and Refresh is checked against an entry that points somewhere
 * else.
 */
#include "app/Autostart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

// Binary mode keeps line ends as they are on disk, so the compared text is byte for byte. A
// missing file reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Escaping is done twice. '$' first becomes \$ inside the quotes, and that backslash is doubled
// again as the line's own escape, giving \\$. A single '\' therefore ends as four. '%' is doubled,
// and a newline is left as it is.
TEST(DesktopExecArgument, QuotesThePathSoThatTheDesktopRunsExactlyIt) {
    const struct {
        const char* program;
        const char* argument;
    } cases[] = {
        {"/usr/bin/orvex", R"("/usr/bin/orvex")"},
        {"/home/u/my builds/orvex", R"("/home/u/my builds/orvex")"},
        // '$', '`' and '"' are escaped inside the quotes, '\' once more as the line's own escape
        {R"(/opt/$HOME/`x`/"q"/orvex)", R"("/opt/\\$HOME/\\`x\\`/\\"q\\"/orvex")"},
        {R"(/opt/back\slash/orvex)", R"("/opt/back\\\\slash/orvex")"},
        {"/opt/100%/orvex", R"("/opt/100%%/orvex")"},
        {"/opt/new\nline/orvex", R"("/opt/new\nline/orvex")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopExecArgument(c.program), c.argument) << c.program;
    }
}

TEST(AutostartEntryText, StartsTheProgramInTheNotificationArea) {
    const std::string text = AutostartEntryText("/usr/bin/orvex");
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the header lines.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0U) << text;
    EXPECT_NE(text.find("\nExec=\"/usr/bin/orvex\" --tray\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=org.orvex.Orvex\n"), std::string::npos) << text;
}

// A relative XDG_CONFIG_HOME counts as unset. With no usable variable the result is an empty path,
// meaning there is no place for the entry.
TEST(AutostartEntryFile, LiesInTheUsersAutostartFolder) {
    EXPECT_EQ(AutostartEntryFile("/x/config", "/home/u"), "/x/config/autostart/org.orvex.Orvex.desktop");
    EXPECT_EQ(AutostartEntryFile("", "/home/u"), "/home/u/.config/autostart/org.orvex.Orvex.desktop");
    EXPECT_EQ(AutostartEntryFile("config", "/home/u"), "/home/u/.config/autostart/org.orvex.Orvex.desktop")
        << "a relative XDG_CONFIG_HOME is ignored";
    EXPECT_EQ(AutostartEntryFile("", ""), "");
}

class AutostartSettingTest : public ::testing::Test {
protected:
    // Each call builds a new AutostartSetting, so IsOn always reflects what is on disk now and not
    // what an earlier object held.
    [[nodiscard]] AutostartSetting Setting() const { return {data_.path(), AutostartEntry(entryFile_, "/usr/bin/orvex")}; }

    test::TempDir data_;
    test::TempDir config_;
    // This depends on config_ being declared above it, because members are initialised in
    // declaration order.
    std::filesystem::path entryFile_ = config_ / "autostart/org.orvex.Orvex.desktop";
};

// Only the exact value "1" turns the setting on. A missing file, "0", "2", "yes" and an empty
// value all read as off.
TEST_F(AutostartSettingTest, IsOffWithoutTheKeyOrWithAnyValueButOne) {
    EXPECT_FALSE(Setting().IsOn());
    for (const char* value : {"0", "2", "yes", ""}) {
        std::ofstream(data_ / "CONFIG.ini") << "[SETTING]\nautostart=" << value << "\n";
        EXPECT_FALSE(Setting().IsOn()) << value;
    }
    std::ofstream(data_ / "CONFIG.ini") << "[SETTING]\nautostart=1\n";
    EXPECT_TRUE(Setting().IsOn());
}

// Switching on adds the key after the keys already there. Switching off writes 0 rather than
// dropping the key, and deletes the entry file. Switching off again is still a success.
TEST_F(AutostartSettingTest, SwitchingWritesOrRemovesTheEntryAndKeepsTheOtherSettings) {
    std::ofstream(data_ / "CONFIG.ini") << "[SETTING]\nlanId=1\n";
    AutostartSetting setting = Setting();
    std::string error;
    ASSERT_TRUE(setting.Switch(true, error)) << error;
    EXPECT_TRUE(setting.IsOn());
    EXPECT_EQ(ReadAll(entryFile_), AutostartEntryText("/usr/bin/orvex"));
    EXPECT_EQ(ReadAll(data_ / "CONFIG.ini"), "[SETTING]\nlanId=1\nautostart=1\n");

    ASSERT_TRUE(setting.Switch(false, error)) << error;
    EXPECT_FALSE(setting.IsOn());
    EXPECT_FALSE(std::filesystem::exists(entryFile_));
    EXPECT_EQ(ReadAll(data_ / "CONFIG.ini"), "[SETTING]\nlanId=1\nautostart=0\n");
    ASSERT_TRUE(setting.Switch(false, error)) << "an entry that is gone already is no error: " << error;
}

// A folder named CONFIG.ini makes storing the key fail. Switch then returns false with an error
// and removes the entry it wrote, so entry and setting never disagree.
TEST_F(AutostartSettingTest, ASettingThatCannotBeStoredTakesTheEntryBack) {
    std::filesystem::create_directory(data_ / "CONFIG.ini");  // cannot be read or replaced
    AutostartSetting setting = Setting();
    std::string error;
    EXPECT_FALSE(setting.Switch(true, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(setting.IsOn());
    EXPECT_FALSE(std::filesystem::exists(entryFile_));
}

// An empty entry path fails before anything is stored. The error names XDG_CONFIG_HOME, and
// CONFIG.ini is not even created.
TEST_F(AutostartSettingTest, WithoutAFolderForEntriesNothingIsStored) {
    AutostartSetting setting(data_.path(), AutostartEntry({}, "/usr/bin/orvex"));
    std::string error;
    EXPECT_FALSE(setting.Switch(true, error));
    EXPECT_NE(error.find("XDG_CONFIG_HOME"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(data_ / "CONFIG.ini"));
}

// While the setting is off, a foreign entry is left exactly as it was. Once the setting is on,
// Refresh replaces it with the current text.
TEST_F(AutostartSettingTest, AStartRewritesAStaleEntryOnlyWhileOn) {
    std::filesystem::create_directories(entryFile_.parent_path());
    std::ofstream(entryFile_) << "[Desktop Entry]\nExec=/old/place/orvex --tray\n";
    Setting().Refresh();
    EXPECT_EQ(ReadAll(entryFile_), "[Desktop Entry]\nExec=/old/place/orvex --tray\n") << "off: not ours to touch";

    std::ofstream(data_ / "CONFIG.ini") << "[SETTING]\nautostart=1\n";
    Setting().Refresh();
    EXPECT_EQ(ReadAll(entryFile_), AutostartEntryText("/usr/bin/orvex"));
}

}  // namespace
}  // namespace orvex::app
