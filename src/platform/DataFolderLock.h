#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace orvex::platform {

// The running program holds an exclusive lock on "orvex.lock" in its data folder for its whole
// life; tools that change the stores try the same lock to learn that a program works on that
// folder and refuse. The lock belongs to the open file: it ends with the object or the
// process, never outliving a crash, and programs the process starts do not inherit it. The
// holder writes its program name into the file, so that one refused can say who holds it.
// What stands at the lock file's name may be a file of the user's: a symbolic link there is not
// followed and nothing but a regular file is taken, and a file that has another name too (a
// hard link) carries the lock without being read or written.
class DataFolderLock {
public:
    static constexpr const char* kFileName = "orvex.lock";
    // The holder names of the configurator and of its command-line tool.
    static constexpr const char* kProgramHolder = "orvex";
    static constexpr const char* kToolHolder = "orvexctl";

    enum class Status {
        Acquired,
        // Another holder (a running program, or a tool at work) has it.
        HeldElsewhere,
        // The lock file cannot be opened (e.g. the folder does not exist or is read-only), or what
        // stands at its name is a symbolic link or no regular file.
        Unavailable,
    };

    // Never blocks: takes the lock when it is free, creating the lock file when needed (not the
    // folder), and writes holder (the program's name) into it.
    static DataFolderLock TryAcquire(const std::filesystem::path& dataFolder, std::string_view holder);

    // The pause between two tries of AcquireWithin.
    static constexpr Clock::Duration kRetryPause{100};

    // TryAcquire, tried again every kRetryPause (on clock) while another holder has the lock,
    // until it is taken or patience has passed: a tool that changes the stores holds it for a
    // moment only. Gives the last try's outcome.
    static DataFolderLock AcquireWithin(const std::filesystem::path& dataFolder, std::string_view holder, Clock& clock,
                                        Clock::Duration patience);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    [[nodiscard]] Status GetStatus() const { return status_; }
    [[nodiscard]] bool IsHeld() const { return status_ == Status::Acquired; }
    // While HeldElsewhere: the name the holder wrote; empty when it wrote none (yet).
    [[nodiscard]] const std::string& Holder() const { return holder_; }

private:
    DataFolderLock(Status status, std::intptr_t handle, std::string holder = {})
        : status_(status), handle_(handle), holder_(std::move(holder)) {}
    void Release();

    Status status_;
    // The open lock file while held; the system's handle type fits in it on every platform.
    std::intptr_t handle_;
    std::string holder_;
};

}  // namespace orvex::platform
