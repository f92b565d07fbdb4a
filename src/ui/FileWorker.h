#pragma once

#include <functional>
#include <string>

#include "platform/Jobs.h"
#include "platform/LoopTasks.h"

namespace orvex::ui {

// Where the window's disk work runs: the jobs of the file worker, whose outcomes come back to
// the user-interface thread through results. One worker runs every write of the profile store,
// the macro library and the exchange files, in posting order.
struct FileWorker {
    platform::Jobs& jobs;
    platform::LoopTasks& results;
};

// Told on the user-interface thread why file work failed.
using FileWorkFailed = std::function<void(const std::string& error)>;

// Runs write on the file worker; when it fails (false, the reason in error), failed gets the
// reason on the user-interface thread.
void PostFileWrite(const FileWorker& worker, std::function<bool(std::string& error)> write, FileWorkFailed failed);

}  // namespace orvex::ui
