#include "app/Startup.h"

#include "app/AppPaths.h"
#include "app/Environment.h"
#include "device/transport/SystemBluetooth.h"
#include "platform/KeyboardLayout.h"
#include "platform/ProgramPaths.h"
#include "platform/Trace.h"

namespace orvex::app {

std::optional<int> HandOverToRunningInstance(platform::SingleInstance& instance) {
    if (!instance.AnotherInstanceRuns()) {
        return std::nullopt;
    }
    if (!instance.NotifyExisting()) {
        platform::Trace("the running instance did not answer");
    }
    return kExitAnotherInstance;
}

MainWindowEnvironment SystemMainWindowEnvironment() {
    return {GetDataDirectory(),
            platform::RunningProgramFolders().libraries,
            SystemLocaleEnvironment(),
            platform::ActiveKeyboardLayout(),
            !EnvironmentVariable("ORVEX_SIM").empty(),
            SystemBluetooth(),
            SystemAutostartEntry()};
}

std::unique_ptr<CMainWnd> OpenMainWindow(toolkit::Toolkit& toolkit, MainWindowEnvironment environment) {
    auto window = std::make_unique<CMainWnd>(std::move(environment));
    window->Create(toolkit, nullptr, toolkit::Rect::At({}, CMainWnd::kSize));
    window->CenterWindow();
    return window;
}

}  // namespace orvex::app
