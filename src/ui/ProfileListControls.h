#pragma once

#include <functional>

#include "device/model/ProfileSession.h"
#include "storage/ProfileList.h"
#include "ui/ExchangeDialogs.h"
#include "ui/ProfileFiles.h"

namespace orvex::platform {
class ProgramStarter;
}

namespace orvex::toolkit {
class List;
class WindowImplBase;
}  // namespace orvex::toolkit

namespace orvex::ui {

// The profile commands of the page's buttons.
enum class ProfileCommand { Add, Delete, Rename, Import, Export, RestoreDefaults, SystemMouseSettings };

// The profile list of the settings page ("ms_1_list_profile", row i showing profile i) and the
// commands beside it: switching by row, add, delete, rename, restore defaults, import and
// export through the system's file dialogs, and the desktop's own mouse settings. Runs on the
// user-interface thread. Every change of the profile list, its selection or a record happens
// under the session lock, since the file worker saves the list from its own thread; files are
// read and written there (files), without the lock.
class ProfileListControls {
public:
    // exchangeFolder: where the file dialogs start (the window's session keeps it);
    // refreshPage shows the current profile in every control; requestApply posts the apply
    // request; programs starts the desktop's mouse settings.
    ProfileListControls(toolkit::WindowImplBase& window, ProfileSession& session, storage::ProfileList& profiles,
                        const ProfileFiles& files, ExchangeFolder& exchangeFolder, platform::ProgramStarter& programs,
                        std::function<void()> refreshPage, std::function<void()> requestApply);

    // Fills the list with the profiles' names and selects the current one. The toolkit raises
    // no notification for a selection the program makes, so this one raises it explicitly: the
    // first selection notification after start-up is the list's own and only clears the guard,
    // and the user's first choice then switches as every later one.
    void ListProfiles();

    void Run(ProfileCommand command);
    // "itemselect" of the list: row is the newly selected row.
    void OnRowSelected(int row);

private:
    void AddProfile();
    void DeleteProfile();
    void RenameProfile();
    void RestoreDefaults();
    void ImportProfile();
    void ExportProfile();
    void OpenSystemMouseSettings();

    // Appends a row for profile index and selects it with a notification, so that the switch
    // makes that profile current.
    void AppendRowAndSwitch(std::size_t index);
    // The current profile's settings go whole to the mouse with the next apply.
    void ApplyWhole();
    [[nodiscard]] toolkit::List* List() const;

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    storage::ProfileList& profiles_;
    const ProfileFiles& files_;
    ExchangeFolder& exchangeFolder_;
    platform::ProgramStarter& programs_;
    std::function<void()> refreshPage_;
    std::function<void()> requestApply_;
    // Set until the first "itemselect" of the list, which only clears it.
    bool listSelectGuard_ = false;
};

}  // namespace orvex::ui
