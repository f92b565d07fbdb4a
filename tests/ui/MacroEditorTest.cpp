// The macro editor as a user works it: the library's macros, the actions of the selected one,
// and every change written back to the library file (by the file worker, whose jobs the tests
// run) while the macro fits the mouse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <vector>

#include "device/model/MacroRecord.h"
#include "device/model/TextField.h"
#include "macros/HookFunctionTable.h"
#include "platform/LoopTasks.h"
#include "platform/fake/ManualJobs.h"
#include "storage/Exchange.h"
#include "storage/MacroLibrary.h"
#include "storage/RecordNames.h"
#include "support/FileWork.h"
#include "support/ShippedToolkit.h"
#include "support/ShownNames.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "ui/MS_1_Macro.h"
#include "ui/MacroFiles.h"

namespace orvex::ui {
namespace {

using ::testing::HasSubstr;

constexpr toolkit::Rect kCreationRect{0, 0, 800, 800};

// A disk without room: every write fails.
bool FullDisk(int /*descriptor*/, std::span<const std::byte> /*bytes*/) {
    errno = ENOSPC;
    return false;
}

MacroRecord& AddMacro(storage::MacroLibrary& macros, std::u16string_view name, int eventCount, std::uint16_t delay = 20) {
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, name);
    macro->eventCount = eventCount;
    for (int index = 0; index < eventCount; ++index) {
        macro->events[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(4 + index / 2),
                                                          static_cast<std::uint8_t>(1 + index % 2), delay};
    }
    return macros.Append(std::move(macro));
}

class MacroEditorTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        AddMacro(macros_, u"Combo", 4);
        AddMacro(macros_, u"Empty", 0);
        // A left click.
        MacroRecord& burst = AddMacro(macros_, u"Burst", 2);
        burst.events[0].code = burst.events[1].code = static_cast<std::uint8_t>(MouseButtonCode::Left);
        std::string error;
        ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error)) << error;
        ASSERT_TRUE(editor_.Create(toolkit_, nullptr, kCreationRect));
    }

    [[nodiscard]] toolkit::List& Actions() { return *editor_.FindControl<toolkit::List>("ms_1_macro_action_list"); }
    [[nodiscard]] toolkit::List& Macros() { return *editor_.FindControl<toolkit::List>("ms_1_macro_list"); }
    // What each action row shows: key, press or release, delay.
    [[nodiscard]] std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < Actions().RowCount(); ++row) {
            toolkit::ListRow& listRow = *Actions().Row(row);
            const auto shown = [&](std::string_view name) {
                const toolkit::Control& label = *listRow.FindControl(name);
                return label.IsResourceText() ? toolkit_.GetResources().Text(label.Text()) : label.Text();
            };
            rows.push_back(shown("key") + " " + shown("action") + " " + shown("delay"));
        }
        return rows;
    }
    // The library as its file holds it now.
    [[nodiscard]] storage::MacroLibrary StoredNow() const {
        storage::MacroLibrary stored;
        storage::MacroLibraryStore(data_.path()).LoadMacroLibrary(stored);
        return stored;
    }
    // The library as its file holds it once the file worker has done what it was given.
    [[nodiscard]] storage::MacroLibrary Stored() {
        test::RunFileWork(jobs_, loop_);
        return StoredNow();
    }
    void SelectMacro(int row) { user_.PickRow(editor_, "ms_1_macro_list", row); }
    void SelectAction(int row) { user_.PickRow(editor_, "ms_1_macro_action_list", row); }
    void OpenActionEditor() { user_.Click(editor_, "ms_1_macro_action_edit_check"); }
    // Gives the key field the focus for action 2 of the first macro (B pressed, delay 20).
    void FocusKeyFieldOfThirdAction() {
        SelectMacro(0);
        SelectAction(2);
        OpenActionEditor();
        user_.Click(editor_, "ms_1_macro_action_edit");
    }

    // Writes the file of a macro named Dash into the data folder; the next file dialog chooses it.
    void ChooseDashFile() {
        MacroRecord dash{};
        WriteTextField(dash.name, u"Dash");
        std::string error;
        ASSERT_TRUE(storage::ExportMacro(dash, data_ / "dash.macro", error)) << error;
        screen_.AnswerNextFileDialog([this](const toolkit::FileDialogRequest&) { return data_ / "dash.macro"; });
    }
    // The next message box is closed with its text kept in shown.
    void KeepNextWarning(std::string& shown) {
        screen_.AnswerNextModal([this, &shown](toolkit::WindowImplBase& box) {
            shown = user_.TextOf(box, "warning");
            user_.Click(box, "btn_ok");
        });
    }

    test::TempDir data_;
    storage::MacroLibrary macros_;
    storage::MacroLibraryStore store_{data_.path()};
    platform::fake::ManualJobs jobs_;
    platform::LoopTasks results_{loop_};
    std::vector<std::string> saveErrors_;
    MacroFiles files_{store_,
                      {jobs_, results_},
                      [this](storage::SaveOutcome saved, const std::string& error) {
                          if (!saved) {
                              saveErrors_.push_back(error);
                          }
                      },
                      toolkit_.GetResources()};
    macros::HookFunctionTable hookTable_;
    ExchangeFolder exchangeFolder_;
    CMS_1_Macro editor_{macros_, files_, hookTable_, test::XkbLayout("us"), exchangeFolder_, data_.path(), loop_.GetClock()};
    std::unique_ptr<CMS_1_Macro> reopened_;

    // Closes the editor and opens another on the library as it is now, showing macro position.
    CMS_1_Macro& Reopen(int position) {
        editor_.Close();
        loop_.RunPending();
        reopened_ =
            std::make_unique<CMS_1_Macro>(macros_, files_, hookTable_, test::XkbLayout("us"), exchangeFolder_, data_.path(),
                                          loop_.GetClock());
        EXPECT_TRUE(reopened_->Create(toolkit_, nullptr, kCreationRect));
        user_.PickRow(*reopened_, "ms_1_macro_list", position);
        return *reopened_;
    }
};

