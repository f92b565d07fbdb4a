// The hook library as the program uses it: loaded from the program folder and installed for a
// window, on an X server of the test's own, with xdotool typing and clicking.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "macros/HookFunctionTable.h"
#include "platform/SharedLibrary.h"
#include "support/PostedMessages.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualXServer.h"

namespace orvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test::Posted;
using test::PostedMessages;

constexpr std::uintptr_t kLeftShift = 0xA0;

Posted KeyDown(std::uintptr_t virtualKey) { return {macros::kHookEventMessage, virtualKey, 0}; }
Posted KeyUp(std::uintptr_t virtualKey) { return {macros::kHookEventMessage, virtualKey, macros::kHookKeyReleased}; }
Posted Button(std::uintptr_t mouseMessage, std::intptr_t extraButton = 0) {
    return {macros::kHookEventMessage, mouseMessage, extraButton};
}

// How many threads of this process carry the name of the hook's recording thread.
std::size_t RecordingThreads() {
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "hook-record") {
            ++count;
        }
    }
    return count;
}

class HookTest : public ::testing::Test {
protected:
    HookTest()
        : library_(platform::SharedLibrary::Load(std::filesystem::path(ORVEX_OUTPUT_DIR) /
                                                 platform::SharedLibraryFileName("Hook"))),
          hook_(macros::ResolveHookFunctions([this](const char* name) { return library_.Resolve(name); })) {}

    void SetUp() override {
        ASSERT_TRUE(library_.IsLoaded()) << library_.Error();
        ASSERT_TRUE(hook_.installmousehook && hook_.removemousehook && hook_.enablemousehook && hook_.installhook &&
                    hook_.removehook && hook_.enablehook && hook_.mousewheelenable)
            << "the library lacks an entry point";
    }

    // Installs the hook for window with both kinds of events posted.
    void Record(PostedMessages& window) {
        const auto handle = window.Window<macros::HookWindow>();
        ASSERT_EQ(hook_.installhook(&handle), 1);
        hook_.enablehook(1);
        hook_.enablemousehook(1);
    }

    test::VirtualXServer server_;
    // The windows outlive the library, whose unloading stops a recording left running.
    PostedMessages window_;
    PostedMessages otherWindow_;
    platform::SharedLibrary library_;
    macros::HookFunctionTable hook_;
};

TEST_F(HookTest, PostsKeysAsVirtualKeysAndButtonsAsMouseMessages) {
    Record(window_);
    server_.Input({"keydown", "Shift_L", "key", "a", "key", "b", "keyup", "Shift_L", "click", "2"});
    EXPECT_THAT(window_.Take(8), ElementsAre(KeyDown(kLeftShift), KeyDown('A'), KeyUp('A'), KeyDown('B'), KeyUp('B'),
                                             KeyUp(kLeftShift), Button(macros::kHookMiddleButtonDown),
                                             Button(macros::kHookMiddleButtonUp)));

    // Keys are no longer posted; the click that follows them is, and arrives alone.
    hook_.enablehook(0);
    server_.Input({"key", "a", "click", "2"});
    EXPECT_THAT(window_.Take(2), ElementsAre(Button(macros::kHookMiddleButtonDown), Button(macros::kHookMiddleButtonUp)));

    EXPECT_EQ(hook_.removehook(), 1);
    EXPECT_EQ(hook_.removehook(), 0);
    EXPECT_THAT(window_.All(), IsEmpty());
}

TEST_F(HookTest, PostsEveryButtonButTheWheel) {
    Record(window_);
    server_.Input({"click", "4", "click", "5", "click", "1", "click", "3", "click", "8", "click", "9"});
    EXPECT_THAT(window_.Take(8),
                ElementsAre(Button(macros::kHookLeftButtonDown), Button(macros::kHookLeftButtonUp),
                            Button(macros::kHookRightButtonDown), Button(macros::kHookRightButtonUp),
                            Button(macros::kHookExtraButtonDown, macros::kHookSecondExtraButton),
                            Button(macros::kHookExtraButtonUp, macros::kHookSecondExtraButton),
                            Button(macros::kHookExtraButtonDown, macros::kHookFirstExtraButton),
                            Button(macros::kHookExtraButtonUp, macros::kHookFirstExtraButton)));
}

TEST_F(HookTest, MouseButtonsWaitForTheirOwnSwitch) {
    const auto handle = window_.Window<macros::HookWindow>();
    ASSERT_EQ(hook_.installhook(&handle), 1);
    hook_.enablehook(1);
    server_.Input({"click", "1", "key", "b"});
    EXPECT_THAT(window_.Take(2), ElementsAre(KeyDown('B'), KeyUp('B')));

    hook_.enablemousehook(1);
    hook_.removemousehook();
    server_.Input({"click", "1", "key", "b"});
    EXPECT_THAT(window_.Take(2), ElementsAre(KeyDown('B'), KeyUp('B')));
}

TEST_F(HookTest, InstallingAgainMovesTheEventsToTheNewWindow) {
    Record(window_);
    Record(otherWindow_);
    server_.Input({"key", "b"});
    EXPECT_THAT(otherWindow_.Take(2), ElementsAre(KeyDown('B'), KeyUp('B')));
    EXPECT_THAT(window_.All(), IsEmpty());
}

TEST_F(HookTest, RemovingOrUnloadingEndsTheRecordingThread) {
    Record(window_);
    EXPECT_EQ(RecordingThreads(), 1u);
    hook_.removehook();
    EXPECT_EQ(RecordingThreads(), 0u);

    Record(window_);
    library_ = platform::SharedLibrary();
    EXPECT_EQ(RecordingThreads(), 0u);
}

TEST_F(HookTest, EntriesAreHarmlessWithoutAHook) {
    EXPECT_EQ(hook_.removehook(), 0);
    EXPECT_EQ(hook_.removemousehook(), 1);
    EXPECT_EQ(hook_.enablehook(1), 1);
    EXPECT_EQ(hook_.enablemousehook(1), 1);
    EXPECT_EQ(hook_.installmousehook(), 0);
    EXPECT_EQ(hook_.mousewheelenable(0), 1);
    EXPECT_EQ(hook_.installhook(nullptr), 0);
    EXPECT_EQ(RecordingThreads(), 0u);
}

TEST_F(HookTest, InstallFailsWithoutAnXServer) {
    for (const char* display : {"", ":999"}) {
        const test::ScopedEnvironmentVariable noServer("DISPLAY", display);
        const auto handle = window_.Window<macros::HookWindow>();
        EXPECT_EQ(hook_.installhook(&handle), 0) << display;
        EXPECT_EQ(hook_.installmousehook(), 0);
        EXPECT_EQ(hook_.removehook(), 0);
    }
}

}  // namespace
}  // namespace orvex
