// The macro editor and the key combination dialog on the Qt view, on an X server of the test's
// own: keys typed there with XTEST reach the window and the hook library at once, as on an X11
// desktop. Keys being recorded or captured are taken by the recording or the key field alone:
// they neither move the focus nor act on a control. Each test runs with the real hook library
// and without one, when the window's own keys stand in for it.

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/model/MacroRecord.h"
#include "device/model/TextField.h"
#include "macros/HookFunctionTable.h"
#include "platform/LoopTasks.h"
#include "platform/SharedLibrary.h"
#include "platform/fake/ManualJobs.h"
#include "platform/fake/VirtualClock.h"
#include "platform/linux/QtEventLoop.h"
#include "storage/MacroLibrary.h"
#include "storage/RecordNames.h"
#include "support/QtApplication.h"
#include "support/QtEventWait.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/VirtualXServer.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/qt/QtFrontEnd.h"
#include "ui/MS_1_Macro.h"
#include "ui/MacroFiles.h"
#include "ui/ShortcutWnd.h"

namespace orvex {

void PrintTo(const MacroEvent& event, std::ostream* out) {
    *out << "{" << int{event.code} << ", " << int{event.action} << ", " << event.delay << "}";
}

namespace ui {
namespace {

using namespace std::chrono_literals;

// The X server and the Qt application on it, for every test of the program: Qt connects to its
// display once, when the application is made. Qt on X11 also looks for a session bus; the test
// has none, and libdbus's search for one (autolaunch) leaks, so it is told there is none.
class X11Session final : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<test::VirtualXServer>();
        platform_ = std::make_unique<test::ScopedEnvironmentVariable>("QT_QPA_PLATFORM", "xcb");
        sessionBus_ = std::make_unique<test::ScopedEnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        application_.SetUp();
    }
    void TearDown() override {
        application_.TearDown();
        sessionBus_.reset();
        platform_.reset();
        server_.reset();
    }

    static const test::VirtualXServer& Server() { return *server_; }

private:
    static inline std::unique_ptr<test::VirtualXServer> server_;
    std::unique_ptr<test::ScopedEnvironmentVariable> platform_;
    std::unique_ptr<test::ScopedEnvironmentVariable> sessionBus_;
    test::QtApplication application_{"ui_x11_tests"};
};

[[maybe_unused]] const ::testing::Environment* const kX11Session = ::testing::AddGlobalTestEnvironment(new X11Session);

// Keyboard usages of the keys the tests type.
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageK = 14;
constexpr std::uint8_t kUsageX = 27;
constexpr std::uint8_t kUsageY = 28;
constexpr std::uint8_t kUsageZ = 29;
constexpr std::uint8_t kUsageReturn = 40;
constexpr std::uint8_t kUsageTab = 43;
constexpr std::uint8_t kUsageSpace = 44;
constexpr std::uint8_t kUsageF5 = 62;
constexpr std::uint8_t kUsageLeftShift = 225;

MacroEvent Down(std::uint8_t code) { return {code, kActionPressed, 10}; }
MacroEvent Up(std::uint8_t code) { return {code, kActionReleased, 10}; }

// Who reports the keys: the hook library, or the window itself where there is none.
enum class Reporter { HookLibrary, Window };
constexpr Reporter kReporters[] = {Reporter::HookLibrary, Reporter::Window};

std::string ReporterName(const ::testing::TestParamInfo<Reporter>& reporter) {
    return reporter.param == Reporter::HookLibrary ? "HookLibrary" : "Window";
}

class KeysOnX11Test : public ::testing::TestWithParam<Reporter> {
protected:
    void SetUp() override {
        ASSERT_TRUE(toolkit_.LoadLanguage("lan/EN.xml"));
        if (GetParam() == Reporter::HookLibrary) {
            library_ = platform::SharedLibrary::Load(std::filesystem::path(ORVEX_OUTPUT_DIR) /
                                                     platform::SharedLibraryFileName("Hook"));
            ASSERT_TRUE(library_.IsLoaded()) << library_.Error();
            hookTable_ = macros::ResolveHookFunctions([this](const char* name) { return library_.Resolve(name); });
        }
    }

    void TearDown() override { QCoreApplication::processEvents(); }

    // Shows window and gives it the keyboard focus of the X server.
    void Open(toolkit::WindowImplBase& window) {
        ASSERT_TRUE(window.Create(toolkit_, nullptr, {0, 0, 800, 800}));
        screen_.Flush();
        QWidget* topLevel = screen_.WidgetOf(window);
        ASSERT_NE(topLevel, nullptr);
        topLevel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(topLevel));
    }