TEST_F(MacroEditorTest, ListsTheLibraryAndShowsTheSelectedMacrosActions) {
    EXPECT_EQ(Macros().RowCount(), 3);
    EXPECT_EQ(Macros().SelectedIndex(), -1);
    EXPECT_EQ(editor_.CurrentMacro(), nullptr);

    SelectMacro(0);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(0));
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_name_edit"), "Combo");
    // The last action always shows 10, whatever is stored.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A Press 20", "A Release 20", "B Press 20", "B Release 10"}));
    EXPECT_EQ(editor_.SelectedAction(), 3) << "the last row is selected";

    SelectMacro(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(editor_.SelectedAction(), -1);
}

// The list's keys choose the macro shown, as a click on its row does.
TEST_F(MacroEditorTest, TheListsKeysShowTheMacroTheyChoose) {
    user_.PressListKey(editor_, "ms_1_macro_list", toolkit::ListKey::Down);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(0));
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_name_edit"), "Combo");
    user_.PressListKey(editor_, "ms_1_macro_list", toolkit::ListKey::End);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(2));
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_name_edit"), "Burst");
    EXPECT_EQ(Rows().size(), 2U);
}

TEST_F(MacroEditorTest, MovingActionsKeepsThemInsideTheMacroAndStoresTheOrder) {
    SelectMacro(0);
    SelectAction(0);
    user_.Click(editor_, "ms_1_macro_up_btn");
    EXPECT_EQ(editor_.SelectedAction(), 0) << "the first action cannot move up";
    user_.Click(editor_, "ms_1_macro_down_btn");
    EXPECT_EQ(editor_.SelectedAction(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A Release 20", "A Press 20", "B Press 20", "B Release 10"}));
    EXPECT_EQ(Stored().At(0).events[0].action, kActionReleased);

    SelectAction(3);
    user_.Click(editor_, "ms_1_macro_down_btn");
    EXPECT_EQ(editor_.SelectedAction(), 3) << "the last action cannot move down";
    user_.Click(editor_, "ms_1_macro_up_btn");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A Release 20", "A Press 20", "B Release 20", "B Press 10"}));
}

TEST_F(MacroEditorTest, DeletingTheOnlyActionLeavesAnEmptyStoredMacro) {
    SelectMacro(2);
    SelectAction(0);
    user_.Click(editor_, "ms_1_macro_delete_action_btn");
    EXPECT_EQ(Rows(), std::vector<std::string>{"Left Button Release 10"});
    EXPECT_EQ(editor_.SelectedAction(), 0);
    user_.Click(editor_, "ms_1_macro_delete_action_btn");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(editor_.SelectedAction(), -1);
    EXPECT_EQ(Stored().At(2).eventCount, 0);
    user_.Click(editor_, "ms_1_macro_delete_action_btn");
    EXPECT_EQ(editor_.WorkCount(), 0);
}

TEST_F(MacroEditorTest, AClickIsInsertedAfterTheSelectedActionOrInFront) {
    SelectMacro(1);
    user_.Click(editor_, "ms_1_macro_insert_mouse_btn");
    EXPECT_TRUE(user_.IsDisplayed(editor_, "ms_1_macro_mouse_event_tab"));
    EXPECT_FALSE(user_.IsDisplayed(editor_, "ms_1_macro_name_tab"));
    user_.TypeText(editor_, "ms_1_default_delay_edit", "35");
    user_.Click(editor_, "ms_1_macro_key1_btn");
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_default_delay_edit"), "35");
    ASSERT_EQ(editor_.WorkCount(), 2);
    EXPECT_EQ(editor_.WorkEvents()[0].code, 241);
    EXPECT_EQ(editor_.WorkEvents()[0].delay, 35);
    EXPECT_EQ(editor_.SelectedAction(), 1);

    // After the selected press: between the two; with recorded delays the click waits 10 ms.
    SelectAction(0);
    user_.Click(editor_, "ms_1_record_delay_btn");
    user_.Click(editor_, "ms_1_macro_key4_btn");
    ASSERT_EQ(editor_.WorkCount(), 4);
    const MacroEvents& events = editor_.WorkEvents();
    EXPECT_EQ((std::vector<int>{events[0].code, events[1].code, events[2].code, events[3].code}),
              (std::vector<int>{241, 245, 245, 241}));
    EXPECT_EQ(events[1].delay, 10);
    EXPECT_EQ(editor_.SelectedAction(), 2);
    EXPECT_EQ(Stored().At(1).eventCount, 4);
}

TEST_F(MacroEditorTest, AClickNeedsTwoFreeEntries) {
    AddMacro(macros_, u"Almost full", 45);
    CMS_1_Macro& editor = Reopen(3);
    user_.Click(editor, "ms_1_macro_insert_mouse_btn");
    user_.Click(editor, "ms_1_macro_key2_btn");
    EXPECT_EQ(editor.WorkCount(), 45);
}

struct DelayCase {
    const char* typed;
    std::uint16_t stored;
};

void PrintTo(const DelayCase& row, std::ostream* out) { *out << '"' << row.typed << '"'; }

class DelayEditTest : public MacroEditorTest, public ::testing::WithParamInterface<DelayCase> {};

// The key action's edit keeps what was typed; the mouse action's shows what was stored.
TEST_P(DelayEditTest, IsHeldWithin10To65535) {
    const DelayCase& row = GetParam();
    SelectMacro(0);
    SelectAction(1);
    OpenActionEditor();
    user_.TypeText(editor_, "ms_1_macro_delay_edit", row.typed);
    user_.LeaveFocus(editor_);
    EXPECT_EQ(editor_.WorkEvents()[1].delay, row.stored);
    EXPECT_EQ(Stored().At(0).events[1].delay, row.stored);
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_delay_edit"), row.typed);

    SelectMacro(2);
    SelectAction(0);
    user_.TypeText(editor_, "ms_1_macro_mouseaction_delay_edit", row.typed);
    user_.LeaveFocus(editor_);
    EXPECT_EQ(editor_.WorkEvents()[0].delay, row.stored);
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_mouseaction_delay_edit"), std::to_string(row.stored));
}

INSTANTIATE_TEST_SUITE_P(Typed, DelayEditTest,
                         ::testing::Values(DelayCase{"5", 10}, DelayCase{"10", 10}, DelayCase{"11", 11},
                                           DelayCase{"65535", 65535}, DelayCase{"70000", 65535}, DelayCase{"x", 10}));

// Pauses recorded as 0 ms: the focus passing through an action's delay edit keeps them and
// saves nothing, and the name edit renames nothing.
TEST_F(MacroEditorTest, EditsTheUserDidNotChangeStoreNothing) {
    AddMacro(macros_, u"Tight", 4, 0);
    std::string error;
    ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error)) << error;
    CMS_1_Macro& editor = Reopen(3);
    user_.PickRow(editor, "ms_1_macro_action_list", 1);
    user_.Click(editor, "ms_1_macro_action_edit_check");
    ASSERT_EQ(user_.TextOf(editor, "ms_1_macro_delay_edit"), "0");
    user_.Click(editor, "ms_1_macro_delay_edit");
    user_.Click(editor, "ms_1_macro_name_edit");
    user_.PickRow(editor, "ms_1_macro_action_list", 0);

    EXPECT_EQ(editor.WorkEvents()[1].delay, 0);
    EXPECT_EQ(jobs_.Pending(), 0U) << "nothing to save";
    EXPECT_EQ(Stored().At(3).events[1].delay, 0);
    EXPECT_EQ(ReadTextField(Stored().At(3).name), u"Tight");
}

