#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/FileDescriptor.h"

namespace orvex::platform {
namespace {

constexpr std::intptr_t kNoHandle = -1;

}  // namespace

DataFolderLock DataFolderLock::TryAcquire(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / kFileName;
    FileDescriptor descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!descriptor.IsOpen()) {
        return DataFolderLock(Status::Unavailable, kNoHandle);
    }
    if (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
        return DataFolderLock(errno == EWOULDBLOCK ? Status::HeldElsewhere : Status::Unavailable, kNoHandle);
    }
    return DataFolderLock(Status::Acquired, descriptor.Release());
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : status_(other.status_), handle_(std::exchange(other.handle_, kNoHandle)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        status_ = other.status_;
        handle_ = std::exchange(other.handle_, kNoHandle);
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
