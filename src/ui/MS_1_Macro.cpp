/*
 * Implements the macro editor window: a list of the library's macros, the selected macro's action
 * rows, and editors for one action's key, mouse button and delay. Edits go to a working copy
 * (work_) of the current macro's events. CommitWorkingCopy writes it back to the library record
 * and saves the library through files_, or reloads the record when the copy is too large.
 * Recording and key capture run through recorder_, fed by hook event messages in HandleHookEvent,
 * with hookCalls_ told of each change of state. Import and export pick their file through
 * ExchangeDialogs, and failures that arrive later are shown through FailureShower.
 */
#include "ui/MS_1_Macro.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "device/model/DpiUnits.h"
#include "device/model/TextField.h"
#include "macros/KeyTranslation.h"
#include "platform/Trace.h"
#include "storage/Exchange.h"
#include "storage/RecordNames.h"
#include "toolkit/Toolkit.h"
#include "ui/DisplayName.h"
#include "ui/ExchangeDialogs.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {
namespace {

constexpr int kMacroRowHeight = 22;
constexpr int kAddedMacroRowHeight = 30;
constexpr int kActionRowHeight = 30;
constexpr std::string_view kActionRowTemplate = "keylistitem.xml";
constexpr std::chrono::milliseconds kScrollDelay{50};

constexpr std::string_view kMouseImage = "images/macro_mouse.png";
constexpr std::string_view kKeyImage = "images/keyboard_key_action.png";
constexpr std::string_view kPressImage = "images/macro_key_down.png";
constexpr std::string_view kReleaseImage = "images/macro_key_up.png";

// The mouse buttons in the order of the insert buttons "ms_1_macro_key1_btn".."5" and of the
// mouse action combo's positions: left, right, middle, forward, backward.
constexpr std::array<std::uint8_t, 5> kMouseButtonOrder{
    static_cast<std::uint8_t>(MouseButtonCode::Left), static_cast<std::uint8_t>(MouseButtonCode::Right),
    static_cast<std::uint8_t>(MouseButtonCode::Middle), static_cast<std::uint8_t>(MouseButtonCode::Forward),
    static_cast<std::uint8_t>(MouseButtonCode::Backward)};

// Gives the code's position in kMouseButtonOrder; a code not in it gives 5, one past the last
// position.
int MousePosition(std::uint8_t code) {
    return static_cast<int>(std::ranges::find(kMouseButtonOrder, code) - kMouseButtonOrder.begin());
}

// Sets the text of the row's sub-control name and the picture of its icon ("<name>_icon").
void SetLabel(toolkit::ListRow& row, std::string_view name, std::string text, bool languageKey, std::string_view image) {
    // languageKey tells the label whether text is a language key to look up or text to show as it
    // is.
    if (toolkit::Control* label = row.FindControl(name)) {
        label->SetResourceText(languageKey);
        label->SetText(std::move(text));
    }
    if (toolkit::Control* icon = row.FindControl(std::string(name) + "_icon")) {
        icon->SetImage(std::string(image));
    }
}

}  // namespace

// The leading number of the text is held within kMinDelay..kMaxDelay before narrowing, so any
// typed value fits the 16-bit delay.
std::uint16_t DelayOfTypedText(std::string_view text) {
    return static_cast<std::uint16_t>(
        std::clamp(LeadingDecimalValue(text), CMS_1_Macro::kMinDelay, CMS_1_Macro::kMaxDelay));
}

CMS_1_Macro::CMS_1_Macro(storage::MacroLibrary& macros, const MacroFiles& files,
                         const macros::HookFunctionTable& hookTable, const platform::KeyboardLayout& keyboardLayout,
                         ExchangeFolder& exchangeFolder, std::filesystem::path macroFilesStart,
                         const platform::Clock& clock)
    : macros_(macros),
      files_(files),
      keyboardLayout_(keyboardLayout),
      hookCalls_(hookTable, *this, keyboardLayout),
      exchangeFolder_(exchangeFolder),
      macroFilesStart_(std::move(macroFilesStart)),
      recorder_(clock, keyboardLayout) {}

