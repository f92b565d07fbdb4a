#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device/model/MacroRecord.h"
#include "macros/HookCalls.h"
#include "macros/HookFunctionTable.h"
#include "macros/MacroRecorder.h"
#include "storage/MacroLibrary.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"
#include "ui/ExchangeDialogs.h"
#include "ui/FileWorker.h"
#include "ui/MacroFiles.h"

namespace orvex::platform {
class Clock;
class KeyboardLayout;
}

namespace orvex::ui {

// The macro editor ("MS/MS_1/ms_1_macropage.xml"): the macro library as the list
// "ms_1_macro_list" with add, delete and rename, and the selected macro's actions as rows of
// "ms_1_macro_action_list" (built from "keylistitem.xml") with move, delete, clear, mouse-click
// insertion and an edit panel for one action's key, mouse button and delay. The editor works
// on a working copy of the current macro; every change is written back to the library, and the
// library saved (by the file worker), while the macro stays within the mouse's 47 storage units; a larger change is
// dropped and the stored macro shown again. The key an action's key field takes is such a change
// once the field loses the focus; Escape there gives the old key back, and nothing is written.
// "btn_exit" closes it with 1.
class CMS_1_Macro final : public toolkit::WindowImplBase {
public:
    // A change is kept while the macro needs at most this many storage units.
    static constexpr int kMaxCommittedUnits = 47;
    static constexpr std::uint16_t kLastEventDelay = 10;
    static constexpr int kMinDelay = 10;
    static constexpr int kMaxDelay = 65535;
    static constexpr platform::TimerId kInsertScrollTimer = 6;
    static constexpr platform::TimerId kRecordScrollTimer = 28;

    // macros is the page's library, which the editor changes directly, and files its disk work
    // (saves, macro files), which both outlive the editor; the dialogs of macro files start in
    // the folder exchangeFolder (the window's session) last used, else in macroFilesStart; clock
    // times the recorded pauses.
    CMS_1_Macro(storage::MacroLibrary& macros, const MacroFiles& files, const macros::HookFunctionTable& hookTable,
                const platform::KeyboardLayout& keyboardLayout, ExchangeFolder& exchangeFolder,
                std::filesystem::path macroFilesStart, const platform::Clock& clock);

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "MS_1_Macro"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "MS/MS_1/ms_1_macropage.xml"; }

    // The macro being edited, or null; the selected action, -1 none; the working copy.
    [[nodiscard]] const MacroRecord* CurrentMacro() const { return currentMacro_; }
    [[nodiscard]] int SelectedAction() const { return work_.selectedAction; }
    [[nodiscard]] int WorkCount() const { return work_.count; }
    [[nodiscard]] const MacroEvents& WorkEvents() const { return work_.events; }
    [[nodiscard]] bool IsRecording() const { return recorder_.IsRecording(); }

    // Shows macro position (of the list) as the current macro; nothing for a position that is no macro.
    void LoadCurrentMacro(int position);
    // Writes the working copy back to the current macro and saves the library, or, when the
    // macro would no longer fit the mouse, drops the change and shows the stored macro again.
    void CommitWorkingCopy();
    // Shows the working copy's actions as rows and selects one.
    void RebuildActionRows();
    // Inserts event at the insertion point (or at the end), selecting it.
    void InsertEvent(const MacroEvent& event);

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;
    void OnClick(const toolkit::Notification& notification) override;
    void HandleCustomMessage(const platform::Message& message, bool& handled) override;

private:
    // Appends a new macro and shows it; false when the library is full.
    bool AddMacro();
    // A macro file joins the library under a free name and becomes the current macro.
    void ImportMacro();
    // The current macro is written to a macro file.
    void ExportMacro();
    // Lists the macro at the end of the library and makes it current.
    void ShowAddedMacro();
    void DeleteMacro();
    void RenameMacro();
    void MoveAction(int from, int to);
    void DeleteAction();
    void ClearActions();
    void InsertMouseClick(std::uint8_t code);
    void ShowActionEditor(bool on);
    void CloseActionEditor();
    void TakeDelay(toolkit::Edit& edit);
    void TakeDefaultDelay();
    void ChooseMouseButton(int position);
    // The record button: starts a recording (adding a macro when none is current), or stops it.
    void ToggleRecording();
    void StartRecording();
    // Also when the macro is full, and when the editor closes during a recording.
    void StopRecording();
    // Message 1034 of the hook: recorded, or the key of the key field; Escape there ends the
    // capture and takes the focus off the field.
    void HandleHookEvent(const platform::Message& message);
    // The key field of the action edit panel took a key (usage), or gave the old one back: it
    // shows the key, and the selected key action, which the recorder already changed, shows it.
    void ShowCapturedKey(std::uint8_t usage);
    // The key field lost the focus: the hook is removed and the key taken kept.
    void LeaveKeyField();
    // Ends the key field's capture; a key it took is committed (and saved) then, once.
    void KeepCapturedKey();
    void OnActionListTimer(platform::TimerId id);

    // Shows the action of row in its row: key or button name, press or release, delay.
    void ShowActionRow(int row);
    [[nodiscard]] std::string KeyName(std::uint8_t code) const;
    [[nodiscard]] bool HasAction(int index) const { return index >= 0 && index < work_.count; }
    [[nodiscard]] std::uint16_t ShownDelay(int index) const;
    void SaveLibrary();
    // Shows why the file work of an import or export failed, when that comes back: over the
    // editor while it is open, else over its owner.
    [[nodiscard]] FileWorkFailed FailureShower(bool import);

    storage::MacroLibrary& macros_;
    const MacroFiles& files_;
    const platform::KeyboardLayout& keyboardLayout_;
    macros::HookCalls hookCalls_;
    ExchangeFolder& exchangeFolder_;
    std::filesystem::path macroFilesStart_;
    // Expires with the editor: the outcome of file work tells whether the editor is still there.
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);

    MacroRecord* currentMacro_ = nullptr;
    int currentMacroIndex_ = -1;
    macros::MacroWorkingCopy work_;
    bool editMode_ = false;
    bool restoring_ = false;
    int delayMode_ = 1;
    macros::MacroRecorder recorder_;

    toolkit::List* macroList_ = nullptr;
    toolkit::Edit* nameEdit_ = nullptr;
    toolkit::List* actionList_ = nullptr;
    toolkit::Edit* defaultDelayEdit_ = nullptr;
    toolkit::CheckBox* actionEditCheck_ = nullptr;
    toolkit::TabLayout* actionEditTab_ = nullptr;
    toolkit::Edit* keyActionEdit_ = nullptr;
    toolkit::Edit* keyDelayEdit_ = nullptr;
    toolkit::Combo* mouseActionCombo_ = nullptr;
    toolkit::Edit* mouseDelayEdit_ = nullptr;
    toolkit::Control* nameTab_ = nullptr;
    toolkit::Control* mouseEventTab_ = nullptr;
    toolkit::CheckBox* recordButton_ = nullptr;
};

// The delay an edit's text stands for: its leading digits, held within 10..65535.
std::uint16_t DelayOfTypedText(std::string_view text);

}  // namespace orvex::ui
