#pragma once

#include <memory>
#include <optional>

#include "app/MainWnd.h"
#include "platform/SingleInstance.h"
#include "toolkit/Toolkit.h"

namespace orvex::app {

// The exit code of a program that finds another instance running.
inline constexpr int kExitAnotherInstance = 1;

// The first step of every start: when another instance runs, asks it to show its window, waits
// until it has done so and gives the exit code; nothing for the first instance.
std::optional<int> HandOverToRunningInstance(platform::SingleInstance& instance);

// Where the running program keeps its data and finds the hook library, and its locale.
MainWindowEnvironment SystemMainWindowEnvironment();

// Creates the main window in toolkit (800 x 572, centred on the desktop); it shows itself.
std::unique_ptr<CMainWnd> OpenMainWindow(toolkit::Toolkit& toolkit, MainWindowEnvironment environment);

}  // namespace orvex::app
