#include "ui/ProfileListControls.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "device/model/TextField.h"
#include "platform/MouseSettings.h"
#include "platform/ProgramStarter.h"
#include "storage/RecordNames.h"
#include "toolkit/Containers.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DisplayName.h"
#include "ui/ExchangeDialogs.h"
#include "ui/MS_1_ProfileName.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {
namespace {

constexpr int kProfileRowHeight = 22;

// Asks for a name under titleKey, starting with name; nothing when the user cancelled.
std::optional<std::u16string> AskForName(toolkit::WindowImplBase& owner, std::string titleKey,
                                         const storage::ProfileList& profiles, std::u16string name = {}) {
    CMS_1_ProfileName dialog(std::move(titleKey), profiles, std::move(name));
    if (ShowModalDialog(owner, dialog) != 1) {
        return std::nullopt;
    }
    return dialog.Name();
}

}  // namespace

ProfileListControls::ProfileListControls(toolkit::WindowImplBase& window, ProfileSession& session,
                                         storage::ProfileList& profiles, const ProfileFiles& files,
                                         ExchangeFolder& exchangeFolder, platform::ProgramStarter& programs,
                                         std::function<void()> refreshPage, std::function<void()> requestApply)
    : window_(window),
      session_(session),
      profiles_(profiles),
      files_(files),
      exchangeFolder_(exchangeFolder),
      programs_(programs),
      refreshPage_(std::move(refreshPage)),
      requestApply_(std::move(requestApply)) {}

toolkit::List* ProfileListControls::List() const { return window_.FindControl<toolkit::List>("ms_1_list_profile"); }

void ProfileListControls::ListProfiles() {
    toolkit::List* list = List();
    if (list == nullptr) {
        return;
    }
    for (std::size_t index = 0; index < profiles_.Size(); ++index) {
        list->AddTextRow(DisplayName(storage::NameOf(profiles_.At(index))), kProfileRowHeight);
    }
    const auto current = static_cast<int>(profiles_.CurrentIndex());
    listSelectGuard_ = current < list->RowCount() && current != list->SelectedIndex();  // it raises one
    list->SelectItem(current, toolkit::NotifyMode::Raise);
}

void ProfileListControls::Run(ProfileCommand command) {
    switch (command) {
    case ProfileCommand::Add:
        AddProfile();
        break;
    case ProfileCommand::Delete:
        DeleteProfile();
        break;
    case ProfileCommand::Rename:
        RenameProfile();
        break;
    case ProfileCommand::Import:
        ImportProfile();
        break;
    case ProfileCommand::Export:
        ExportProfile();
        break;
    case ProfileCommand::RestoreDefaults:
        RestoreDefaults();
        break;
    case ProfileCommand::SystemMouseSettings:
        OpenSystemMouseSettings();
        break;
    }
}

void ProfileListControls::OnRowSelected(int row) {
    if (listSelectGuard_) {
        listSelectGuard_ = false;
        return;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= profiles_.Size()) {
        return;
    }
    {
        ProfileSession::Access access = session_.Lock();
        profiles_.Select(static_cast<std::size_t>(row));
        access.SelectCurrent(profiles_.Current());
    }
    session_.RequestSaveStore();
    ApplyWhole();
}

void ProfileListControls::ApplyWhole() {
    refreshPage_();
    session_.Lock().SetFullApplyPending(true);
    requestApply_();
}

void ProfileListControls::AppendRowAndSwitch(std::size_t index) {
    toolkit::List* list = List();
    if (list == nullptr) {
        return;
    }
    list->AddTextRow(DisplayName(storage::NameOf(profiles_.At(index))), kProfileRowHeight);
    list->SelectItem(static_cast<int>(index), toolkit::NotifyMode::Raise);
}