void CMS_1_Macro::InitWindow() {
    SetTitleKey("macro_editor_text");
    macroList_ = FindControl<toolkit::List>("ms_1_macro_list");
    nameEdit_ = FindControl<toolkit::Edit>("ms_1_macro_name_edit");
    actionList_ = FindControl<toolkit::List>("ms_1_macro_action_list");
    defaultDelayEdit_ = FindControl<toolkit::Edit>("ms_1_default_delay_edit");
    actionEditCheck_ = FindControl<toolkit::CheckBox>("ms_1_macro_action_edit_check");
    actionEditTab_ = FindControl<toolkit::TabLayout>("ms_1_macro_action_edit_tab");
    keyActionEdit_ = FindControl<toolkit::Edit>("ms_1_macro_action_edit");
    keyDelayEdit_ = FindControl<toolkit::Edit>("ms_1_macro_delay_edit");
    mouseActionCombo_ = FindControl<toolkit::Combo>("ms_1_macro_mouse_action_combo");
    mouseDelayEdit_ = FindControl<toolkit::Edit>("ms_1_macro_mouseaction_delay_edit");
    nameTab_ = FindControl("ms_1_macro_name_tab");
    mouseEventTab_ = FindControl("ms_1_macro_mouse_event_tab");
    recordButton_ = FindControl<toolkit::CheckBox>("ms_1_macro_record_btn");
    // The edit accepts no more characters than the record's name field holds.
    if (nameEdit_ != nullptr) {
        nameEdit_->SetMaxCharacters(static_cast<int>(storage::kNameCapacity<MacroRecord>));
    }
    if (macroList_ != nullptr) {
        macroList_->RemoveAllRows();
        // Rows are added in library order, so row i shows macro i; DeleteMacro and RenameMacro
        // rely on this to address a macro and its row by one index.
        for (std::size_t index = 0; index < macros_.Size(); ++index) {
            macroList_->AddTextRow(DisplayName(storage::NameOf(macros_.At(index))), kMacroRowHeight);
        }
    }
}

void CMS_1_Macro::LoadCurrentMacro(int position) {
    // An empty library leaves no current macro, and the working copy and rows stay as they were.
    if (macros_.Empty()) {
        currentMacro_ = nullptr;
        return;
    }
    // An out-of-range position, such as -1 with macros present, changes nothing.
    if (position < 0 || static_cast<std::size_t>(position) >= macros_.Size()) {
        return;
    }
    currentMacro_ = &macros_.At(static_cast<std::size_t>(position));
    // The working copy gets the macro's events and count; the selected action is kept unless the
    // macro has no events.
    work_.events = currentMacro_->events;
    work_.count = currentMacro_->eventCount;
    if (work_.count == 0) {
        work_.selectedAction = -1;
    }
    if (nameEdit_ != nullptr) {
        nameEdit_->SetText(ToUtf8(storage::NameOf(*currentMacro_)));
    }
    RebuildActionRows();
}

void CMS_1_Macro::CommitWorkingCopy() {
    // Units is the working copy's size measure; only a copy within kMaxCommittedUnits is written
    // back.
    const int units = work_.Units();
    platform::Trace("iTotalNum = " + std::to_string(units));
    if (units <= kMaxCommittedUnits) {
        // Without a current macro nothing is written or saved.
        if (currentMacro_ != nullptr) {
            currentMacro_->events = work_.events;
            currentMacro_->eventCount = work_.count;
            SaveLibrary();
        }
        return;
    }
    // An oversized copy is discarded by reloading the current macro's record into work_ and
    // rebuilding its rows.
    if (currentMacroIndex_ >= 0) {
        LoadCurrentMacro(currentMacroIndex_);
    }
    restoring_ = false;
}

void CMS_1_Macro::SaveLibrary() { files_.Save(macros_); }

FileWorkFailed CMS_1_Macro::FailureShower(bool import) {
    // The failure arrives later on the user-interface thread, when the editor may be gone: the
    // weak pointer to lifetime_ tells whether this object still exists. The owner is captured now
    // because it cannot be read from a destroyed editor.
    return [this, alive = std::weak_ptr<const int>(lifetime_), owner = Owner(), import](const std::string& error) {
        // IsOpen is called only after the weak pointer shows the editor still exists; otherwise
        // the owner window shows the message.
        toolkit::WindowImplBase* window = !alive.expired() && IsOpen() ? this : owner;
        // With neither window available, the failure is only traced.
        if (window == nullptr) {
            platform::Trace("macro file not " + std::string(import ? "imported: " : "exported: ") + error);
            return;
        }
        const ExchangeDialogs dialogs(*window, kMacroFiles);
        import ? dialogs.ShowImportFailure(error) : dialogs.ShowExportFailure(error);
    };
}