TEST_F(MacroEditorTest, TheLastActionsDelayIsFixed) {
    SelectMacro(0);
    SelectAction(3);
    OpenActionEditor();
    EXPECT_EQ(editor_.FindControl<toolkit::TabLayout>("ms_1_macro_action_edit_tab")->SelectedIndex(), 1);
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_action_edit"), "B");
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_delay_edit"), "10");
    EXPECT_FALSE(editor_.FindControl("ms_1_macro_delay_edit")->IsEnabled());
    SelectAction(2);
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_delay_edit"), "20");
    EXPECT_TRUE(editor_.FindControl("ms_1_macro_delay_edit")->IsEnabled());
}

// 40 events of which 7 wait longer than 1280 ms need 47 units and are kept; an eighth long
// delay would need 48: the change is dropped and the stored macro shown again.
TEST_F(MacroEditorTest, AChangeBeyond47UnitsIsDroppedAndTheStoredMacroShownAgain) {
    MacroRecord& big = AddMacro(macros_, u"Big", 40);
    for (std::size_t index = 0; index < 7; ++index) {
        big.events[index].delay = 1281;
    }
    big.events[7].delay = 1280;
    ASSERT_EQ(CountMacroUnits(big.events, big.eventCount), 47);
    std::string error;
    ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error));
    CMS_1_Macro& editor = Reopen(3);
    user_.PickRow(editor, "ms_1_macro_action_list", 8);
    user_.Click(editor, "ms_1_macro_action_edit_check");
    user_.TypeText(editor, "ms_1_macro_delay_edit", "2000");
    user_.LeaveFocus(editor);
    EXPECT_EQ(editor.WorkEvents()[8].delay, 20);
    EXPECT_EQ(Stored().At(3).events[8].delay, 20);

    // 1280 itself counts one unit.
    user_.PickRow(editor, "ms_1_macro_action_list", 9);
    user_.TypeText(editor, "ms_1_macro_delay_edit", "1280");
    user_.LeaveFocus(editor);
    EXPECT_EQ(Stored().At(3).events[9].delay, 1280);
}

