// The program's window as a screen reader meets it: on an X server of the tests' own, with the
// accessibility bus of a private session bus, read and worked through that bus alone.

#include <QComboBox>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowQtFixture.h"
#include "support/AccessibilityBus.h"
#include "support/PrivateSystemBus.h"
#include "support/QtApplication.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualXServer.h"
#include "toolkit/TrayIcon.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using test::AccessibilityBusClient;
using test::AccessibleNode;
using test::AccessibleState;
using ::testing::ElementsAre;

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

using Entry = AccessibilityBusClient::Entry;

class MainWindowOnBusTest : public MainWindowQtTest {
protected:
    // Runs ask with a bus client on a thread of its own while this thread's event loop answers
    // the bus. A modal window that the event loop runs meanwhile may ask again: each asking has
    // a client of its own.
    template <class Ask>
    auto OnBus(Ask ask) {
        auto answer = std::async(std::launch::async, [&ask] {
            AccessibilityBusClient client;
            return ask(client);
        });
        EXPECT_TRUE(WaitUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 60s));
        return answer.get();
    }

    // The program's tree once the bus shows an object with role and name in it (asked again
    // and again for a bounded time: the program publishes what it shows as the event loop runs).
    std::vector<Entry> TreeShowing(const std::string& role, const std::string& name) {
        std::vector<Entry> tree;
        WaitUntil([&] {
            tree = OnBus([](AccessibilityBusClient& bus) {
                const std::optional<AccessibleNode> application = bus.Application(kApplicationName);
                return application ? bus.Tree(*application) : std::vector<Entry>{};
            });
            return Lookup(tree, role, name).has_value();
        }, 30s);
        return tree;
    }

    static std::optional<AccessibleNode> Lookup(const std::vector<Entry>& tree, const std::string& role,
                                                const std::string& name) {
        const auto found = std::ranges::find_if(tree, [&](const Entry& entry) { return entry.role == role && entry.name == name; });
        return found == tree.end() ? std::nullopt : std::optional(found->node);
    }

    // The object with role and name, once the bus shows it.
    AccessibleNode Node(const std::string& role, const std::string& name) {
        std::optional<AccessibleNode> node = Lookup(TreeShowing(role, name), role, name);
        EXPECT_TRUE(node.has_value()) << role << " '" << name << "' never showed";
        return node.value_or(AccessibleNode{});
    }

    bool Has(const AccessibleNode& node, AccessibleState state) {
        return OnBus([&](AccessibilityBusClient& bus) { return bus.Has(node, state); });
    }
    bool Act(const AccessibleNode& node, const std::string& action) {
        return OnBus([&](AccessibilityBusClient& bus) { return bus.DoAction(node, action); });
    }
    std::string NameOf(const AccessibleNode& node) {
        return OnBus([&](AccessibilityBusClient& bus) { return bus.Name(node); });
    }

    // The names of the DPI stage options the bus reports checked.
    std::vector<std::string> CheckedStages() {
        std::vector<std::string> checked;
        for (const Entry& entry : TreeShowing("radio button", "DPI stage 1")) {
            if (entry.role == "radio button" && entry.name.starts_with("DPI stage") && Has(entry.node, AccessibleState::Checked)) {
                checked.push_back(entry.name);
            }
        }
        return checked;
    }

    // The name of the nearest group holding node.
    std::string GroupOf(const AccessibleNode& node) {
        return OnBus([&](AccessibilityBusClient& bus) {
            for (std::optional<AccessibleNode> parent = bus.Parent(node); parent; parent = bus.Parent(*parent)) {
                if (bus.Role(*parent) == "panel" && !bus.Name(*parent).empty()) {
                    return bus.Name(*parent);
                }
            }
            return std::string();
        });
    }
};

TEST_F(MainWindowOnBusTest, ControlsAreNamedByWhatTheyDoAndChoicesAreGroupedRadioButtons) {
    const std::vector<Entry> tree = TreeShowing("push button", "Button 4: Rapid Fire");
    EXPECT_TRUE(Lookup(tree, "frame", window_->Title()));
    EXPECT_TRUE(Lookup(tree, "push button", "Button 1: Left Click"));
    EXPECT_TRUE(Lookup(tree, "push button", "Colour of DPI stage 1: Red (#FF0000)"));
    EXPECT_TRUE(Lookup(tree, "combo box", "Language")) << "named by what it sets, not by its value";

    // The profile list names its selected row.
    const std::optional<AccessibleNode> profiles = Lookup(tree, "list", "Profiles");
    ASSERT_TRUE(profiles);
    const std::vector<AccessibleNode> rows = OnBus([&](AccessibilityBusClient& bus) { return bus.Children(*profiles); });
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(Has(rows[0], AccessibleState::Selected));
    EXPECT_THAT(NameOf(rows[0]), ::testing::HasSubstr("Profile1"));

    // Sections say whether they are open; the stages are one group of radio buttons.
    const AccessibleNode dpi = Node("push button", "DPI");
    EXPECT_TRUE(Has(dpi, AccessibleState::Expandable));
    EXPECT_TRUE(Has(dpi, AccessibleState::Expanded));
    const AccessibleNode snap = Node("push button", "Angle Snap");
    EXPECT_TRUE(Has(snap, AccessibleState::Collapsed));
    EXPECT_THAT(CheckedStages(), ElementsAre("DPI stage 2"));
    EXPECT_EQ(GroupOf(Node("radio button", "DPI stage 3")), "DPI stages");

    ASSERT_TRUE(Act(snap, "Press"));
    const AccessibleNode on = Node("radio button", "On");
    EXPECT_TRUE(Has(snap, AccessibleState::Expanded));
    EXPECT_EQ(GroupOf(on), "Angle Snap");

    // The names follow the language.
    QComboBox& language = WidgetNamed<QComboBox>("combo_lan");
    language.setFocus();
    QTest::keyClick(&language, Qt::Key_Up);
    ASSERT_EQ(window_->LanguageId(), 1);
    Node("push button", "按键 4：" + toolkit_.GetResources().Text("fire_button_text"));
}