    [[nodiscard]] QWidget& WidgetIn(toolkit::WindowImplBase& window, std::string_view name) {
        screen_.Flush();
        const toolkit::Control* control = window.FindControl(name);
        QWidget* widget = control != nullptr ? screen_.WidgetOf(*control) : nullptr;
        if (widget == nullptr) {
            throw std::runtime_error("no widget for " + std::string(name));
        }
        return *widget;
    }

    void Click(toolkit::WindowImplBase& window, std::string_view name) {
        QTest::mouseClick(&WidgetIn(window, name), Qt::LeftButton);
    }

    void ClickRow(toolkit::WindowImplBase& window, std::string_view list, int row) {
        screen_.Flush();
        toolkit::ListRow* listRow = window.FindControl<toolkit::List>(list)->Row(row);
        ASSERT_NE(listRow, nullptr) << list << " row " << row;
        QTest::mouseClick(screen_.WidgetOf(*listRow), Qt::LeftButton);
    }

    // Types on the X server with xdotool ({"key", "space"}, {"keydown", "Shift_L"}); once this
    // returns the window has handled the key events the server sent it (not yet what the hook
    // posts of them).
    static void Type(const std::vector<std::string>& xdotoolArguments) {
        X11Session::Server().Input(xdotoolArguments);
        QGuiApplication::sync();
    }

    static bool WaitUntil(const std::function<bool()>& done) { return test::RunQtLoopUntil(done, 10s); }

    // The control with the keyboard focus, by its name: the model's and the widget Qt focuses
    // must agree.
    [[nodiscard]] std::string Focused(toolkit::WindowImplBase& window) const {
        const toolkit::Control* control = window.FocusedControl();
        const QWidget* shownFocus = QApplication::focusWidget();
        const QWidget* expected = control != nullptr ? screen_.WidgetOf(*control) : screen_.WidgetOf(window);
        if (shownFocus != expected) {
            return "the model and Qt disagree";
        }
        return control != nullptr ? control->Name() : "";
    }

    // A key field says how to leave it, in its tooltip and its description for assistive technology.
    void ExpectLeavingHint(toolkit::WindowImplBase& window, std::string_view field) {
        const QWidget& widget = WidgetIn(window, field);
        const QString hint = QString::fromStdString(toolkit_.GetResources().Text("key_capture_hint_text"));
        EXPECT_TRUE(hint.contains(QStringLiteral("Esc"))) << hint.toStdString();
        EXPECT_EQ(widget.toolTip(), hint) << field;
        EXPECT_EQ(widget.accessibleDescription(), hint) << field;
    }

    [[nodiscard]] std::string Text(toolkit::WindowImplBase& window, std::string_view name) {
        return dynamic_cast<QLineEdit&>(WidgetIn(window, name)).text().toStdString();
    }

    platform::QtEventLoop loop_;
    toolkit::qt::QtFrontEnd screen_;
    toolkit::Toolkit toolkit_{loop_, screen_,
                              toolkit::ResourceManager(std::filesystem::path(ORVEX_SOURCE_DIR) / "res")};
    platform::SharedLibrary library_;
    macros::HookFunctionTable hookTable_;
};

class MacroEditorOnX11Test : public KeysOnX11Test {
protected:
    // The library as its file holds it once the file worker has done what it was given.
    [[nodiscard]] storage::MacroLibrary Stored() {
        jobs_.RunAll();
        storage::MacroLibrary stored;
        storage::MacroLibraryStore(data_.path()).LoadMacroLibrary(stored);
        return stored;
    }

    void AddStoredMacro(std::u16string_view name, const std::vector<MacroEvent>& events) {
        auto macro = std::make_unique<MacroRecord>();
        WriteTextField(macro->name, name);
        std::copy(events.begin(), events.end(), macro->events.begin());
        macro->eventCount = static_cast<int>(events.size());
        macros_.Append(std::move(macro));
        std::string error;
        ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error)) << error;
    }

    test::TempDir data_;
    storage::MacroLibrary macros_;
    storage::MacroLibraryStore store_{data_.path()};
    platform::fake::ManualJobs jobs_;
    platform::LoopTasks results_{loop_};
    MacroFiles files_{store_,
                      {jobs_, results_},
                      [](storage::SaveOutcome saved, const std::string& error) {
                          if (!saved) {
                              ADD_FAILURE() << error;
                          }
                      },
                      toolkit_.GetResources()};
    platform::fake::VirtualClock recordingClock_;
    ExchangeFolder exchangeFolder_;
    CMS_1_Macro editor_{macros_, files_, hookTable_, test::XkbLayout("us"), exchangeFolder_, data_.path(), recordingClock_};
};