std::string CMS_1_Macro::KeyName(std::uint8_t code) const {
    const toolkit::ResourceManager& texts = GetToolkit().GetResources();
    // Key names depend on the keyboard layout; names that are language keys are resolved through
    // the current language's texts.
    return macros::NameOfUsage(code, keyboardLayout_, [&texts](std::string_view key) { return texts.Text(key); });
}

// The last action has no successor to wait for: it always shows the fixed delay.
std::uint16_t CMS_1_Macro::ShownDelay(int index) const {
    return index == work_.count - 1 ? kLastEventDelay : work_.events[static_cast<std::size_t>(index)].delay;
}

void CMS_1_Macro::ShowActionRow(int row) {
    // A missing row leaves nothing to update.
    toolkit::ListRow* listRow = actionList_->Row(row);
    if (listRow == nullptr) {
        return;
    }
    const MacroEvent& event = work_.events[static_cast<std::size_t>(row)];
    const bool mouse = IsMouseButtonCode(event.code);
    // The key name is shown as it is; the action label below passes a language key and the delay
    // label plain digits.
    SetLabel(*listRow, "key", KeyName(event.code), false, mouse ? kMouseImage : kKeyImage);
    const bool pressed = event.action == kActionPressed;
    SetLabel(*listRow, "action", pressed ? "key_down_action" : "key_up_action", true,
             pressed ? kPressImage : kReleaseImage);
    SetLabel(*listRow, "delay", std::to_string(ShownDelay(row)), false, {});
}

void CMS_1_Macro::RebuildActionRows() {
    if (actionList_ == nullptr) {
        return;
    }
    // Every row is rebuilt from the working copy, so row index and event index match.
    actionList_->RemoveAllRows();
    for (int index = 0; index < work_.count; ++index) {
        // If a template row cannot be made, building stops and the remaining rows are not shown or
        // selected.
        if (actionList_->AddTemplateRow(kActionRowTemplate, kActionRowHeight) == nullptr) {
            return;
        }
        ShowActionRow(index);
    }
    UpdateLayout();
    // After a cancel, the action at insertStart is selected; after an insertion, the last inserted
    // action at insertIndex - 1; otherwise the last row, scrolled to the end. The first two are
    // brought into view after kScrollDelay, through a timer on the list.
    if (restoring_ && work_.insertStart >= 0) {
        actionList_->SelectItem(work_.insertStart, toolkit::NotifyMode::Raise);
        SetControlTimer(*actionList_, kRecordScrollTimer, kScrollDelay);
    } else if (work_.inserting) {
        actionList_->SelectItem(work_.insertIndex - 1, toolkit::NotifyMode::Raise);
        SetControlTimer(*actionList_, kInsertScrollTimer, kScrollDelay);
    } else {
        actionList_->SelectItem(actionList_->RowCount() - 1, toolkit::NotifyMode::Raise);
        actionList_->ScrollToEnd();
    }
}

void CMS_1_Macro::OnActionListTimer(platform::TimerId id) {
    // Each timer fires once: it is killed before it is handled.
    KillControlTimer(*actionList_, id);
    // The indexes are checked again because the working copy may have changed during the delay.
    if (id == kInsertScrollTimer && work_.insertIndex >= 1) {
        actionList_->EnsureVisible(work_.insertIndex - 1);
    } else if (id == kRecordScrollTimer && work_.insertStart >= 0) {
        actionList_->EnsureVisible(work_.insertStart);
    }
}

// Where the event goes depends on the insertion state the caller set in work_.
void CMS_1_Macro::InsertEvent(const MacroEvent& event) { work_.InsertEvent(event); }

