#pragma once

// A toolkit on the manual event loop and the headless front end, reading the test skins of
// tests/toolkit/skins strictly, and a window that records what reaches it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/ManualEventLoop.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessFrontEnd.h"
#include "toolkit/headless/ScriptedUser.h"

namespace orvex::toolkit::test {

inline const std::filesystem::path kTestSkins = std::filesystem::path(ORVEX_SOURCE_DIR) / "tests" / "toolkit" / "skins";

// "type sender" for each notification, the form the tests compare.
inline std::string Describe(const Notification& notification) {
    return notification.type + " " + (notification.sender != nullptr ? notification.sender->Name() : "-");
}

class RecordingWindow : public WindowImplBase {
public:
    explicit RecordingWindow(std::string skin, std::string className = "TestWnd")
        : skin_(std::move(skin)), className_(std::move(className)) {}

    [[nodiscard]] std::string_view GetWindowClassName() const override { return className_; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return skin_; }

    std::vector<std::string> notifications;  // every notification Notify saw
    std::vector<std::string> clicks;         // the senders OnClick saw
    std::vector<platform::Message> messages;
    std::vector<platform::TimerId> timers;
    int initCount = 0;
    int finalCount = 0;
    // Extra behaviour of a test, run after recording.
    std::function<void(const Notification&)> onNotify;
    std::function<void(const platform::Message&, bool&)> onMessage;
    std::function<void(platform::TimerId)> onTimer;

    using WindowImplBase::Close;

protected:
    void InitWindow() override { ++initCount; }
    void Notify(const Notification& notification) override {
        notifications.push_back(Describe(notification));
        if (onNotify) {
            onNotify(notification);
        }
        WindowImplBase::Notify(notification);
    }
    void OnClick(const Notification& notification) override { clicks.push_back(notification.sender->Name()); }
    void HandleCustomMessage(const platform::Message& message, bool& handled) override {
        messages.push_back(message);
        if (onMessage) {
            onMessage(message, handled);
        }
    }
    void OnTimer(platform::TimerId id) override {
        timers.push_back(id);
        if (onTimer) {
            onTimer(id);
        }
    }
    void OnFinalMessage() override { ++finalCount; }

private:
    std::string skin_;
    std::string className_;
};

class ToolkitTest : public ::testing::Test {
protected:
    // Creates window as a top-level window at the origin and checks its skin loaded.
    void Open(WindowImplBase& window) { ASSERT_TRUE(window.Create(toolkit_, nullptr)) << window.GetSkinFile(); }

    platform::fake::ManualEventLoop loop_;
    headless::HeadlessFrontEnd screen_;
    headless::ScriptedUser user_{screen_};
    Toolkit toolkit_{loop_, screen_, ResourceManager(kTestSkins, SkinCheck::Strict)};
};

}  // namespace orvex::toolkit::test
