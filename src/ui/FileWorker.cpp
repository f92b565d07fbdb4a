/*
 * Runs a write as a job and posts the reason back to the results loop only when the write reports
 * failure.
 */
#include "ui/FileWorker.h"

#include <utility>

namespace orvex::ui {

void PostFileWrite(const FileWorker& worker, std::function<bool(std::string& error)> write, FileWorkFailed failed) {
    worker.jobs.Post([&results = worker.results, write = std::move(write), failed = std::move(failed)] {
        std::string error;
        if (!write(error)) {
            results.Post([failed, error] { failed(error); });
        }
    });
}

}  // namespace orvex::ui