void CMS_1_Macro::Notify(const toolkit::Notification& notification) {
    namespace notify = toolkit::notify;
    toolkit::Control* sender = notification.sender;
    if (sender == nullptr) {
        return;
    }
    const std::string& type = notification.type;
    if (type == notify::kClick) {
        OnClick(notification);
    } else if (type == notify::kItemSelect) {
        // For item selections, wParam carries the chosen row.
        const auto index = static_cast<int>(notification.wParam);
        if (sender == macroList_) {
            // The index is stored before loading, so save, cancel and rename later refer to this
            // macro.
            currentMacroIndex_ = index;
            LoadCurrentMacro(index);
            platform::Trace("iActionIndex=" + std::to_string(work_.selectedAction) + ", iNextActionIndex=-1");
        } else if (sender == actionList_) {
            work_.selectedAction = index;
            // With edit mode on, the editor follows the newly selected action.
            if (editMode_) {
                ShowActionEditor(true);
            }
        } else if (sender == mouseActionCombo_) {
            ChooseMouseButton(index);
        }
    } else if (type == notify::kCheckClick) {
        auto* check = dynamic_cast<toolkit::CheckBox*>(sender);
        if (check == actionEditCheck_ && check != nullptr) {
            editMode_ = check->IsChecked();
            // Edit mode cannot be on without a selected action: the check is cleared again.
            if (work_.selectedAction < 0) {
                check->SetChecked(false);
                editMode_ = false;
            } else {
                ShowActionEditor(editMode_);
            }
        } else if (check != nullptr && check->Name() == "ms_1_macro_insert_mouse_btn") {
            // The insert-mouse check swaps the name tab for the mouse event tab and back.
            if (mouseEventTab_ != nullptr && nameTab_ != nullptr) {
                mouseEventTab_->SetVisible(check->IsChecked());
                nameTab_->SetVisible(!check->IsChecked());
            }
        } else if (check != nullptr && check->Name() == "ms_1_macro_record_btn") {
            ToggleRecording();
        }
    } else if (type == notify::kKillFocus) {
        // Edits are taken when their field loses the focus, not on each keystroke.
        if (sender == nameEdit_) {
            RenameMacro();
        } else if (sender == keyDelayEdit_ || sender == mouseDelayEdit_) {
            TakeDelay(static_cast<toolkit::Edit&>(*sender));
        } else if (sender == defaultDelayEdit_) {
            TakeDefaultDelay();
        } else if (sender == keyActionEdit_) {
            LeaveKeyField();
        }
    } else if (type == notify::kSetFocus && sender == keyActionEdit_) {
        // Focusing the key field starts a key capture into the working copy, and the hook is told.
        recorder_.StartKeyCapture(work_);
        hookCalls_.KeyFieldFocused();
    } else if ((type == notify::kMouseEnter || type == notify::kMouseLeave) && recorder_.IsRecording() &&
               sender->Name() == "ms_1_macro_record_btn") {
        // Mouse buttons are recorded only away from the record button, so the click that
        // stops the recording is not part of it.
        if (type == notify::kMouseEnter) {
            hookCalls_.PointerEnteredRecordButton();
        } else {
            hookCalls_.PointerLeftRecordButton();
        }
    } else if (type == notify::kTimer && sender == actionList_) {
        OnActionListTimer(static_cast<platform::TimerId>(notification.wParam));
    }
}

