// The program's window as a screen reader meets it: on an X server of the tests' own, with the
// accessibility bus of a private session bus, read and worked through that bus alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "MainWindowQtFixture.h"
#include "support/AccessibilityBus.h"
#include "support/PrivateSystemBus.h"
#include "support/QtApplication.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualXServer.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using test::AccessibilityBusClient;
using test::AccessibleNode;
using test::AccessibleState;

constexpr const char* kApplicationName = "app_qt_a11y_tests";

// The desktop of these tests: an X server and a session bus whose accessibility bus Qt joins at
// once, both made before the Qt application.
class AccessibleDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        server_.emplace("1280x1024x24");
        platform_.emplace("QT_QPA_PLATFORM", "xcb");
        sessionBus_.emplace();
        accessibility_.emplace("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override {
        accessibility_.reset();
        sessionBus_.reset();
        platform_.reset();
        server_.reset();
    }

private:
    std::optional<test::VirtualXServer> server_;
    std::optional<test::ScopedEnvironmentVariable> platform_;
    std::optional<test::PrivateSessionBus> sessionBus_;
    std::optional<test::ScopedEnvironmentVariable> accessibility_;
};

[[maybe_unused]] const ::testing::Environment* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new AccessibleDesktop);
[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new test::QtApplication(kApplicationName));

class MainWindowOnBusTest : public MainWindowQtTest {
protected:
    // Runs ask with the bus client on a thread of its own while this thread's event loop
    // answers the bus.
    template <class Ask>
    auto OnBus(Ask ask) {
        auto answer = std::async(std::launch::async, [this, &ask] {
            if (!client_) {
                client_ = std::make_unique<AccessibilityBusClient>();
            }
            return ask(*client_);
        });
        EXPECT_TRUE(WaitUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 60s));
        return answer.get();
    }

    void Dump(AccessibilityBusClient& bus, const AccessibleNode& node, int depth) {
        std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << bus.Role(node) << " '" << bus.Name(node) << "'\n";
        for (const AccessibleNode& child : bus.Children(node)) {
            Dump(bus, child, depth + 1);
        }
    }

    std::unique_ptr<AccessibilityBusClient> client_;
};

TEST_F(MainWindowOnBusTest, Explore) {
    OnBus([&](AccessibilityBusClient& bus) {
        std::optional<AccessibleNode> application;
        for (int attempt = 0; attempt < 100 && !application; ++attempt) {
            application = bus.Application(kApplicationName);
            std::this_thread::sleep_for(50ms);
        }
        if (!application) {
            ADD_FAILURE() << "no application";
            return 0;
        }
        Dump(bus, *application, 0);
        return 0;
    });
}

}  // namespace
}  // namespace orvex::app