// The new profile is saved with the apply that the switch requests, and at once as well, so
// that it is kept when no mouse is connected to apply to. The list stops growing where the store
// would no longer be read back: asked before the name dialog, and again under the lock that
// appends, since an import may take the last place while the dialog is open.
void ProfileListControls::AddProfile() {
    if (profiles_.Size() >= storage::kMaxStoredProfiles) {
        ShowWarning(window_, "profile_limit_text");
        return;
    }
    const std::optional<std::u16string> name = AskForName(window_, "profile_name_1_text", profiles_);
    if (!name) {
        return;
    }
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    WriteTextField(profile->name, *name);
    bool added = false;
    {
        const ProfileSession::Access access = session_.Lock();
        if (profiles_.Size() < storage::kMaxStoredProfiles) {
            profiles_.Append(std::move(profile));
            profiles_.Select(profiles_.Size() - 1);
            added = true;
        }
    }
    if (!added) {
        ShowWarning(window_, "profile_limit_text");
        return;
    }
    AppendRowAndSwitch(profiles_.Size() - 1);
    session_.RequestSaveStore();
}

// The profile at the deleted one's place (the one before it when the last was deleted) becomes
// current in the same step, so that the current profile never refers to a freed record; the
// switch that the row's selection raises then shows and applies it.
void ProfileListControls::DeleteProfile() {
    if (profiles_.Size() <= 1) {
        ShowWarning(window_, "one_profile_text");
        return;
    }
    if (ShowWarning(window_, "delete_profile_text") != 1) {
        return;
    }
    const std::size_t deleted = profiles_.CurrentIndex();
    const std::size_t next = deleted < profiles_.Size() - 1 ? deleted : deleted - 1;
    {
        ProfileSession::Access access = session_.Lock();
        profiles_.RemoveAt(deleted);
        profiles_.Select(next);
        access.SelectCurrent(profiles_.Current());
    }
    if (toolkit::List* list = List()) {
        list->RemoveRow(static_cast<int>(deleted));
        list->SelectItem(static_cast<int>(next), toolkit::NotifyMode::Raise);
    }
    session_.RequestSaveStore();
}

void ProfileListControls::RenameProfile() {
    const ProfileRecord* current = session_.Lock().Current();
    if (current == nullptr) {
        return;
    }
    const std::optional<std::u16string> name =
        AskForName(window_, "profile_name_2_text", profiles_, storage::NameOf(*current));
    if (!name || !session_.EditCurrent([&name](ProfileRecord& profile) { WriteTextField(profile.name, *name); })) {
        return;
    }
    if (toolkit::List* list = List()) {
        if (toolkit::ListRow* row = list->Row(static_cast<int>(profiles_.CurrentIndex()))) {
            row->SetText(DisplayName(*name));
        }
    }
}

// The defaults keep the profile's name and movement mode.
void ProfileListControls::RestoreDefaults() {
    if (ShowWarning(window_, "restore_text") != 1) {
        return;
    }
    if (session_.EditCurrent([](ProfileRecord& profile) { ApplyDefaults(profile); })) {
        ApplyWhole();
    }
}

// The import is kept in both stores at once, all or nothing (the program's stores in memory
// would otherwise lose it on a failed save); the new profile is then selected and applied whole.
void ProfileListControls::ImportProfile() {
    const ExchangeDialogs dialogs(window_, kProfileFiles);
    const std::optional<std::filesystem::path> file = dialogs.ChooseImportFile(exchangeFolder_);
    if (!file) {
        return;
    }
    files_.Import(
        *file, [this](const storage::ImportedProfile& imported) { AppendRowAndSwitch(imported.index); },
        [dialogs](const std::string& error) { dialogs.ShowImportFailure(error); });
}

// The current profile as it is in memory, edits not yet applied included.
void ProfileListControls::ExportProfile() {
    const ProfileRecord* current = session_.Lock().Current();
    if (current == nullptr) {
        return;
    }
    const ExchangeDialogs dialogs(window_, kProfileFiles);
    if (const std::optional<std::filesystem::path> file =
            dialogs.ChooseExportFile(exchangeFolder_, ToUtf8(storage::NameOf(*current)))) {
        files_.Export(*current, *file, [dialogs](const std::string& error) { dialogs.ShowExportFailure(error); });
    }
}

void ProfileListControls::OpenSystemMouseSettings() {
    const std::optional<std::vector<std::string>> command = platform::RunningDesktopMouseSettingsCommand();
    if (!command) {
        ShowWarning(window_, "no_mouse_settings_text");
        return;
    }
    std::string error;
    if (!programs_.StartDetached(*command, error)) {
        ShowWarningText(window_, window_.GetToolkit().GetResources().Text("mouse_settings_failed_text") + "\n" + error);
    }
}

}  // namespace orvex::ui