TEST_F(MacroEditorTest, AMouseActionTakesTheButtonOfTheCombo) {
    SelectMacro(2);
    SelectAction(0);
    OpenActionEditor();
    auto& combo = *editor_.FindControl<toolkit::Combo>("ms_1_macro_mouse_action_combo");
    EXPECT_EQ(combo.SelectedIndex(), 0);
    user_.PickItem(editor_, "ms_1_macro_mouse_action_combo", 3);
    EXPECT_EQ(Stored().At(2).events[0].code, 245);
    user_.PickItem(editor_, "ms_1_macro_mouse_action_combo", 4);
    EXPECT_EQ(Stored().At(2).events[0].code, 244);
    user_.PickItem(editor_, "ms_1_macro_mouse_action_combo", 1);
    EXPECT_EQ(Stored().At(2).events[0].code, 242);
}

// The key pressed is the action's at once, and stored once: when the field is left.
TEST_F(MacroEditorTest, AKeyActionTakesTheKeyPressedInItsField) {
    FocusKeyFieldOfThirdAction();
    user_.PressKey(editor_, 0x2C);  // the Z position
    user_.ReleaseKey(editor_, 0x2C);
    loop_.RunPending();
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_action_edit"), "Z");
    EXPECT_EQ(Rows()[2], "Z Press 20");
    EXPECT_EQ(jobs_.Pending(), 0U) << "stored while the field still has the focus";
    user_.LeaveFocus(editor_);
    EXPECT_EQ(jobs_.Pending(), 1U) << "stored more than once";
    EXPECT_EQ(Stored().At(0).events[2].code, 29);
    EXPECT_EQ(Stored().At(0).events[2].action, kActionPressed);
}

// Escape leaves the field with the key the action had: nothing is stored, neither then nor by
// the next change, and nothing more is taken.
TEST_F(MacroEditorTest, EscapeInTheKeyFieldKeepsTheOldKey) {
    FocusKeyFieldOfThirdAction();
    user_.PressKey(editor_, 0x2C);
    user_.ReleaseKey(editor_, 0x2C);
    user_.PressKey(editor_, 0x01);  // Escape
    loop_.RunPending();
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_action_edit"), "B");
    EXPECT_EQ(Rows()[2], "B Press 20");
    EXPECT_EQ(editor_.FocusedControl(), nullptr);
    user_.ReleaseKey(editor_, 0x01);
    user_.PressKey(editor_, 0x2C);
    loop_.RunPending();
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_action_edit"), "B");
    EXPECT_EQ(jobs_.Pending(), 0U);

    user_.Click(editor_, "ms_1_macro_save_btn");
    EXPECT_EQ(Stored().At(0).events[2].code, 5);
}

// Closing the editor while the field has the focus keeps the key it took.
TEST_F(MacroEditorTest, ClosingTheEditorKeepsTheKeyTheFieldTook) {
    FocusKeyFieldOfThirdAction();
    user_.PressKey(editor_, 0x2C);
    loop_.RunPending();
    user_.CloseWindow(editor_);
    loop_.RunPending();
    EXPECT_FALSE(editor_.IsOpen());
    EXPECT_EQ(Stored().At(0).events[2].code, 29);
}

