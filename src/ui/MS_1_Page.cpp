/*
 * Runs the mouse settings page: Attach wires the page to its window and builds the settings
 * controls and the button assignment, Init opens the mouse connection with its apply worker and
 * apply engine, and LoadPageData loads the profile store and macro library and builds the profile
 * and macro file helpers. Each step uses what the one before made (window_, mouse_, controls_), so
 * they must run in that order. The handlers route each toolkit notification to the settings
 * controls, the profile list, the assignment menu or the modal macro editor. Profiles and the
 * current profile are shared with those helpers through session_, whose lock is held for every
 * change to them here.
 */
#include "ui/MS_1_Page.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "device/model/ApplyEngine.h"
#include "device/model/TextField.h"
#include "device/transport/ApplyWorker.h"
#include "platform/Trace.h"
#include "toolkit/Controls.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "storage/MacroButtons.h"
#include "ui/ButtonAssignment.h"
#include "ui/MS_1_Macro.h"
#include "ui/MsgWnd.h"
#include "ui/PageView.h"
#include "ui/PageControlNames.h"
#include "ui/PostedApplyUi.h"
#include "ui/SettingsControls.h"

namespace orvex::ui {
namespace {

// A damaged store keeps what it could; a missing one starts afresh, which needs no trace.
void TraceLoad(std::string_view store, const storage::StoreLoadReport& report) {
    if (report.condition == storage::StoreCondition::Repaired || report.condition == storage::StoreCondition::Unusable) {
        platform::Trace(std::string(store) + " damaged: kept " + std::to_string(report.recordsKept) + " records");
    }
    // The error text is traced whatever the condition, so a repaired store with an error gives two
    // lines.
    if (!report.error.empty()) {
        platform::Trace(std::string(store) + ": " + report.error);
    }
}

}  // namespace

CMS_1_Page::CMS_1_Page() = default;

// An apply in progress finishes first; the libraries go after the worker that calls into them.
// Then the file worker writes what is still to be written (the last apply's save included), so
// nothing the user did is lost.
CMS_1_Page::~CMS_1_Page() {
    // worker_ is null when Init never ran, and there is then nothing to stop.
    if (worker_) {
        worker_->Stop();
    }
    // Reset in the body, so the file worker ends after the apply worker has stopped, whatever
    // order the members are declared in.
    fileJobs_.reset();
}

void CMS_1_Page::Attach(toolkit::WindowImplBase& window, const macros::HookFunctionTable& hookTable,
                        const platform::KeyboardLayout& keyboardLayout) {
    window_ = &window;
    // File work outcomes are handed back through tasks on the window's own loop.
    fileResults_ = std::make_unique<platform::LoopTasks>(window.GetToolkit().GetLoop());
    hookTable_ = &hookTable;
    keyboardLayout_ = &keyboardLayout;
    unsentLine_ = std::make_unique<UnsentChangesLine>(window, session_);
    // A change made through a control refreshes the whole page.
    controls_ = std::make_unique<SettingsControls>(window, session_, View(), [this] { RefreshPage(); });
    // A new button assignment asks for an apply through the controls, the same path their own
    // changes take.
    assignment_ = std::make_unique<ButtonAssignment>(window, session_, macros_, hookTable, keyboardLayout,
                                                     [this] { controls_->RequestApply(); });
}

// The worker runs before the driver libraries are loaded; it is handed no apply before Init has
// made the engine.
void CMS_1_Page::Init(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth, MouseSearch search) {
    // Built first: the apply worker below needs its connection.
    mouse_ = std::make_unique<MouseConnection>(*window_, session_, *keyboardLayout_);
    // The callback reads engine_ only when an apply runs; engine_ is still null here and is made
    // below.
    worker_ = std::make_unique<ApplyWorker>(applyQueue_, mouse_->Connection(), [this] { engine_->ApplyChanges(); });
    worker_->Start();
    mouse_->OpenChannels(libraryDirectory, std::move(bluetooth), std::move(search));
    applyUi_ = std::make_unique<PostedApplyUi>(*window_);
    // The sleep test reads deviceAsleep at each call, so it follows the mouse as it changes.
    engine_ = std::make_unique<ApplyEngine>(session_, mouse_->Sender(), *applyUi_,
                                            [this] { return mouse_->Connection().deviceAsleep == 1; });
    // Detection comes last, once the engine and the apply UI exist to act on a found mouse.
    mouse_->DetectDevices();
}

void CMS_1_Page::LoadPageData(const std::filesystem::path& dataDirectory) {
    // Kept for the macro editor, which opens its macro file dialogs here when no folder was used
    // before.
    dataDirectory_ = dataDirectory;
    profileStore_ = std::make_unique<storage::ProfileStore>(dataDirectory, storeWriter_);
    macroStore_ = std::make_unique<storage::MacroLibraryStore>(dataDirectory, storeWriter_);
    storeNotice_ = std::make_unique<StoreProblemNotice>(*window_, storage::StoreFolder(dataDirectory));
    // When another holder has the data folder, both stores refuse to write before anything is
    // loaded, so the load cannot save over that holder's files.
    if (folderHolder_) {
        profileStore_->RefuseWrites();
        macroStore_->RefuseWrites();
        storeNotice_->ReportFolderBusy(*folderHolder_);
    }
    const std::string& addProfileText = window_->GetToolkit().GetResources().Text("add_profile_text");
    // Loaded aside: the load may save, and the lock is never held while the disk works.
    storage::ProfileList loaded;
    const storage::StoreLoadReport profileReport = profileStore_->LoadProfileStore(loaded, ToUtf16(addProfileText));
    const storage::StoreLoadReport macroReport = macroStore_->LoadMacroLibrary(macros_);
    // Stays 0 when the library did not load whole, which also skips the trace and notice below.
    std::size_t resetButtons = 0;
    {
        // The lock covers only the handover and the reset; the traces and notices below run
        // without it.
        ProfileSession::Access access = session_.Lock();
        profiles_ = std::move(loaded);
        access.SelectCurrent(profiles_.Current());
        // The loaded current profile counts as what the mouse has, and a full apply is marked
        // pending so the next apply sends every setting.
        access.TakeCurrentAsApplied();
        access.SetFullApplyPending(true);
        // Carries a mark, saved beside the store, of edits an earlier run never sent to the mouse.
        access.SetUnsentFromEarlierRun(profileStore_->MarkedUnsent());
        // After the applied copy is taken: the mouse still plays the macros of the buttons reset,
        // so the reset counts as a change not yet on the mouse. A damaged library is left out:
        // the buttons may hold the only copies of macros it lost.
        if (storage::LoadedWhole(macroReport)) {
            resetButtons = storage::ResetButtonsOfMissingMacros(profiles_, macros_);
        }
    }
    TraceLoad("profile store", profileReport);
    TraceLoad("macro library", macroReport);
    // The reset changed profiles, so the profile store is asked to save them and the user is told
    // how many buttons were reset.
    if (resetButtons > 0) {
        platform::Trace("macro buttons reset, their macros missing from the library: " + std::to_string(resetButtons));
        session_.RequestSaveStore();
        storeNotice_->ReportResetMacroButtons(resetButtons);
    }
    // A store that refuses saves is reported at once as a kept store with the load's error, before
    // any save is tried.
    ReportRefusedStore(StoreProblemNotice::Store::Profiles, profileReport);
    ReportRefusedStore(StoreProblemNotice::Store::Macros, macroReport);
    // Profiles mended on load are reported together with the copy of the store as it was before.
    if (profileReport.recordsCorrected > 0) {
        storeNotice_->ReportMendedProfiles(profileReport.originalCopy);
    }
    const toolkit::ResourceManager& texts = window_->GetToolkit().GetResources();
    // Every macro library save the file helper makes comes back through ReportMacroSave.
    macroFiles_ = std::make_unique<MacroFiles>(
        *macroStore_, FileWork(),
        [this](storage::SaveOutcome saved, const std::string& error) { ReportMacroSave(saved, error); }, texts);
    // Built in this order: the profile files use the macro files, and the profile list uses the
    // profile files.
    profileFiles_ = std::make_unique<ProfileFiles>(session_, profiles_, macros_, *profileStore_, *macroFiles_, texts);
    profileList_ = std::make_unique<ProfileListControls>(*window_, session_, profiles_, *profileFiles_, exchangeFolder_,
                                                         *programs_, [this] { RefreshPage(); },
                                                         [this] { controls_->RequestApply(); });
    profileList_->ListProfiles();
    mouse_->SetBluetoothPresence(mouse_->Connection().bleConnected != 0);
    RefreshPage();
    unsentLine_->Follow();
    // Last, once the page shows the loaded profile.
    mouse_->SendWhatTheMouseLacks();
}

// The profiles are copied under the session lock and written without it. The mark beside the
// store follows whether changes are not on the mouse as it was before the copy: a change made after that asks for
// a save of its own, which sets the mark again.
void CMS_1_Page::SaveProfileStore() {
    if (profileStore_ == nullptr) {
        return;
    }
    const bool unsent = session_.ChangesNotOnMouse();
    std::string error;
    const storage::SaveOutcome saved =
        profileStore_->SaveProfileStore(profiles_, error, std::bind_front(&ProfileSession::RunLocked, &session_));
    if (!saved) {
        platform::Trace("profile store not saved: " + error);
    } else if (std::string markError; !profileStore_->MarkUnsent(unsent, markError)) {
        platform::Trace("the mark of unsent edits not kept: " + markError);
    }
    // Every outcome goes to the notice, successes included.
    storeNotice_->ReportSave(StoreProblemNotice::Store::Profiles, saved, error);
}

void CMS_1_Page::ReportMacroSave(storage::SaveOutcome saved, const std::string& error) {
    // Only failures are traced; the notice sees every outcome.
    if (!saved) {
        platform::Trace("macro library not saved: " + error);
    }
    storeNotice_->ReportSave(StoreProblemNotice::Store::Macros, saved, error);
}

void CMS_1_Page::ReportRefusedStore(StoreProblemNotice::Store store, const storage::StoreLoadReport& report) {
    // Only loads that end with saves refused are reported here.
    if (storage::SavesRefused(report)) {
        storeNotice_->ReportSave(store, storage::SaveOutcome(storage::SaveFailure::StoreKept), report.error);
    }
}

// A new view over the window and keyboard layout on each call.
PageView CMS_1_Page::View() const { return PageView(*window_, *keyboardLayout_); }

void CMS_1_Page::RefreshPage() {
    // Before Attach there is no window to show anything in.
    if (window_ == nullptr) {
        return;
    }
    const PageView view = View();
    const ProfileRecord* current = CurrentProfile();
    // The channel sections are shown even with no current profile; the profile itself only when
    // there is one.
    view.ShowChannelSections(mouse_->Connection(), current);
    if (current != nullptr) {
        view.ShowProfile(*current);
    }
}

void CMS_1_Page::OnAssignMenuCommand(std::string_view itemName) {
    if (assignment_ != nullptr) {
        assignment_->OnMenuCommand(itemName);
    }
}

// 0, and below null, before Attach has made the assignment.
std::size_t CMS_1_Page::MenuButtonIndex() const { return assignment_ != nullptr ? assignment_->MenuButtonIndex() : 0; }

const toolkit::MenuWindow* CMS_1_Page::AssignMenu() const { return assignment_ != nullptr ? assignment_->Menu() : nullptr; }

const toolkit::NotificationMap<CMS_1_Page>& CMS_1_Page::MessageMap() {
    namespace notify = toolkit::notify;
    // Built once; "return" ends an edit just as losing the focus does, and mouse enter and leave
    // both go to the empty hover handler.
    static const toolkit::NotificationMap<CMS_1_Page> kMap{
        {notify::kClick, &CMS_1_Page::OnClick},
        {notify::kSelectChanged, &CMS_1_Page::OnSelectChanged},
        {notify::kItemSelect, &CMS_1_Page::OnItemSelect},
        {notify::kCheckClick, &CMS_1_Page::OnCheckClick},
        {notify::kKillFocus, &CMS_1_Page::OnKillFocus},
        {notify::kReturn, &CMS_1_Page::OnKillFocus},
        {notify::kTimer, &CMS_1_Page::OnTimer},
        {notify::kValueChanged, &CMS_1_Page::OnValueChanged},
        {notify::kMouseEnter, &CMS_1_Page::OnMouseHover},
        {notify::kMouseLeave, &CMS_1_Page::OnMouseHover},
        {notify::kTextChanged, &CMS_1_Page::OnTextChanged},
    };
    return kMap;
}

void CMS_1_Page::HandleNotification(const toolkit::Notification& notification) {
    MessageMap().Dispatch(*this, notification);
}

// The sender is compared in this order; the first match acts. Key buttons 13 to 18 have no
// click action.
void CMS_1_Page::OnClick(const toolkit::Notification& notification) {
    // Clicks before Attach are ignored.
    if (notification.sender == nullptr || controls_ == nullptr) {
        return;
    }
    // Two buttons restore the defaults, so both names map to the same command.
    static const std::array<std::pair<std::string_view, ProfileCommand>, 8> kProfileButtons{{
        {"ms_1_profile_add_btn", ProfileCommand::Add},
        {"ms_1_profile_delete_btn", ProfileCommand::Delete},
        {"ms_1_profile_rename_btn", ProfileCommand::Rename},
        {"ms_1_profile_import_btn", ProfileCommand::Import},
        {"ms_1_profile_export_btn", ProfileCommand::Export},
        {"ms_1_btn_mouse_attribute", ProfileCommand::SystemMouseSettings},
        {"ms_1_profile_reset_btn", ProfileCommand::RestoreDefaults},
        {"ms_1_btn_reset", ProfileCommand::RestoreDefaults},
    }};
    toolkit::Control& sender = *notification.sender;
    const std::string& name = sender.Name();
    const auto profileButton = std::find_if(kProfileButtons.begin(), kProfileButtons.end(),
                                            [&name](const auto& entry) { return entry.first == name; });
    if (profileButton != kProfileButtons.end()) {
        RunProfileCommand(profileButton->second);
    } else if (controls_->OnClick(sender)) {
        return;
    } else if (name == "ms_1_btn_macro") {
        OpenMacroEditor();
    } else if (const auto keyButton = kAssignableKeyButtons.IndexOf(name)) {
        OpenAssignMenu(*keyButton);
    }
}

void CMS_1_Page::OnSelectChanged(const toolkit::Notification& notification) {
    if (notification.sender != nullptr && controls_ != nullptr) {
        controls_->OnSelectChanged(*notification.sender);
    }
}

void CMS_1_Page::OnItemSelect(const toolkit::Notification& notification) {
    // For an item select, wParam holds the chosen row.
    const auto index = static_cast<int>(notification.wParam);
    // Every combo goes to the settings controls; of other senders only the profile list acts.
    if (const auto* combo = dynamic_cast<const toolkit::Combo*>(notification.sender); combo != nullptr && controls_ != nullptr) {
        controls_->OnItemSelect(*combo, index);
    } else if (notification.sender != nullptr && notification.sender->Name() == "ms_1_list_profile") {
        SelectProfile(index);
    }
}

void CMS_1_Page::OnCheckClick(const toolkit::Notification& notification) {
    if (const auto* check = dynamic_cast<const toolkit::CheckBox*>(notification.sender); check != nullptr && controls_ != nullptr) {
        controls_->OnCheckClick(*check);
    }
}

// "killfocus" and "return".
void CMS_1_Page::OnKillFocus(const toolkit::Notification& notification) {
    if (auto* edit = dynamic_cast<toolkit::Edit*>(notification.sender); edit != nullptr && controls_ != nullptr) {
        controls_->OnEditLeft(*edit);
    }
}

void CMS_1_Page::OnValueChanged(const toolkit::Notification& notification) {
    if (const auto* slider = dynamic_cast<const toolkit::Slider*>(notification.sender); slider != nullptr && controls_ != nullptr) {
        controls_->OnValueChanged(*slider);
    }
}

void CMS_1_Page::OnTextChanged(const toolkit::Notification& notification) {
    if (auto* edit = dynamic_cast<toolkit::Edit*>(notification.sender); edit != nullptr && controls_ != nullptr) {
        controls_->OnTextChanged(*edit);
    }
}

void CMS_1_Page::RunProfileCommand(ProfileCommand command) {
    if (profileList_ != nullptr) {
        profileList_->Run(command);
    }
}

void CMS_1_Page::SelectProfile(int row) {
    if (profileList_ != nullptr) {
        profileList_->OnRowSelected(row);
    }
}

// Reached only from a click, after Attach has made the assignment together with the controls.
void CMS_1_Page::OpenAssignMenu(std::size_t keyButton) { assignment_->OpenMenu(keyButton); }

void CMS_1_Page::OpenMacroEditor() {
    // No macro file helper exists before LoadPageData, and the editor cannot open then.
    if (macroFiles_ == nullptr) {
        return;
    }
    // Pauses are timed with recordingClock_ when one is set, else with the window loop's clock.
    CMS_1_Macro editor(macros_, *macroFiles_, *hookTable_, *keyboardLayout_, exchangeFolder_, dataDirectory_,
                       recordingClock_ != nullptr ? *recordingClock_ : window_->GetToolkit().GetLoop().GetClock());
    // Returns once the editor has closed.
    ShowModalDialog(*window_, editor);
    // The editor may have renamed, deleted or added macros, so every profile's buttons are matched
    // to the library again.
    RelinkMacroButtons();
}

// Every profile's macro buttons follow the edited library by name. Changed profiles are saved;
// a changed current profile is shown and applied.
void CMS_1_Page::RelinkMacroButtons() {
    bool touched = false;
    bool currentTouched = false;
    {
        const ProfileSession::Access access = session_.Lock();
        // Every profile is checked, not only the current one, all under one hold of the lock.
        for (std::size_t index = 0; index < profiles_.Size(); ++index) {
            ProfileRecord& profile = profiles_.At(index);
            if (storage::RelinkMacroButtons(profile, macros_)) {
                touched = true;
                // The current profile is found by address, comparing each profile with the
                // session's current one.
                currentTouched = currentTouched || &profile == access.Current();
            }
        }
    }
    if (currentTouched) {
        const PageView view = View();
        // currentTouched means a current profile exists, so CurrentProfile is not null here; each
        // of the kMouseButtonCount labels is redrawn.
        for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
            view.ShowButtonLabel(*CurrentProfile(), entry);
        }
        controls_->RequestApply();
    }
    if (touched) {
        // Asked for after the lock is released, and once however many profiles changed.
        session_.RequestSaveStore();
    }
}

// The page runs no control timers and has no hover behaviour.
void CMS_1_Page::OnTimer(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnMouseHover(const toolkit::Notification& /*notification*/) {}

}  // namespace orvex::ui
