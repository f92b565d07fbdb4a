#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Window.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// Tells the user what became of the stores where that is not what they left: once per session
// that the profiles or macros cannot be saved, with the folder to check (a damaged store whose
// copy could not be kept, or one that could not be read, refuses every save, and the user must
// learn that changes are not kept); and that profiles of a damaged store were mended. Both may
// be called on any thread (saves run on the apply worker); the boxes open on the user-interface
// thread.
class StoreProblemNotice final : private platform::MessageSink {
public:
    // mainWindow owns the box and outlives this object.
    explicit StoreProblemNotice(toolkit::WindowImplBase& mainWindow);
    // A report still on its way is dropped.
    ~StoreProblemNotice() override;
    StoreProblemNotice(const StoreProblemNotice&) = delete;
    StoreProblemNotice& operator=(const StoreProblemNotice&) = delete;

    // A save of a store in folder failed or will be refused; only the first report is shown.
    void Report(const std::filesystem::path& folder);

    // The profile store was damaged and some of its profiles were mended as it was loaded
    // (values out of range set to their factory values, a missing left click given back to
    // button 1); keptOriginal is where the damaged file was copied, empty when it could not be.
    void ReportMendedProfiles(const std::filesystem::path& keptOriginal);

    // count macro buttons of the stored profiles named macros the library lacks (a save cut
    // short) and were reset to their factory functions as they were loaded.
    void ReportResetMacroButtons(std::size_t count);

private:
    void OnMessage(const platform::Message& message) override;
    void OnTimer(platform::TimerId /*id*/) override {}

    toolkit::WindowImplBase& mainWindow_;
    std::shared_ptr<platform::WindowHandle> handle_;
    std::atomic<bool> reported_ = false;
    std::mutex mutex_;
    std::filesystem::path folder_;        // of the first report
    std::filesystem::path keptOriginal_;  // of the mended profiles' store
};

}  // namespace orvex::ui