// The window's own keys and mouse buttons are recorded here (no hook library); each one is
// handled before the virtual time moves on, as the recorder takes the time of the handling.
class MacroRecordingTest : public MacroEditorTest {
protected:
    void After(std::chrono::milliseconds pause, const std::function<void()>& input) {
        loop_.GetVirtualClock().AdvanceBy(pause);
        input();
        loop_.RunPending();
    }
    void Key(std::uint32_t scanCode, bool released) {
        released ? user_.ReleaseKey(editor_, scanCode) : user_.PressKey(editor_, scanCode);
    }
    void Button(toolkit::MouseButton button, bool released) {
        released ? user_.ReleaseMouseButton(editor_, button) : user_.PressMouseButton(editor_, button);
    }
    void ClickRecordButton() {
        user_.Click(editor_, "ms_1_macro_record_btn");
        loop_.RunPending();
    }
    [[nodiscard]] std::vector<MacroEvent> StoredEvents(std::size_t macro) {
        const storage::MacroLibrary stored = Stored();
        const MacroRecord& record = stored.At(macro);
        return {record.events.begin(), record.events.begin() + record.eventCount};
    }
};

TEST_F(MacroRecordingTest, RecordsKeysAndButtonsAwayFromTheRecordButtonIntoANewMacro) {
    using toolkit::MouseButton;
    user_.Click(editor_, "ms_1_record_delay_btn");
    ClickRecordButton();  // no macro is current: one is added
    ASSERT_EQ(macros_.Size(), 4U);
    EXPECT_TRUE(editor_.IsRecording());
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_record_btn"), "Stop Recording");

    After(std::chrono::milliseconds(30), [&] { Button(MouseButton::Left, false); });  // over the record button
    After(std::chrono::milliseconds(30), [&] { Button(MouseButton::Left, true); });
    user_.LeavePointer(editor_);
    After(std::chrono::milliseconds(100), [&] { Key(0x1E, false); });
    After(std::chrono::milliseconds(40), [&] { Key(0x1E, true); });
    After(std::chrono::milliseconds(250), [&] { Button(MouseButton::Right, false); });
    After(std::chrono::milliseconds(5), [&] { Button(MouseButton::Right, true); });
    user_.Hover(editor_, "ms_1_macro_record_btn");
    After(std::chrono::milliseconds(900), [&] { Button(MouseButton::Left, false); });  // the click that stops it
    ClickRecordButton();
    After(std::chrono::milliseconds(10), [&] { Key(0x30, false); });

    EXPECT_FALSE(editor_.IsRecording());
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_record_btn"), "Start Recording");
    EXPECT_FALSE(editor_.FindControl<toolkit::CheckBox>("ms_1_macro_record_btn")->IsChecked());
    EXPECT_EQ(StoredEvents(3), (std::vector<MacroEvent>{{4, kActionPressed, 40}, {4, kActionReleased, 250},
                                                        {242, kActionPressed, 5}, {242, kActionReleased, 10}}));
}

TEST_F(MacroRecordingTest, TheDefaultDelayIsReadWhenTheRecordingStarts) {
    SelectMacro(1);
    user_.TypeText(editor_, "ms_1_default_delay_edit", "300");
    ClickRecordButton();
    user_.TypeText(editor_, "ms_1_default_delay_edit", "500");
    After(std::chrono::milliseconds(7), [&] { Key(0x30, false); });
    After(std::chrono::milliseconds(7), [&] { Key(0x30, true); });
    ClickRecordButton();
    EXPECT_EQ(StoredEvents(1), (std::vector<MacroEvent>{{5, kActionPressed, 300}, {5, kActionReleased, 10}}));
}

TEST_F(MacroRecordingTest, TheFortySixthEventStopsTheRecording) {
    AddMacro(macros_, u"Almost full", 44);
    CMS_1_Macro& editor = Reopen(3);  // the last action is selected: the recording goes after it
    user_.Click(editor, "ms_1_macro_record_btn");
    for (const bool released : {false, true, false}) {
        released ? user_.ReleaseKey(editor, 0x1E) : user_.PressKey(editor, 0x1E);
        loop_.RunPending();
    }
    EXPECT_FALSE(editor.IsRecording());
    EXPECT_EQ(editor.WorkCount(), 46);
    EXPECT_EQ(Stored().At(3).eventCount, 46);
}

TEST_F(MacroRecordingTest, ClosingTheEditorStopsTheRecordingAndKeepsIt) {
    SelectMacro(1);
    ClickRecordButton();
    After(std::chrono::milliseconds(7), [&] { Key(0x2C, false); });
    user_.Click(editor_, "btn_exit");
    loop_.RunPending();
    EXPECT_FALSE(editor_.IsOpen());
    EXPECT_FALSE(editor_.IsRecording());
    EXPECT_EQ(Stored().At(1).eventCount, 1);
}

