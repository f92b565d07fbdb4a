// Starting the desktop's own programs: which command opens the mouse settings of which desktop,
// and a program started detached, in a session of its own.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MouseSettings.h"
#include "platform/ProgramStarter.h"
#include "support/TempDir.h"

namespace orvex::platform {
namespace {

using ::testing::HasSubstr;

// The current desktop list, the session name, and the command expected for them, or nullopt for
// none.
struct DesktopCase {
    const char* currentDesktop;
    const char* session;
    std::optional<std::vector<std::string>> command;
};

TEST(MouseSettingsTest, TheRunningDesktopChoosesTheCommand) {
    using Command = std::vector<std::string>;
    // The desktop text is a colon-separated list whose first known entry picks the command. The
    // session is used only when no listed desktop is known, and names must match whole, so
    // GNOMEISH is not GNOME.
    const std::vector<DesktopCase> cases{
        {"GNOME", "", Command{"gnome-control-center", "mouse"}},
        {"ubuntu:GNOME", "ubuntu", Command{"gnome-control-center", "mouse"}},
        {"KDE", "plasma", Command{"systemsettings", "kcm_mouse"}},
        {"XFCE", "xfce", Command{"xfce4-mouse-settings"}},
        {"X-Cinnamon", "cinnamon", Command{"cinnamon-settings", "mouse"}},
        {"MATE", "mate", Command{"mate-mouse-properties"}},
        {"LXQt", "", Command{"lxqt-config-input"}},
        {"Pantheon:GNOME", "", Command{"gnome-control-center", "mouse"}},  // the first known name counts
        {"", "xfce", Command{"xfce4-mouse-settings"}},                    // the session when no desktop is named
        {"Hyprland", "mate", Command{"mate-mouse-properties"}},
        {"Hyprland", "", std::nullopt},
        {"", "", std::nullopt},
        {"GNOMEISH", "", std::nullopt},
    };
    for (const DesktopCase& desktop : cases) {
        EXPECT_EQ(MouseSettingsCommand(desktop.currentDesktop, desktop.session), desktop.command)
            << desktop.currentDesktop << " / " << desktop.session;
    }
}

// A missing file gives an empty vector, which the size check then reports.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ProgramStarterTest, AProgramStartsDetachedInASessionOfItsOwn) {
    const test::TempDir folder;
    const std::filesystem::path report = folder / "report";
    const std::filesystem::path done = folder / "done";
    // The started shell writes its process id and its session id, then says it is done.
    const std::string script = "echo $$ > " + report.string() + "; cut -d' ' -f6 /proc/$$/stat >> " +
                               report.string() + "; touch " + done.string();
    SystemProgramStarter starter;
    std::string error;
    ASSERT_TRUE(starter.StartDetached({"sh", "-c", script}, error)) << error;
    // A detached program cannot be waited on, so the test polls for the done file with a 20 s
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<std::string> lines = LinesOf(report);
    ASSERT_EQ(lines.size(), 2U);
    // The sixth field of /proc/<pid>/stat is the session id. A shell whose session id equals its
    // pid leads that session, and the session must not be the test's own.
    EXPECT_EQ(lines[0], lines[1]) << "the program leads a session of its own";
    EXPECT_NE(lines[1], std::to_string(::getsid(0)));
}

TEST(ProgramStarterTest, AProgramThatCannotStartIsReportedWithTheReason) {
    SystemProgramStarter starter;
    std::string error;
    // Failure to start is reported at once, with the system's reason after the program name. An
    // empty argument list also fails with some message.
    EXPECT_FALSE(starter.StartDetached({"orvex-no-such-program"}, error));
    EXPECT_THAT(error, HasSubstr("orvex-no-such-program: No such file or directory"));
    error.clear();
    EXPECT_FALSE(starter.StartDetached({}, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orvex::platform
