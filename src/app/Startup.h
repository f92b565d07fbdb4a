#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "app/MainWnd.h"
#include "platform/Clock.h"
#include "platform/DataFolderLock.h"
#include "platform/SingleInstance.h"
#include "toolkit/Toolkit.h"

namespace orvex::app {

// The exit code of a program that finds another instance running, or cannot rule one out.
inline constexpr int kExitAnotherInstance = 1;

// How long a second instance waits for the first to take its request. The first answers as
// soon as the request arrives, so only a stopped or hung first instance takes longer.
inline constexpr std::chrono::milliseconds kInstanceAnswerTimeout{3000};

// The first step of every start: when another instance runs, asks it to show its window and
// gives the exit code (saying on err when it did not answer within timeout); nothing for the
// first instance.
std::optional<int> HandOverToRunningInstance(platform::SingleInstance& instance, std::chrono::milliseconds timeout,
                                             std::ostream& err);

// How long a start waits for the data folder's lock while another program holds it: an orvexctl
// command that changes the stores holds it for a moment only.
inline constexpr std::chrono::milliseconds kDataFolderPatience{5000};

// Takes the data folder's lock for the window, waiting up to kDataFolderPatience on clock while
// another program holds it. When that program still holds it, environment names it
// (dataFolderHolder), so that the window writes no store and tells the user why.
platform::DataFolderLock LockDataFolder(MainWindowEnvironment& environment, platform::Clock& clock);

// Whether a first instance may run: it must keep later instances away or hold the data folder's
// lock, or two instances could save over each other's stores. Says on err why it may not.
bool MayRunAlone(const platform::SingleInstance& instance, const platform::DataFolderLock& dataLock,
                 const std::filesystem::path& dataDirectory, std::ostream& err);

// Where the running program keeps its data and finds the hook library, its locale and the
// desktop's colour preference.
MainWindowEnvironment SystemMainWindowEnvironment();

// Creates the main window in toolkit (800 x 572, centred on the desktop); it shows itself.
std::unique_ptr<CMainWnd> OpenMainWindow(toolkit::Toolkit& toolkit, MainWindowEnvironment environment);

}  // namespace orvex::app
