#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "device/transport/ApplyWorker.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/MouseAbsence.h"
#include "macros/HookFunctionTable.h"
#include "platform/Clock.h"
#include "platform/Jobs.h"
#include "platform/LoopTasks.h"
#include "platform/ProgramStarter.h"
#include "platform/ThreadQueue.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"
#include "toolkit/Notification.h"
#include "ui/MacroFiles.h"
#include "ui/MouseConnection.h"
#include "ui/ProfileFiles.h"
#include "ui/ProfileListControls.h"
#include "ui/StoreProblemNotice.h"
#include "ui/UnsentChangesLine.h"

namespace orvex {
class ApplyEngine;
}  // namespace orvex

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class MenuWindow;
class WindowImplBase;
}

namespace orvex::ui {

class ButtonAssignment;
class PageView;
class PostedApplyUi;
class SettingsControls;

// The mouse settings page of the main window: the controls of "MS/MS_1/ms_1.xml" (virtual
// window "MS_1_Page"), the stores in memory, the current and the applied profile, the apply
// worker, and the mouse's connection (MouseConnection). The main window owns it, attaches it to
// itself, runs Init and LoadPageData during its initialisation, routes the page's notifications
// here by type and hands the device messages and timers to its mouse connection.
class CMS_1_Page final : public toolkit::NotificationHandler {
public:
    static constexpr std::string_view kVirtualWindow = "MS_1_Page";

    CMS_1_Page();
    ~CMS_1_Page() override;
    CMS_1_Page(const CMS_1_Page&) = delete;
    CMS_1_Page& operator=(const CMS_1_Page&) = delete;

    // The window whose controls, handle and timers the page uses, the hook library's table that
    // the macro editor and the shortcut dialog will call, and the keyboard layout that names the
    // keys of shortcut labels; all outlive the page's use.
    void Attach(toolkit::WindowImplBase& window, const macros::HookFunctionTable& hookTable,
                const platform::KeyboardLayout& keyboardLayout);
    // Before LoadPageData: the desktop's programs (its mouse settings) start through programs
    // instead of the system's starter.
    void SetProgramStarter(std::unique_ptr<platform::ProgramStarter> programs) { programs_ = std::move(programs); }
    // Before Init: the disk work (store saves, exchange files) runs on jobs instead of the
    // page's own file worker thread.
    void SetFileJobs(std::unique_ptr<platform::Jobs> jobs) { fileJobs_ = std::move(jobs); }
    // Before LoadPageData: the stores write their files' bytes through write instead of straight
    // to the disk.
    void SetStoreWriter(storage::DescriptorWriter write) { storeWriter_ = std::move(write); }
    // Before LoadPageData: another program, holder (the name it gave, maybe empty), holds the data
    // folder's lock. The stores are read but never written, and the user is told so.
    void RefuseStoreWrites(std::string holder) { folderHolder_ = std::move(holder); }
    // Starts the apply worker, loads the driver libraries from libraryDirectory, opens the
    // Bluetooth channel over bluetooth and detects the mouse on each channel; while none can be
    // reached, search and bluetooth tell why.
    void Init(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth = {}, MouseSearch search = {});
    // The start-up load: the stores of dataDirectory, the profile list and the current
    // profile, then the first refresh. Edits an earlier run could not send are shown as waiting,
    // and sent at once when the mouse can be reached.
    void LoadPageData(const std::filesystem::path& dataDirectory);
    // Shows the channel sections and the current profile in every control.
    void RefreshPage();

    // A command of the button assignment menu: an item whose name begins with "ms_1".
    void OnAssignMenuCommand(std::string_view itemName);

    void HandleNotification(const toolkit::Notification& notification) override;
    // The table from notification type to handler, shared by every page.
    static const toolkit::NotificationMap<CMS_1_Page>& MessageMap();

    // The main window's device messages and timers, for the mouse's connection (created by
    // Init). False for a message or timer that is not the connection's.
    bool OnDeviceMessage(const platform::Message& message) { return mouse_->OnMessage(message); }
    bool OnDeviceTimer(platform::TimerId id) { return mouse_->OnTimer(id); }
    // The main window came into sight or went out of it.
    void OnWindowSightChanged() {
        if (mouse_) {
            mouse_->FollowWindowSight();
        }
    }
    // From now on, the Bluetooth mouse's interfaces arriving and going away reach the main window.
    void RegisterDeviceNotifications() { mouse_->RegisterDeviceNotifications(); }
    [[nodiscard]] ConnectionMode& Connection() { return mouse_->Connection(); }
    [[nodiscard]] std::int32_t AnyConnected() const { return mouse_->Connection().anyConnected; }
    // Why no mouse can be reached and what to do, as a language key (see MouseConnection).
    [[nodiscard]] std::string_view AbsenceTextKey() const { return mouse_->AbsenceTextKey(); }
    // The file worker, which writes the stores; after Attach the main window's own settings
    // file is written there too, so that its writes keep their order and the window never
    // waits for them.
    [[nodiscard]] FileWorker FileWork() const { return {*fileJobs_, *fileResults_}; }
    // The queue of the apply worker: the main window forwards each apply request (1541) as
    // thread message 1536.
    [[nodiscard]] platform::ThreadQueue& ApplyQueue() { return applyQueue_; }

