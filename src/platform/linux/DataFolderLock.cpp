#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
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
    FileDescriptor descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!descriptor.IsOpen()) {
        return DataFolderLock(Status::Unavailable, kNoHandle);
    }
    if (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return DataFolderLock(Status::Unavailable, kNoHandle);
        }
        return DataFolderLock(Status::HeldElsewhere, kNoHandle, ReadHolder(descriptor.Get()));
    }
    WriteHolder(descriptor.Get(), holder);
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
