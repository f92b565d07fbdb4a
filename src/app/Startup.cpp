/*
 * Holds the start-up steps around the main window. A second start hands over to the running
 * instance, and the data folder is locked, noting who holds it when that fails. MayRunAlone
 * refuses to start when neither the single-instance rendezvous nor that lock guards the data.
 * SystemMainWindowEnvironment gathers the window's inputs from the running system, and
 * OpenMainWindow creates and centres the window.
 */
#include "app/Startup.h"

#include "app/AppPaths.h"
#include "app/Environment.h"
#include "device/model/PrintableName.h"
#include "device/transport/SystemBluetooth.h"
#include "platform/DeferredKeyboardLayout.h"
#include "platform/DesktopAppearance.h"
#include "platform/ProgramPaths.h"
#include "platform/Trace.h"

namespace orvex::app {

std::optional<int> HandOverToRunningInstance(platform::SingleInstance& instance, std::chrono::milliseconds timeout,
                                             std::ostream& err) {
    // nullopt means this process goes on starting; any value is its exit code.
    if (!instance.AnotherInstanceRuns()) {
        return std::nullopt;
    }
    // Even an unanswered request ends this start with kExitAnotherInstance; the message only
    // explains the wait. A timeout of 1500 ms prints as 1.5 seconds.
    if (!instance.NotifyExisting(timeout)) {
        err << "orvex: Orvex is already running but did not answer within " << std::chrono::duration<double>(timeout).count()
            << " seconds (it may be stopped or hung); end it, or wait, and try again.\n";
    }
    return kExitAnotherInstance;
}

platform::DataFolderLock LockDataFolder(MainWindowEnvironment& environment, platform::Clock& clock) {
    platform::DataFolderLock lock = platform::DataFolderLock::AcquireWithin(
        environment.dataDirectory, platform::DataFolderLock::kProgramHolder, clock, kDataFolderPatience);
    // Only HeldElsewhere records the holder. Any other failed status leaves dataFolderHolder
    // unset, and the window then keeps writing its stores.
    if (lock.GetStatus() == platform::DataFolderLock::Status::HeldElsewhere) {
        environment.dataFolderHolder = lock.Holder();
    }
    return lock;
}

bool MayRunAlone(const platform::SingleInstance& instance, const platform::DataFolderLock& dataLock,
                 const std::filesystem::path& dataDirectory, std::ostream& err) {
    // Either guard alone is enough to start.
    if (instance.GuardsOthers() || dataLock.IsHeld()) {
        return true;
    }
    err << "orvex: cannot make sure that Orvex runs only once: there is no private runtime folder for its "
           "rendezvous (check XDG_RUNTIME_DIR)";
    if (dataLock.GetStatus() == platform::DataFolderLock::Status::HeldElsewhere) {
        const std::string& holder = dataLock.Holder();
        // An empty holder name is reported as "another program".
        err << ", and " << (holder.empty() ? "another program" : PrintableName(holder)) << " works on "
            << dataDirectory.string();
    } else {
        err << ", and the data folder " << dataDirectory.string() << " cannot be locked";
    }
    err << ". Not starting, so that two instances do not save over each other's profiles.\n";
    return false;
}

namespace {

// The running desktop's colour preference (its settings portal, else its GTK theme).
std::optional<toolkit::ColourScheme> SystemDesktopColourScheme() {
    switch (platform::DesktopColourPreference()) {
        case platform::ColourPreference::Dark:
            return toolkit::ColourScheme::Dark;
        case platform::ColourPreference::Light:
            return toolkit::ColourScheme::Light;
        // No preference falls through to nullopt.
        case platform::ColourPreference::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

MainWindowEnvironment SystemMainWindowEnvironment() {
    // Fills the fields in declaration order. ORVEX_SIM set to any non-empty value turns on
    // virtualMouse. recordingClock and dataFolderHolder keep their defaults.
    MainWindowEnvironment environment{GetDataDirectory(),
                                      platform::RunningProgramFolders().libraries,
                                      SystemLocaleEnvironment(),
                                      std::make_shared<platform::DeferredKeyboardLayout>(&platform::ActiveKeyboardLayout),
                                      !EnvironmentVariable("ORVEX_SIM").empty(),
                                      SystemBluetooth(),
                                      SystemAutostartEntry()};
    environment.mouseSearch = SystemMouseSearch();
    // Stores the function itself, not a result, so the desktop is only asked when the window calls
    // it.
    environment.desktopColourScheme = SystemDesktopColourScheme;
    return environment;
}

std::unique_ptr<CMainWnd> OpenMainWindow(toolkit::Toolkit& toolkit, MainWindowEnvironment environment) {
    auto window = std::make_unique<CMainWnd>(std::move(environment));
    // Created without a parent at the origin with kSize, and centred only afterwards.
    window->Create(toolkit, nullptr, toolkit::Rect::At({}, CMainWnd::kSize));
    window->CenterWindow();
    return window;
}

}  // namespace orvex::app