    [[nodiscard]] const macros::HookFunctionTable* HookTable() const { return hookTable_; }
    // The clock that times the pauses the macro editor records; the event loop's until set.
    void SetRecordingClock(const platform::Clock& clock) { recordingClock_ = &clock; }
    // The key button whose assignment menu was opened last (0-based), and that menu.
    [[nodiscard]] std::size_t MenuButtonIndex() const;
    [[nodiscard]] const toolkit::MenuWindow* AssignMenu() const;
    [[nodiscard]] const storage::ProfileList& Profiles() const { return profiles_; }
    [[nodiscard]] const storage::MacroLibrary& Macros() const { return macros_; }
    // The profile the controls edit (the selected one of the list); null before LoadPageData.
    [[nodiscard]] ProfileRecord* CurrentProfile() { return session_.Lock().Current(); }
    // What the mouse was last sent, or what it is taken to hold after start-up: a copy taken
    // under the session's lock, since the apply worker replaces it.
    [[nodiscard]] ProfileRecord AppliedProfile() { return session_.Lock().Applied(); }
    // Set until the first apply, which sends every section.
    [[nodiscard]] bool FullApplyPending() { return session_.Lock().FullApplyPending(); }

private:
    void OnClick(const toolkit::Notification& notification);
    void OnSelectChanged(const toolkit::Notification& notification);
    void OnItemSelect(const toolkit::Notification& notification);
    void OnCheckClick(const toolkit::Notification& notification);
    void OnKillFocus(const toolkit::Notification& notification);
    void OnTimer(const toolkit::Notification& notification);
    void OnValueChanged(const toolkit::Notification& notification);
    void OnMouseHover(const toolkit::Notification& notification);
    void OnTextChanged(const toolkit::Notification& notification);

    // What the page's buttons open beyond the settings: the profile list's commands, the button
    // assignment menu of key button 1..12 (index 0..11) and the macro editor; and a row of the
    // profile list picked by the user.
    void RunProfileCommand(ProfileCommand command);
    void OpenAssignMenu(std::size_t keyButton);
    void OpenMacroEditor();
    void RelinkMacroButtons();
    void SelectProfile(int row);

    // Run on the file worker; each save's outcome goes to the store notice.
    void SaveProfileStore();
    void ReportMacroSave(storage::SaveOutcome saved, const std::string& error);
    // A store loaded in a state that refuses every save counts as one whose save failed.
    void ReportRefusedStore(StoreProblemNotice::Store store, const storage::StoreLoadReport& report);

    [[nodiscard]] PageView View() const;

    toolkit::WindowImplBase* window_ = nullptr;
    const macros::HookFunctionTable* hookTable_ = nullptr;
    const platform::KeyboardLayout* keyboardLayout_ = nullptr;
    const platform::Clock* recordingClock_ = nullptr;
    std::unique_ptr<platform::ProgramStarter> programs_ = std::make_unique<platform::SystemProgramStarter>();
    platform::ThreadQueue applyQueue_;
    // Every write of the stores and of the exchange files, in posting order; their outcomes come
    // back to the user-interface thread through fileResults_ (created by Attach).
    std::unique_ptr<platform::Jobs> fileJobs_ = std::make_unique<platform::JobThread>();
    std::unique_ptr<platform::LoopTasks> fileResults_;

    // Where the stores live; the macro files' dialogs start there, until the user chose a file
    // in one of the exchange files' dialogs, which then start in its folder.
    std::filesystem::path dataDirectory_;
    ExchangeFolder exchangeFolder_;
    storage::DescriptorWriter storeWriter_ = storage::WriteAll;
    std::optional<std::string> folderHolder_;
    std::unique_ptr<storage::ProfileStore> profileStore_;
    std::unique_ptr<storage::MacroLibraryStore> macroStore_;
    storage::ProfileList profiles_;
    storage::MacroLibrary macros_;
    // The current profile and the applied copy, shared with the apply worker; the store is saved
    // on the file worker: after each edit, each apply, each change of the list, and when the
    // mouse changed something itself. Each of these changes is followed by the line that says
    // whether changes are not yet on the mouse.
    ProfileSession session_{[this] { SaveProfileStore(); },
                            [this] { fileJobs_->Post([this] { session_.SaveStore(); }); },
                            [this] {
                                if (unsentLine_ != nullptr) {
                                    unsentLine_->Follow();
                                }
                            }};

    // Created by Attach.
    std::unique_ptr<UnsentChangesLine> unsentLine_;
    std::unique_ptr<SettingsControls> controls_;
    std::unique_ptr<ButtonAssignment> assignment_;
    // Created by Init. The worker is stopped before the sender it calls goes.
    std::unique_ptr<MouseConnection> mouse_;
    std::unique_ptr<PostedApplyUi> applyUi_;
    std::unique_ptr<ApplyEngine> engine_;
    std::unique_ptr<ApplyWorker> worker_;
    // Created by LoadPageData, with the stores.
    std::unique_ptr<StoreProblemNotice> storeNotice_;
    std::unique_ptr<MacroFiles> macroFiles_;
    std::unique_ptr<ProfileFiles> profileFiles_;
    std::unique_ptr<ProfileListControls> profileList_;
};

}  // namespace orvex::ui