void CMS_1_Macro::OnClick(const toolkit::Notification& notification) {
    const std::string& name = notification.sender->Name();
    // Close(1) ends the editor; the working copy has already been committed by each edit.
    if (name == "btn_exit") {
        Close(1);
    } else if (name == "ms_1_macro_add_btn") {
        AddMacro();
    } else if (name == "ms_1_macro_delete_btn") {
        DeleteMacro();
    } else if (name == "ms_1_macro_import_btn") {
        ImportMacro();
    } else if (name == "ms_1_macro_export_btn") {
        ExportMacro();
    } else if (name == "ms_1_macro_up_btn") {
        const int row = actionList_->SelectedIndex();
        // Up needs a row above; down needs a row below, so the last row cannot move down.
        if (row >= 1) {
            MoveAction(row, row - 1);
        }
    } else if (name == "ms_1_macro_down_btn") {
        const int row = actionList_->SelectedIndex();
        if (row >= 0 && row < work_.count - 1) {
            MoveAction(row, row + 1);
        }
    } else if (name == "ms_1_macro_delete_action_btn") {
        DeleteAction();
    } else if (name == "ms_1_macro_clear_action_btn") {
        ClearActions();
    } else if (name == "ms_1_macro_save_btn") {
        // Save commits before the editor closes.
        CommitWorkingCopy();
        CloseActionEditor();
    } else if (name == "ms_1_macro_cancel_btn") {
        // restoring_ is true only while the macro reloads, so RebuildActionRows selects the
        // recording's start instead of the last row.
        restoring_ = true;
        CloseActionEditor();
        if (currentMacroIndex_ >= 0) {
            LoadCurrentMacro(currentMacroIndex_);
        }
        restoring_ = false;
    } else if (name == "ms_1_record_delay_btn" || name == "ms_1_default_delay_btn" || name == "ms_1_no_delay_btn") {
        // Record delay gives 0, default delay 1, no delay 2; HandleHookEvent casts this to
        // macros::DelayMode, and InsertMouseClick uses the default edit only in mode 1.
        delayMode_ = name == "ms_1_record_delay_btn" ? 0 : name == "ms_1_default_delay_btn" ? 1 : 2;
    } else if (name.starts_with("ms_1_macro_key") && name.ends_with("_btn")) {
        // The character after the prefix is the button's number; a name ending in "_btn" is always
        // longer than the prefix, so it is never empty. For "ms_1_macro_key3_btn" it is '3'.
        const std::string_view number = std::string_view(name).substr(std::string_view("ms_1_macro_key").size(), 1);
        // '3' gives position 2, the middle button; a character that is not 1 to 5 falls outside
        // the order and inserts nothing.
        const int position = number[0] - '1';
        if (position >= 0 && position < static_cast<int>(kMouseButtonOrder.size())) {
            InsertMouseClick(kMouseButtonOrder[static_cast<std::size_t>(position)]);
        }
    }
}

// A recording still running when the editor closes is stopped, and a key the key field took is
// kept, so that nothing is lost and the hook is removed.
void CMS_1_Macro::HandleCustomMessage(const platform::Message& message, bool& /*handled*/) {
    // On the window's destruction, a running recording is stopped and committed, a captured key is
    // kept, and the hook is told.
    if (message.id == toolkit::kDestroyMessage) {
        if (recorder_.IsRecording()) {
            StopRecording();
        }
        KeepCapturedKey();
        hookCalls_.WindowDestroyed();
    } else if (message.id == macros::kHookEventMessage) {
        HandleHookEvent(message);
    }
}

// The library stops growing where its file would no longer be read back.
bool CMS_1_Macro::AddMacro() {
    // At kMaxStoredMacros nothing is added and the user is warned; the false result lets
    // ToggleRecording give up.
    if (macros_.Size() >= storage::kMaxStoredMacros) {
        ShowWarning(*this, "macro_limit_text");
        return false;
    }
    // The new macro is appended under the current language's "add_macro_text" and saved before its
    // row is shown.
    storage::AppendNewMacro(macros_, ToUtf16(GetToolkit().GetResources().Text("add_macro_text")));
    SaveLibrary();
    ShowAddedMacro();
    return true;
}

void CMS_1_Macro::ShowAddedMacro() {
    if (macroList_ != nullptr) {
        // The new macro is the library's last, so its row is appended and selected at the end.
        macroList_->AddTextRow(DisplayName(storage::NameOf(macros_.At(macros_.Size() - 1))), kAddedMacroRowHeight);
        macroList_->SelectItem(macroList_->RowCount() - 1, toolkit::NotifyMode::Raise);
        macroList_->ScrollToEnd();
    }
}

// The macro joins the library only once the library file keeps it; a file that cannot be read
// or kept is reported with the reason, and nothing changes.
void CMS_1_Macro::ImportMacro() {
    // The dialog starts in the folder of the last exchange file chosen, or in macroFilesStart_
    // before any choice.
    const std::optional<std::filesystem::path> file =
        ExchangeDialogs(*this, kMacroFiles, macroFilesStart_).ChooseImportFile(exchangeFolder_);
    if (!file) {
        return;
    }
    // On success a row is added only if the editor still exists and is open; failures go through
    // FailureShower.
    files_.Import(
        *file, macros_,
        [this, alive = std::weak_ptr<const int>(lifetime_)] {
            if (!alive.expired() && IsOpen()) {
                ShowAddedMacro();
            }
        },
        FailureShower(true));
}