// The refusal is said in a message box over the editor, as the profile names' is.
TEST_F(MacroEditorTest, RenamingRefusesANameTakenInAnyCase) {
    SelectMacro(0);
    EXPECT_EQ(editor_.FindControl<toolkit::Edit>("ms_1_macro_name_edit")->MaxCharacters(), 23);
    std::string refusal;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        EXPECT_EQ(box.Owner(), &editor_);
        refusal = user_.TextOf(box, "warning");
        user_.Click(box, "btn_ok");
    });
    user_.TypeText(editor_, "ms_1_macro_name_edit", "BURST");
    user_.LeaveFocus(editor_);
    EXPECT_EQ(refusal, toolkit_.GetResources().Text("warn_name_3_text"));
    EXPECT_EQ(screen_.PendingAnswers(), 0U);
    EXPECT_EQ(user_.TextOf(editor_, "ms_1_macro_name_edit"), "Combo");
    EXPECT_EQ(ReadTextField(Stored().At(0).name), u"Combo");

    user_.TypeText(editor_, "ms_1_macro_name_edit", "Rapid");
    user_.LeaveFocus(editor_);
    EXPECT_EQ(ReadTextField(Stored().At(0).name), u"Rapid");
    EXPECT_EQ(Macros().Row(0)->Text(), test::Isolated("Rapid"));
}

// Escape closes the editor as its close button does: a name being typed is kept first.
TEST_F(MacroEditorTest, EscapeClosesTheEditorKeepingTheNameBeingTyped) {
    SelectMacro(0);
    user_.TypeText(editor_, "ms_1_macro_name_edit", "Rapid");
    user_.PressEscapeKey(editor_);
    loop_.RunPending();
    EXPECT_FALSE(editor_.IsOpen());
    EXPECT_EQ(ReadTextField(Stored().At(0).name), u"Rapid");
}

TEST_F(MacroEditorTest, AddingAndDeletingMacros) {
    user_.Click(editor_, "ms_1_macro_add_btn");
    ASSERT_EQ(macros_.Size(), 4U);
    EXPECT_EQ(Macros().SelectedIndex(), 3);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(3));
    EXPECT_EQ(Macros().Row(3)->Text(), test::Isolated("Macro4"));
    EXPECT_EQ(Stored().Size(), 4U);

    // Deleting asks first; deleting the last macro selects the one before it.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) { user_.Click(box, "btn_cancel"); });
    user_.Click(editor_, "ms_1_macro_delete_btn");
    EXPECT_EQ(macros_.Size(), 4U);
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        EXPECT_EQ(user_.TextOf(box, "warning"), toolkit_.GetResources().Text("delete_macro_text"));
        user_.Click(box, "btn_ok");
    });
    user_.Click(editor_, "ms_1_macro_delete_btn");
    EXPECT_EQ(macros_.Size(), 3U);
    EXPECT_EQ(Stored().Size(), 3U);
    EXPECT_EQ(Macros().SelectedIndex(), 2);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(2));

    for (int left = 3; left > 0; --left) {
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) { user_.Click(box, "btn_ok"); });
        user_.Click(editor_, "ms_1_macro_delete_btn");
    }
    EXPECT_TRUE(macros_.Empty());
    EXPECT_EQ(editor_.CurrentMacro(), nullptr);
    EXPECT_EQ(editor_.SelectedAction(), -1);
    EXPECT_EQ(Stored().Size(), 0U);
}

// A change the library file cannot keep is reported each time the file worker fails to write it
// (the page tells the user once), and the editor keeps showing it.
TEST_F(MacroEditorTest, EveryChangeTheFileCannotKeepIsReported) {
    storage::MacroLibraryStore fullDisk{data_.path(), FullDisk};
    std::vector<std::string> errors;
    const MacroFiles files{fullDisk,
                           {jobs_, results_},
                           [&errors](storage::SaveOutcome saved, const std::string& error) {
                               if (!saved) {
                                   errors.push_back(error);
                               }
                           },
                           toolkit_.GetResources()};
    CMS_1_Macro editor{macros_, files, hookTable_, test::XkbLayout("us"), exchangeFolder_, data_.path(), loop_.GetClock()};
    ASSERT_TRUE(editor.Create(toolkit_, nullptr, kCreationRect));

    user_.Click(editor, "ms_1_macro_add_btn");
    EXPECT_TRUE(errors.empty()) << "the file worker has not written yet";
    test::RunFileWork(jobs_, loop_);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], HasSubstr(std::strerror(ENOSPC)));
    EXPECT_EQ(macros_.Size(), 4U);
    EXPECT_EQ(editor.CurrentMacro(), &macros_.At(3));

    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) { user_.Click(box, "btn_ok"); });
    user_.Click(editor, "ms_1_macro_delete_btn");
    EXPECT_EQ(Stored().Size(), 3U);
    EXPECT_EQ(errors.size(), 2U);
}

// The editor hands each save to the file worker and goes on at once; the worker writes them in
// the order they were made, so the file ends with the last change.
TEST_F(MacroEditorTest, SavesWaitForTheFileWorkerAndKeepTheirOrder) {
    user_.Click(editor_, "ms_1_macro_add_btn");
    SelectMacro(0);
    user_.Click(editor_, "ms_1_macro_clear_action_btn");
    EXPECT_EQ(jobs_.Pending(), 2U);
    const storage::MacroLibrary before = StoredNow();
    ASSERT_EQ(before.Size(), 3U) << "nothing is written on the user-interface thread";
    EXPECT_EQ(before.At(0).eventCount, 4);

    const storage::MacroLibrary after = Stored();
    ASSERT_EQ(after.Size(), 4U);
    EXPECT_EQ(after.At(0).eventCount, 0);
    EXPECT_TRUE(saveErrors_.empty());
}