// Space on the focused record button, Tab, Shift+Tab and letters are recorded, press and
// release, and do nothing else: the recording runs on, the focus stays, the name keeps.
TEST_P(MacroEditorOnX11Test, KeysBeingRecordedActOnNothingElse) {
    Open(editor_);
    Click(editor_, "ms_1_no_delay_btn");
    Click(editor_, "ms_1_macro_record_btn");  // no macro yet: one is added
    ASSERT_TRUE(editor_.IsRecording());
    ASSERT_EQ(Focused(editor_), "ms_1_macro_record_btn");

    struct Typing {
        const char* keys;
        std::vector<std::string> xdotoolArguments;
        int recorded;  // events recorded once the keys are
    };
    const std::vector<Typing> typing{
        {"Space", {"key", "space"}, 2},
        {"Tab", {"key", "Tab"}, 4},
        {"Shift+Tab", {"keydown", "Shift_L", "key", "Tab", "keyup", "Shift_L"}, 8},
        {"x y", {"key", "x", "y"}, 12},
    };
    for (const Typing& keys : typing) {
        Type(keys.xdotoolArguments);
        ASSERT_TRUE(WaitUntil([&] { return editor_.WorkCount() >= keys.recorded; }))
            << keys.keys << ": " << editor_.WorkCount() << " recorded";
        EXPECT_TRUE(editor_.IsRecording()) << keys.keys;
        EXPECT_TRUE(editor_.FindControl<toolkit::CheckBox>("ms_1_macro_record_btn")->IsChecked()) << keys.keys;
        EXPECT_EQ(Focused(editor_), "ms_1_macro_record_btn") << keys.keys;
    }
    EXPECT_EQ(Text(editor_, "ms_1_macro_name_edit"), "Macro1");

    Click(editor_, "ms_1_macro_record_btn");
    EXPECT_FALSE(editor_.IsRecording());
    const storage::MacroLibrary stored = Stored();
    ASSERT_EQ(stored.Size(), 1U);
    EXPECT_EQ(ToUtf8(storage::NameOf(stored.At(0))), "Macro1");
    const MacroRecord& macro = stored.At(0);
    EXPECT_THAT(std::vector<MacroEvent>(macro.events.begin(), macro.events.begin() + macro.eventCount),
                ::testing::ElementsAre(Down(kUsageSpace), Up(kUsageSpace), Down(kUsageTab), Up(kUsageTab),
                                       Down(kUsageLeftShift), Down(kUsageTab), Up(kUsageTab), Up(kUsageLeftShift),
                                       Down(kUsageX), Up(kUsageX), Down(kUsageY), Up(kUsageY)));
}

// A key action's key field takes Tab as the key, once: the focus stays. Escape leaves the field
// with the old key, nothing saved; a key taken is saved once, when the pointer leaves the field.
TEST_P(MacroEditorOnX11Test, TheKeyFieldTakesEachKeyOnceAndEscapeKeepsTheOldKey) {
    AddStoredMacro(u"Combo", {Down(kUsageA), Up(kUsageA)});
    Open(editor_);
    ClickRow(editor_, "ms_1_macro_list", 0);
    ClickRow(editor_, "ms_1_macro_action_list", 1);
    Click(editor_, "ms_1_macro_action_edit_check");
    Click(editor_, "ms_1_macro_action_edit");
    ASSERT_EQ(Focused(editor_), "ms_1_macro_action_edit");
    ExpectLeavingHint(editor_, "ms_1_macro_action_edit");

    Type({"key", "Tab"});
    ASSERT_TRUE(WaitUntil([&] { return Text(editor_, "ms_1_macro_action_edit") == "Tab"; }));
    EXPECT_EQ(Focused(editor_), "ms_1_macro_action_edit");
    EXPECT_EQ(editor_.WorkEvents()[1].code, kUsageTab);
    EXPECT_EQ(jobs_.Pending(), 0U) << "nothing is saved while the field captures";

    Type({"key", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return Text(editor_, "ms_1_macro_action_edit") == "A"; }));
    EXPECT_EQ(Focused(editor_), "");
    EXPECT_EQ(editor_.WorkEvents()[1].code, kUsageA);
    EXPECT_EQ(jobs_.Pending(), 0U);
    EXPECT_EQ(Stored().At(0).events[1].code, kUsageA);

    Click(editor_, "ms_1_macro_action_edit");
    Type({"key", "z"});
    ASSERT_TRUE(WaitUntil([&] { return Text(editor_, "ms_1_macro_action_edit") == "Z"; }));
    EXPECT_EQ(jobs_.Pending(), 0U);
    Click(editor_, "ms_1_macro_action_list");
    EXPECT_EQ(jobs_.Pending(), 1U) << "saved once";
    const storage::MacroLibrary stored = Stored();
    EXPECT_EQ(stored.At(0).events[0].code, kUsageA);
    EXPECT_EQ(stored.At(0).events[1].code, kUsageZ);
}