void CMS_1_Macro::ExportMacro() {
    // Without a current macro there is nothing to export.
    if (currentMacro_ == nullptr) {
        return;
    }
    if (const auto file = ExchangeDialogs(*this, kMacroFiles, macroFilesStart_)
                              .ChooseExportFile(exchangeFolder_, ToUtf8(storage::NameOf(*currentMacro_)))) {
        files_.Export(*currentMacro_, *file, FailureShower(false));
    }
}

void CMS_1_Macro::DeleteMacro() {
    // The macro is deleted only when the warning returns 1 and a row is selected.
    if (ShowWarning(*this, "delete_macro_text") != 1 || macroList_ == nullptr) {
        return;
    }
    const int position = macroList_->SelectedIndex();
    if (position < 0) {
        return;
    }
    // The current macro pointer is cleared before its record is removed from the library.
    currentMacro_ = nullptr;
    // Library, file and list change in that order, keeping row i and macro i matched.
    macros_.RemoveAt(static_cast<std::size_t>(position));
    SaveLibrary();
    macroList_->RemoveRow(position);
    // The row that took the deleted one's place is selected, or the previous one when the last was
    // deleted: deleting position 2 of 3 selects 1. Deleting the only macro gives -1.
    const int next = static_cast<std::size_t>(position) < macros_.Size() ? position : position - 1;
    macroList_->SelectItem(next, toolkit::NotifyMode::Raise);
    // -1 means the library is now empty: LoadCurrentMacro(-1) clears the current macro, and no
    // action stays selected.
    if (next == -1) {
        LoadCurrentMacro(-1);
        work_.selectedAction = -1;
    }
}

// A name another macro has (in any letter case) is refused: the old name comes back and the
// user is told why. A name edit the user did not change renames nothing.
void CMS_1_Macro::RenameMacro() {
    if (currentMacro_ == nullptr || nameEdit_ == nullptr || !nameEdit_->UserChangedText()) {
        return;
    }
    const std::u16string typed = ToUtf16(nameEdit_->Text());
    const std::u16string old = storage::NameOf(*currentMacro_);
    // A name that differs only in letter case is not stored: "game" typed over "Game" changes
    // nothing.
    if (storage::SameNameIgnoringCase(typed, old)) {
        return;
    }
    if (storage::NameExists(macros_, typed)) {
        nameEdit_->SetText(ToUtf8(old));
        ShowWarning(*this, "warn_name_3_text");
        return;
    }
    // The new name is written into the record's fixed field; CommitWorkingCopy then saves the
    // library, together with any uncommitted actions.
    WriteTextField(currentMacro_->name, typed);
    CommitWorkingCopy();
    if (macroList_ != nullptr) {
        // The list row at the current index shows the new name in its display form.
        if (toolkit::ListRow* row = macroList_->Row(currentMacroIndex_)) {
            row->SetText(DisplayName(storage::NameOf(*currentMacro_)));
        }
    }
}

void CMS_1_Macro::MoveAction(int from, int to) {
    // Callers keep both indexes within the working copy; only the two swapped rows are redrawn,
    // and ShownDelay still gives the last position the fixed delay.
    std::swap(work_.events[static_cast<std::size_t>(from)], work_.events[static_cast<std::size_t>(to)]);
    ShowActionRow(from);
    ShowActionRow(to);
    actionList_->SelectItem(to, toolkit::NotifyMode::Raise);
    CommitWorkingCopy();
}

void CMS_1_Macro::DeleteAction() {
    const int selected = work_.selectedAction;
    if (!HasAction(selected)) {
        return;
    }
    // The events after the selected one move down one place, and the vacated last slot is cleared.
    std::copy(work_.events.begin() + selected + 1, work_.events.begin() + work_.count, work_.events.begin() + selected);
    work_.events[static_cast<std::size_t>(work_.count - 1)] = {};
    --work_.count;
    actionList_->RemoveRow(selected);
    if (work_.count == 0) {
        work_.selectedAction = -1;
    } else {
        // The row that is now last shows the fixed delay.
        ShowActionRow(work_.count - 1);
    }
    // The same position stays selected, or the new last action when the last one was deleted; with
    // no actions left this is -1.
    actionList_->SelectItem(selected < work_.count ? selected : work_.count - 1, toolkit::NotifyMode::Raise);
    CommitWorkingCopy();
}

