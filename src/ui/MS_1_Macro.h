#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "device/model/MacroRecord.h"
#include "macros/HookCalls.h"
#include "macros/HookFunctionTable.h"
#include "storage/MacroLibrary.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::ui {

// The macro editor ("MS/MS_1/ms_1_macropage.xml"): the macro library as the list
// "ms_1_macro_list" with add, delete and rename, and the selected macro's actions as rows of
// "ms_1_macro_action_list" (built from "keylistitem.xml") with move, delete, clear, mouse-click
// insertion and an edit panel for one action's key, mouse button and delay. The editor works
// on a working copy of the current macro; every change is written back to the library, and the
// library saved, while the macro stays within the mouse's 47 storage units; a larger change is
// dropped and the stored macro shown again. "btn_exit" closes it with 1.
class CMS_1_Macro final : public toolkit::WindowImplBase {
public:
    // A change is kept while the macro needs at most this many storage units.
    static constexpr int kMaxCommittedUnits = 47;
    static constexpr std::uint16_t kLastEventDelay = 10;
    static constexpr int kMinDelay = 10;
    static constexpr int kMaxDelay = 65535;
    static constexpr platform::TimerId kInsertScrollTimer = 6;
    static constexpr platform::TimerId kRecordScrollTimer = 28;

    // macros and store are the page's library and its file, which the editor changes directly;
    // the dialogs of macro files start in exchangeFolder.
    CMS_1_Macro(storage::MacroLibrary& macros, storage::MacroLibraryStore& store,
                const macros::HookFunctionTable& hookTable, const platform::KeyboardLayout& keyboardLayout,
                std::filesystem::path exchangeFolder);

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "MS_1_Macro"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "MS/MS_1/ms_1_macropage.xml"; }

    // The macro being edited, or null; the selected action, -1 none; the working copy.
    [[nodiscard]] const MacroRecord* CurrentMacro() const { return currentMacro_; }
    [[nodiscard]] int SelectedAction() const { return selectedAction_; }
    [[nodiscard]] int WorkCount() const { return workCount_; }
    [[nodiscard]] const MacroEvents& WorkEvents() const { return workEvents_; }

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
    void AddMacro();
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
    // The record button: recording is started and stopped here.
    void ToggleRecording();
    // The key field of the action edit panel took a key: the selected key action takes it.
    void CaptureActionKey(std::uintptr_t virtualKey);
    void OnActionListTimer(platform::TimerId id);

    // Shows the action of row in its row: key or button name, press or release, delay.
    void ShowActionRow(int row);
    [[nodiscard]] std::string KeyName(std::uint8_t code) const;
    [[nodiscard]] bool HasAction(int index) const { return index >= 0 && index < workCount_; }
    [[nodiscard]] std::uint16_t ShownDelay(int index) const;
    void SaveLibrary();

    storage::MacroLibrary& macros_;
    storage::MacroLibraryStore& store_;
    const platform::KeyboardLayout& keyboardLayout_;
    macros::HookCalls hookCalls_;
    // The key field of the action edit panel has the focus: hook events name its key.
    bool captureKey_ = false;
    std::filesystem::path exchangeFolder_;

    MacroRecord* currentMacro_ = nullptr;
    int currentMacroIndex_ = -1;
    MacroEvents workEvents_{};
    int workCount_ = 0;
    int selectedAction_ = -1;
    bool editMode_ = false;
    bool restoring_ = false;
    int delayMode_ = 1;
    int insertIndex_ = -1;
    int insertStart_ = -1;
    bool inserting_ = false;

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
};

// The delay an edit's text stands for: its leading digits, held within 10..65535.
std::uint16_t DelayOfTypedText(std::string_view text);

}  // namespace orvex::ui
