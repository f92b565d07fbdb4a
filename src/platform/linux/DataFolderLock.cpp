#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/FileDescriptor.h"

namespace orvex::platform {
namespace {

constexpr std::intptr_t kNoHandle = -1;
// A holder's name is a program name; anything longer in the file is cut.
constexpr std::size_t kLongestHolderName = 64;

enum class FileKind {
    // A regular file with no other name: the lock's own, which holds the holder's name.
    Own,
    // A regular file with another name too (a hard link to a file of the user's): it can carry
    // the lock, but its content is not the lock's to read or write.
    Shared,
    // A FIFO, a device or anything else: not a lock file.
    Other,
};

FileKind KindOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return FileKind::Other;
    }
    return status.st_nlink == 1 ? FileKind::Own : FileKind::Shared;
}

std::string ReadHolder(int descriptor) {
    std::array<char, kLongestHolderName> name{};
    const ssize_t count = ::pread(descriptor, name.data(), name.size(), 0);
    std::string holder(name.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    return holder.substr(0, holder.find('\n'));
}

void WriteHolder(int descriptor, std::string_view holder) {
    const std::string line = std::string(holder) + "\n";
    // The name only improves a message; a lock whose name cannot be written still holds.
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, line.data(), line.size(), 0) < 0) {
        return;
    }
}

}  // namespace

DataFolderLock DataFolderLock::TryAcquire(const std::filesystem::path& dataFolder, std::string_view holder) {
    const std::filesystem::path file = dataFolder / kFileName;
    // What stands at the lock file's name may be another file of the user's: the name is never
    // followed as a link, opening truncates nothing, and a FIFO or device there is not waited on.
    FileDescriptor descriptor(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const FileKind kind = descriptor.IsOpen() ? KindOf(descriptor.Get()) : FileKind::Other;
    if (kind == FileKind::Other) {
        return DataFolderLock(Status::Unavailable, kNoHandle);
    }
    const bool ownFile = kind == FileKind::Own;
    if (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return DataFolderLock(Status::Unavailable, kNoHandle);
        }
        return DataFolderLock(Status::HeldElsewhere, kNoHandle, ownFile ? ReadHolder(descriptor.Get()) : "");
    }
    if (ownFile) {
        WriteHolder(descriptor.Get(), holder);
    }
    return DataFolderLock(Status::Acquired, descriptor.Release());
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : status_(other.status_), handle_(std::exchange(other.handle_, kNoHandle)), holder_(std::move(other.holder_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        status_ = other.status_;
        handle_ = std::exchange(other.handle_, kNoHandle);
        holder_ = std::move(other.holder_);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    // Closing the only descriptor of the open file ends the lock.
    if (handle_ != kNoHandle) {
        ::close(static_cast<int>(std::exchange(handle_, kNoHandle)));
    }
}

}  // namespace orvex::platform