void CMS_1_Macro::ClearActions() {
    if (currentMacro_ == nullptr) {
        return;
    }
    // The insertion state and selection are reset with the events, so no later step points past
    // the empty copy.
    work_.events = {};
    work_.count = 0;
    work_.inserting = false;
    work_.insertIndex = -1;
    work_.selectedAction = -1;
    CommitWorkingCopy();
    RebuildActionRows();
}

void CMS_1_Macro::InsertMouseClick(std::uint8_t code) {
    // A click takes two events, press and release, so both must fit within kMacroEventCapacity.
    if (currentMacro_ == nullptr || work_.count + 2 > static_cast<int>(kMacroEventCapacity)) {
        return;
    }
    // In default-delay mode the default edit's leading number is used as it stands; otherwise both
    // events get kLastEventDelay.
    const std::uint16_t delay =
        delayMode_ == 1 && defaultDelayEdit_ != nullptr
            ? static_cast<std::uint16_t>(LeadingDecimalValue(defaultDelayEdit_->Text()))
            : kLastEventDelay;
    // The click goes right after the selected action; with none selected (-1), it goes at the
    // start.
    work_.insertIndex = work_.selectedAction + 1;
    work_.inserting = true;
    InsertEvent({code, kActionPressed, delay});
    InsertEvent({code, kActionReleased, delay});
    RebuildActionRows();
    CommitWorkingCopy();
    // inserting stays set until after the rebuild, which uses it to select the inserted release
    // event.
    work_.inserting = false;
}

void CMS_1_Macro::ShowActionEditor(bool on) {
    if (actionEditTab_ == nullptr) {
        return;
    }
    // Tab 0 shows no editor, tab 1 the key editor and tab 2 the mouse editor.
    if (!on || !HasAction(work_.selectedAction)) {
        actionEditTab_->SelectItem(0);
        return;
    }
    const MacroEvent& event = work_.events[static_cast<std::size_t>(work_.selectedAction)];
    const bool mouse = IsMouseButtonCode(event.code);
    actionEditTab_->SelectItem(mouse ? 2 : 1);
    toolkit::Edit* delayEdit = mouse ? mouseDelayEdit_ : keyDelayEdit_;
    if (mouse && mouseActionCombo_ != nullptr) {
        mouseActionCombo_->SelectItem(MousePosition(event.code));
    } else if (!mouse && keyActionEdit_ != nullptr) {
        keyActionEdit_->SetText(KeyName(event.code));
    }
    if (delayEdit != nullptr) {
        const bool last = work_.selectedAction == work_.count - 1;
        delayEdit->SetText(std::to_string(ShownDelay(work_.selectedAction)));
        // The last action's delay always shows the fixed value, so its edit is disabled.
        delayEdit->SetEnabled(!last);
    }
}

void CMS_1_Macro::CloseActionEditor() {
    editMode_ = false;
    if (actionEditCheck_ != nullptr) {
        actionEditCheck_->SetChecked(false);
    }
    if (actionEditTab_ != nullptr) {
        actionEditTab_->SelectItem(0);
    }
}

// Every action but the last takes the delay; the mouse action's edit shows what was stored,
// the key action's keeps what was typed. A delay edit the user did not change stores nothing,
// so a pause recorded as 0 stays 0.
void CMS_1_Macro::TakeDelay(toolkit::Edit& edit) {
    if (!edit.UserChangedText()) {
        return;
    }
    const std::uint16_t delay = DelayOfTypedText(edit.Text());
    // The last action keeps its fixed delay: a delay typed for it is not stored, though the copy
    // is still committed.
    if (work_.selectedAction >= 0 && work_.selectedAction < work_.count - 1) {
        work_.events[static_cast<std::size_t>(work_.selectedAction)].delay = delay;
        ShowActionRow(work_.selectedAction);
        // Only the mouse edit is rewritten with the held value, e.g. a value above kMaxDelay shows
        // as kMaxDelay.
        if (&edit == mouseDelayEdit_) {
            edit.SetText(std::to_string(delay));
        }
    }
    CommitWorkingCopy();
}

void CMS_1_Macro::TakeDefaultDelay() {
    // Only a value below kMinDelay is corrected here; no upper limit is applied.
    if (LeadingDecimalValue(defaultDelayEdit_->Text()) < kMinDelay) {
        defaultDelayEdit_->SetText(std::to_string(kMinDelay));
    }
}

