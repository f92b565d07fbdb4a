/*
 * Tests RunControlCommand, which parses one text line, acts on a VirtualMouse and answers "ok",
 * "differs: …" or a message starting "error: ". Changes the mouse announces queue up as
 * MouseStatus entries per channel, and the test reads and clears them with TakeStatus. The compare
 * command reads a raw profile image from a file and checks it against the mouse's settings.
 */
#include "sim/ControlCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "device/model/RecordImage.h"
#include "device/model/SettingsReports.h"
#include "SimSupport.h"
#include "support/TempDir.h"

namespace orvex::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(ControlCommands, CommandsActOnTheMouse) {
    VirtualMouse mouse;
    EXPECT_EQ(RunControlCommand(mouse, "plug receiver"), "ok");
    // Leading spaces and a trailing newline are accepted, so lines can come straight from a socket
    // or terminal.
    EXPECT_EQ(RunControlCommand(mouse, "  plug ble\n"), "ok");
    EXPECT_TRUE(mouse.IsPlugged(Channel::Receiver));
    EXPECT_TRUE(mouse.IsPlugged(Channel::Bluetooth));
    EXPECT_EQ(RunControlCommand(mouse, "unplug ble"), "ok");
    EXPECT_FALSE(mouse.IsPlugged(Channel::Bluetooth));
    // Clears whatever the plugging queued, so the next expectation sees only the statuses of the
    // commands below.
    mouse.TakeStatus(Channel::Receiver);

    EXPECT_EQ(RunControlCommand(mouse, "dpi-stage 4"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "polling-rate 250"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "light-effect 3"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "battery 57"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "charge on"), "ok");
    // Each command queues one status, in order. Polling rate 250 is sent as code 4. Effect 3
    // arrives in the upper nibble as 0x30. Battery 57 (0x39) lands in the high byte with 01 below
    // it, and "charge on" resends that level with 03 below it.
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver),
                ElementsAre(MouseStatus{kStatusDpiStage, 4}, MouseStatus{kStatusPollingRate, 4},
                            MouseStatus{kStatusLightEffect, 0x30}, MouseStatus{kStatusBattery, 0x3901},
                            MouseStatus{kStatusBattery, 0x3903}));

    // While silent is on, a stage change queues no status at all.
    EXPECT_EQ(RunControlCommand(mouse, "silent on"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "dpi-stage 2"), "ok");
    EXPECT_TRUE(mouse.TakeStatus(Channel::Receiver).empty());

    EXPECT_EQ(RunControlCommand(mouse, "silent off"), "ok");
    // After "silent next" the stage change at the next line is announced again.
    EXPECT_EQ(RunControlCommand(mouse, "silent next"), "ok");
    EXPECT_EQ(RunControlCommand(mouse, "dpi-stage 3"), "ok");
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(MouseStatus{kStatusDpiStage, 3}));
    mouse.ReceiveReport(Channel::Receiver, BuildDpiReport(*test::DefaultProfile()));
    // A report the mouse receives over the channel queues no status of its own.
    EXPECT_TRUE(mouse.TakeStatus(Channel::Receiver).empty()) << "the report is not acknowledged";
}

TEST(ControlCommands, MistakesAreAnsweredWithAnErrorAndChangeNothing) {
    // Covers an empty line, an unknown verb and channel, values out of range, missing or
    // non-numeric arguments, a polling rate not offered, and trailing junk after a number.
    const char* const mistakes[] = {"",          "fly away",        "plug usb",       "dpi-stage 9",
                                    "dpi-stage", "dpi-stage three", "polling-rate 300", "light-effect 16",
                                    "battery 101", "charge maybe",  "silent",         "battery 5x"};
    for (const char* line : mistakes) {
        // A fresh mouse per case, so one refused line cannot leave state for the next.
        VirtualMouse mouse;
        mouse.Plug(Channel::Receiver);
        // Drains the status the plug queued, so only what the bad command might queue is checked.
        mouse.TakeStatus(Channel::Receiver);
        EXPECT_THAT(RunControlCommand(mouse, line), StartsWith("error: ")) << line;
        EXPECT_TRUE(mouse.TakeStatus(Channel::Receiver).empty()) << line;
        // The mouse starts with the default profile's settings, so any change the bad line made
        // would show up here.
        EXPECT_TRUE(mouse.DifferencesFrom(*test::DefaultProfile()).empty()) << line;
    }
}

TEST(ControlCommands, CompareTellsWhetherTheMouseHoldsAProfileFile) {
    const orvex::test::TempDir folder;
    const auto profile = test::DefaultProfile();
    const std::filesystem::path file = folder / "default profile.pro";
    {
        std::ofstream out(file, std::ios::binary);
        const auto image = ImageOf(*profile);
        // The image is written as raw bytes in binary mode, the form compare reads back.
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    VirtualMouse mouse;
    EXPECT_EQ(RunControlCommand(mouse, "compare " + file.string()), "ok");

    mouse.SelectDpiStage(4);
    mouse.SelectLightEffect(2);
    // Lists each differing setting with the mouse value before the profile value, separated by
    // semicolons. The default profile shows stage 2 and effect 7.
    EXPECT_EQ(RunControlCommand(mouse, "compare " + file.string()),
              "differs: current DPI stage: mouse 4, profile 2; lighting effect: mouse 2, profile 7");

    // A file one byte shorter than a ProfileRecord is refused, as is a path that does not exist.
    std::filesystem::resize_file(file, sizeof(ProfileRecord) - 1);
    EXPECT_THAT(RunControlCommand(mouse, "compare " + file.string()), StartsWith("error: "));
    EXPECT_THAT(RunControlCommand(mouse, "compare " + (folder / "missing.pro").string()), StartsWith("error: "));
}

}  // namespace
}  // namespace orvex::sim