// The file of a fuller library would not be read back, so the editor adds no more.
TEST_F(MacroEditorTest, AFullLibraryTakesNoNewMacro) {
    while (macros_.Size() < storage::kMaxStoredMacros) {
        AddMacro(macros_, u"Filler", 0);
    }
    std::string warning;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        warning = user_.TextOf(box, "warning");
        user_.Click(box, "btn_ok");
    });
    user_.Click(editor_, "ms_1_macro_add_btn");
    EXPECT_EQ(warning, toolkit_.GetResources().Text("macro_limit_text"));
    EXPECT_EQ(macros_.Size(), storage::kMaxStoredMacros);
}

// The import is tried on a copy of the library taken when it starts; while its save waits on the
// file worker, "New" takes the library's last free place. The import, which found room in its
// copy, is refused when it joins, and the library file is written back without it.
TEST_F(MacroEditorTest, AnImportOvertakenByANewMacroInTheLastPlaceIsRefused) {
    while (macros_.Size() < storage::kMaxStoredMacros - 1) {
        AddMacro(macros_, u"Filler", 0);
    }
    ChooseDashFile();
    std::string shown;
    KeepNextWarning(shown);
    user_.Click(editor_, "ms_1_macro_import_btn");
    user_.Click(editor_, "ms_1_macro_add_btn");
    test::RunFileWork(jobs_, loop_);
    EXPECT_THAT(shown, HasSubstr(toolkit_.GetResources().Text("import_failed_text") + "\n"));
    EXPECT_THAT(shown, HasSubstr("holds as many records as it can"));
    ASSERT_EQ(macros_.Size(), storage::kMaxStoredMacros);
    const storage::MacroLibrary stored = StoredNow();
    ASSERT_EQ(stored.Size(), storage::kMaxStoredMacros);
    EXPECT_NE(storage::NameOf(stored.At(stored.Size() - 1)), u"Dash");
    EXPECT_TRUE(saveErrors_.empty());
}

TEST_F(MacroEditorTest, ClearingEmptiesTheMacro) {
    SelectMacro(0);
    user_.Click(editor_, "ms_1_macro_clear_action_btn");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Stored().At(0).eventCount, 0);
    EXPECT_EQ(editor_.SelectedAction(), -1);
}

// The first dialog starts in the data folder and offers the macro's name; the next one starts
// where the user went.
TEST_F(MacroEditorTest, ExportsTheCurrentMacroToTheFileChosenUnderItsName) {
    const std::filesystem::path folder = data_ / "exports";
    std::filesystem::create_directory(folder);
    const std::filesystem::path file = folder / "out.macro";
    screen_.AnswerNextFileDialog([&](const toolkit::FileDialogRequest&) { return file; });
    SelectMacro(0);
    user_.Click(editor_, "ms_1_macro_export_btn");
    EXPECT_FALSE(std::filesystem::exists(file)) << "written by the file worker";
    test::RunFileWork(jobs_, loop_);
    screen_.AnswerNextFileDialog([&](const toolkit::FileDialogRequest&) { return std::nullopt; });
    user_.Click(editor_, "ms_1_macro_import_btn");

    ASSERT_EQ(screen_.FileDialogHistory().size(), 2U);
    const toolkit::FileDialogRequest& request = screen_.FileDialogHistory()[0];
    EXPECT_EQ(request.purpose, toolkit::FileDialogRequest::Purpose::Save);
    EXPECT_EQ(request.startFolder, data_.path());
    EXPECT_EQ(request.suggestedName, "Combo.macro");
    EXPECT_EQ(request.patterns, (std::vector<std::string>{"*.macro", "*.MACRO"}));
    EXPECT_EQ(screen_.FileDialogHistory()[1].startFolder, folder);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), sizeof(MacroRecord));
    EXPECT_EQ(std::memcmp(bytes.data(), &macros_.At(0), sizeof(MacroRecord)), 0);
}