void CMS_1_Macro::ChooseMouseButton(int position) {
    // The working copy is committed even when the position or the selection is invalid and nothing
    // changed.
    if (position >= 0 && position < static_cast<int>(kMouseButtonOrder.size()) && HasAction(work_.selectedAction)) {
        work_.events[static_cast<std::size_t>(work_.selectedAction)].code = kMouseButtonOrder[static_cast<std::size_t>(position)];
        ShowActionRow(work_.selectedAction);
    }
    CommitWorkingCopy();
}

void CMS_1_Macro::ToggleRecording() {
    // Recording needs a macro: one is added first, and if the library is full the record button is
    // unchecked and nothing starts.
    if (currentMacro_ == nullptr && !AddMacro()) {
        if (recordButton_ != nullptr) {
            recordButton_->SetChecked(false);
        }
        return;
    }
    // The record button toggles: a running recording stops and is committed.
    if (recorder_.IsRecording()) {
        StopRecording();
        return;
    }
    // The working copy is prepared for recording before the recorder starts.
    macros::MacroRecorder::PrepareRecording(work_);
    StartRecording();
}

void CMS_1_Macro::StartRecording() {
    if (recordButton_ != nullptr) {
        recordButton_->SetText("stop_recording_text");
    }
    // The default delay is the edit's leading number, or kMinDelay without the edit; it is passed
    // on without clamping.
    const auto defaultDelay = defaultDelayEdit_ != nullptr ? LeadingDecimalValue(defaultDelayEdit_->Text()) : kMinDelay;
    recorder_.StartRecording(static_cast<std::uint16_t>(defaultDelay));
    hookCalls_.RecordingStarted();
}

void CMS_1_Macro::StopRecording() {
    // The recorder stops before the hook is told, and the recorded events are committed last.
    recorder_.StopRecording();
    if (recordButton_ != nullptr) {
        recordButton_->SetText("start_recording_text");
        recordButton_->SetChecked(false);
    }
    hookCalls_.RecordingStopped();
    CommitWorkingCopy();
}

void CMS_1_Macro::HandleHookEvent(const platform::Message& message) {
    using Outcome = macros::MacroRecorder::Outcome;
    // The recorder interprets the hook message's parameters, applies the delay mode and writes
    // into the working copy.
    const macros::MacroRecorder::Result result = recorder_.HandleHookEvent(
        message.wParam, message.lParam, static_cast<macros::DelayMode>(delayMode_), work_);
    switch (result.outcome) {
    case Outcome::Ignored:
        break;
    case Outcome::Recorded:
        RebuildActionRows();
        break;
    // A recording that filled the macro stops and shows the new rows; when an event was dropped
    // because the macro was full, the recording stops and the rows are not rebuilt.
    case Outcome::RecordedFull:
        StopRecording();
        RebuildActionRows();
        break;
    case Outcome::DroppedFull:
        StopRecording();
        break;
    case Outcome::KeyCaptured:
        ShowCapturedKey(result.capturedUsage);
        break;
    // A cancelled capture still shows the key, then tells the hook and takes the focus from the
    // key field.
    case Outcome::CaptureCancelled:
        ShowCapturedKey(result.capturedUsage);
        hookCalls_.KeyFieldCancelled();
        ClearFocus();
        break;
    }
}

void CMS_1_Macro::ShowCapturedKey(std::uint8_t usage) {
    if (keyActionEdit_ != nullptr) {
        keyActionEdit_->SetText(KeyName(usage));
    }
    // The selected action's row is redrawn because the capture writes into the working copy.
    if (HasAction(work_.selectedAction)) {
        ShowActionRow(work_.selectedAction);
    }
}

void CMS_1_Macro::LeaveKeyField() {
    // The hook is told before the captured key is kept and committed.
    hookCalls_.KeyFieldLeft();
    KeepCapturedKey();
}

// The key field's key becomes part of the macro once, when the capture ends.
void CMS_1_Macro::KeepCapturedKey() {
    // The working copy is committed only when ending the capture reports that a key was taken.
    if (recorder_.EndKeyCapture()) {
        CommitWorkingCopy();
    }
}

}  // namespace orvex::ui