TEST_F(MainWindowOnBusTest, ActionsOverTheBusGoTheWayOfClicksAndTheBusShowsWhatTheProfileHolds) {
    ApplyEverything();
    const ProfileRecord& current = *window_->Page().CurrentProfile();

    // Toggling a stage selects it and sends it, as a click does.
    ASSERT_TRUE(Act(Node("radio button", "DPI stage 3"), "Toggle"));
    ASSERT_TRUE(WaitUntil([&] { return current.dpiStage == 2; }));
    ASSERT_TRUE(WaitForReports(6));
    EXPECT_EQ(SentCommands().back(), 0x04);
    EXPECT_THAT(CheckedStages(), ElementsAre("DPI stage 3"));

    // A value set on a slider is the stage's value; a text set in a field is what the field holds.
    OnBus([&](AccessibilityBusClient& bus) {
        bus.SetValue(Lookup(bus.Tree(*bus.Application(kApplicationName)), "slider", "DPI stage 1").value(), 40);
        return 0;
    });
    EXPECT_TRUE(WaitUntil([&] { return current.dpiValue[0] == 40; }));
    const AccessibleNode field = Node("text", "DPI stage 4");
    ASSERT_TRUE(OnBus([&](AccessibilityBusClient& bus) { return bus.SetText(field, "3200"); }));
    EXPECT_TRUE(WaitUntil([&] { return window_->FindControl("ms_1_edit_dpi_4")->Text() == "3200"; }))
        << window_->FindControl("ms_1_edit_dpi_4")->Text();

    // The mouse's own change of stage is what the bus reports.
    ASSERT_EQ(mouse_.Control("dpi-stage 5"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return current.dpiStage != 2; }));
    EXPECT_THAT(CheckedStages(), ElementsAre("DPI stage " + std::to_string(current.dpiStage + 1)));
}

TEST_F(MainWindowOnBusTest, TheButtonMenuIsAMenuThatMarksTheCurrentFunction) {
    ASSERT_TRUE(Act(Node("push button", "Button 4: Rapid Fire"), "Press"));
    const std::vector<Entry> tree = TreeShowing("menu item", "Rapid Fire");
    const std::optional<AccessibleNode> current = Lookup(tree, "menu item", "Rapid Fire");
    ASSERT_TRUE(current);
    EXPECT_TRUE(Has(*current, AccessibleState::Checked));
    const std::optional<AccessibleNode> mute = Lookup(tree, "menu item", "Mute");
    ASSERT_TRUE(mute);
    EXPECT_FALSE(Has(*mute, AccessibleState::Checked));

    ASSERT_TRUE(Act(*mute, "Press"));
    ASSERT_TRUE(WaitUntil([&] { return window_->Page().CurrentProfile()->buttons[3].assignment == 71; }));
    Node("push button", "Button 4: Mute");

    // The tray icon's menu, as a right click on the icon opens it.
    window_->Handle()->PostMessage(toolkit::kTrayMessage, 0, toolkit::kRightButtonUp);
    const std::vector<Entry> tray = TreeShowing("menu item", "Exit");
    EXPECT_TRUE(Lookup(tray, "menu item", "Open Settings"));
}

// The name dialog runs modally: the test goes on inside its loop.
TEST_F(MainWindowOnBusTest, ADialogIsADialogNamedByItsTitle) {
    WhenModal("MS_1_ProfileName", [&](toolkit::WindowImplBase&) {
        Node("dialog", "Rename Profile");
        ASSERT_TRUE(OnBus([&](AccessibilityBusClient& bus) {
            return bus.SetText(Lookup(bus.Tree(*bus.Application(kApplicationName)), "text", "Profile name").value(), "Work");
        }));
        ASSERT_TRUE(Act(Node("push button", "OK"), "Press"));
    });
    ASSERT_TRUE(Act(Node("push button", "Rename"), "Press"));
    Node("list item", "\u2068Work\u2069");
}

}  // namespace
}  // namespace orvex::app