INSTANTIATE_TEST_SUITE_P(HookLibraryAndWindow, MacroEditorOnX11Test, ::testing::ValuesIn(kReporters), ReporterName);

class ShortcutDialogOnX11Test : public KeysOnX11Test {};

TEST_P(ShortcutDialogOnX11Test, TheKeyFieldTakesTabOnceAndEscapeKeepsTheOldKey) {
    CShortcutWnd dialog(0, kUsageK, hookTable_, test::XkbLayout("us"));
    Open(dialog);
    Click(dialog, "edit_key");
    ASSERT_EQ(Focused(dialog), "edit_key");
    ExpectLeavingHint(dialog, "edit_key");

    Type({"key", "Tab"});
    ASSERT_TRUE(WaitUntil([&] { return dialog.Key() == kUsageTab; }));
    EXPECT_EQ(Text(dialog, "edit_key"), "Tab");
    EXPECT_EQ(Focused(dialog), "edit_key");

    Type({"key", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return dialog.Key() == kUsageK; }));
    EXPECT_EQ(Text(dialog, "edit_key"), "K");
    EXPECT_EQ(Focused(dialog), "");

    Click(dialog, "edit_key");
    Type({"key", "F5"});
    ASSERT_TRUE(WaitUntil([&] { return dialog.Key() == kUsageF5; }));
    Click(dialog, "btn_ok");
    ASSERT_TRUE(WaitUntil([&] { return !dialog.IsOpen(); }));
    EXPECT_EQ(dialog.Key(), kUsageF5);
    EXPECT_EQ(dialog.Modifiers(), 0);
}

// Return and Escape in the key field are keys it takes like any other; outside it they confirm
// and cancel the dialog, with the modifiers checked meanwhile.
TEST_P(ShortcutDialogOnX11Test, ReturnAndEscapeEndTheDialogOutsideTheKeyField) {
    for (const auto& [key, result] : {std::pair<std::string, int>{"Return", 1}, {"Escape", 0}}) {
        CShortcutWnd dialog(0, kUsageK, hookTable_, test::XkbLayout("us"));
        ASSERT_TRUE(dialog.Create(toolkit_, nullptr, {0, 0, 800, 800}));
        QTimer::singleShot(0, [&, key = key] {
            [&] {
                // A desktop gives the keyboard to the dialog that shows.
                QWidget& topLevel = *screen_.WidgetOf(dialog);
                ASSERT_TRUE(WaitUntil([&] { return topLevel.isVisible(); }));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&topLevel));
                topLevel.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&topLevel));
                Click(dialog, "edit_key");
                ASSERT_EQ(Focused(dialog), "edit_key");
                Type({"key", key});
                ASSERT_TRUE(WaitUntil([&] { return dialog.Key() == (key == "Return" ? kUsageReturn : kUsageK); })) << key;
                ASSERT_TRUE(dialog.IsOpen()) << key << " in the key field";
                Click(dialog, "check_flag_2");
                Type({"key", key});
            }();
            if (HasFatalFailure() && dialog.IsOpen()) {
                dialog.Close(-1);  // a failed step ends the test, not the modal loop's wait
            }
        });
        EXPECT_EQ(dialog.ShowModal(), result) << key;
        EXPECT_EQ(dialog.Modifiers(), 0b10) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(HookLibraryAndWindow, ShortcutDialogOnX11Test, ::testing::ValuesIn(kReporters), ReporterName);

}  // namespace
}  // namespace ui
}  // namespace orvex