// A foreign file may claim more events than a macro holds: the editor shows the 46 there are.
TEST_F(MacroEditorTest, AnImportedMacroJoinsUnderAFreeNameWithItsEventsInRange) {
    MacroRecord foreign;
    WriteTextField(foreign.name, u"COMBO");
    foreign.eventCount = 1000;
    for (MacroEvent& event : foreign.events) {
        event = {5, kActionPressed, 15};
    }
    const std::filesystem::path file = data_ / "foreign.macro";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&foreign), sizeof foreign);
    }
    screen_.AnswerNextFileDialog([](const toolkit::FileDialogRequest&) { return std::nullopt; });
    user_.Click(editor_, "ms_1_macro_import_btn");
    EXPECT_EQ(macros_.Size(), 3U) << "a cancelled dialog imports nothing";

    screen_.AnswerNextFileDialog([&](const toolkit::FileDialogRequest&) { return file; });
    user_.Click(editor_, "ms_1_macro_import_btn");
    EXPECT_EQ(macros_.Size(), 3U) << "the macro joins once the library file keeps it";
    test::RunFileWork(jobs_, loop_);
    ASSERT_EQ(macros_.Size(), 4U);
    EXPECT_EQ(Macros().Row(3)->Text(), test::Isolated("COMBO_1"));
    EXPECT_EQ(Macros().SelectedIndex(), 3);
    EXPECT_EQ(editor_.CurrentMacro(), &macros_.At(3));
    EXPECT_EQ(editor_.WorkCount(), 46);
    EXPECT_EQ(Actions().RowCount(), 46);
    EXPECT_EQ(Stored().At(3).eventCount, 46);
}

struct MacroFileFailure {
    const char* name;
    const char* button;
    const char* file;  // below the data folder, which holds the folder "folder.macro" and the 10 bytes "short.macro"
    const char* messageKey;
    const char* reason;
};

void PrintTo(const MacroFileFailure& row, std::ostream* out) { *out << row.name; }

class MacroFileFailureTest : public MacroEditorTest, public ::testing::WithParamInterface<MacroFileFailure> {};

// A macro file that cannot be written or read is reported with the reason once the file worker
// tried it, and the library stays as it was.
TEST_P(MacroFileFailureTest, IsReportedWithTheReason) {
    const MacroFileFailure& row = GetParam();
    std::filesystem::create_directory(data_ / "folder.macro");
    std::ofstream(data_ / "short.macro") << "ten bytes.";
    const std::filesystem::path file = data_ / row.file;
    std::string shown;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        shown = user_.TextOf(box, "warning");
        user_.Click(box, "btn_ok");
    });
    screen_.AnswerNextFileDialog([&](const toolkit::FileDialogRequest&) { return file; });
    SelectMacro(0);
    user_.Click(editor_, row.button);
    EXPECT_TRUE(shown.empty()) << "the file worker has not tried yet";
    test::RunFileWork(jobs_, loop_);
    EXPECT_THAT(shown, HasSubstr(toolkit_.GetResources().Text(row.messageKey) + "\n" + file.string() + ": " + row.reason));
    EXPECT_EQ(macros_.Size(), 3U);
    EXPECT_EQ(Macros().RowCount(), 3);
    EXPECT_EQ(Stored().Size(), 3U);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MacroFileFailureTest,
    ::testing::Values(
        MacroFileFailure{"ExportIntoAMissingFolder", "ms_1_macro_export_btn", "gone/a.macro", "export_failed_text",
                         "No such file or directory"},
        MacroFileFailure{"ExportOverAFolder", "ms_1_macro_export_btn", "folder.macro", "export_failed_text",
                         "Is a directory"},
        MacroFileFailure{"ImportOfAMissingFile", "ms_1_macro_import_btn", "vanished.macro", "import_failed_text",
                         "No such file or directory"},
        MacroFileFailure{"ImportOfAFolder", "ms_1_macro_import_btn", "folder.macro", "import_failed_text",
                         "not a regular file"},
        MacroFileFailure{"ImportOfAFileThatIsNotOneMacro", "ms_1_macro_import_btn", "short.macro",
                         "import_failed_text", "It is not a macro file, or it is damaged"}));

// An import the library file cannot keep leaves neither the library nor its file with the macro.
TEST_F(MacroEditorTest, AnImportTheLibraryFileCannotKeepChangesNothing) {
    ChooseDashFile();
    storage::MacroLibraryStore fullDisk{data_.path(), FullDisk};
    const MacroFiles files{fullDisk, {jobs_, results_}, {}, toolkit_.GetResources()};
    CMS_1_Macro editor{macros_, files, hookTable_, test::XkbLayout("us"), exchangeFolder_, data_.path(), loop_.GetClock()};
    ASSERT_TRUE(editor.Create(toolkit_, nullptr, kCreationRect));
    std::string shown;
    KeepNextWarning(shown);
    user_.Click(editor, "ms_1_macro_import_btn");
    test::RunFileWork(jobs_, loop_);
    EXPECT_THAT(shown, HasSubstr(toolkit_.GetResources().Text("import_failed_text") + "\n"));
    EXPECT_THAT(shown, HasSubstr(std::strerror(ENOSPC)));
    EXPECT_EQ(macros_.Size(), 3U);
    EXPECT_EQ(editor.FindControl<toolkit::List>("ms_1_macro_list")->RowCount(), 3);
    EXPECT_EQ(StoredNow().Size(), 3U);
}

}  // namespace
}  // namespace orvex::ui
