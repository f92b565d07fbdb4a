#include "storage/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

namespace orvex::storage {
namespace {

std::string Describe(const std::filesystem::path& file, int errorNumber) {
    return file.string() + ": " + std::strerror(errorNumber);
}

FileError Failure(const std::filesystem::path& file, int errorNumber) {
    return {errorNumber, Describe(file, errorNumber)};
}

// Makes the rename itself durable; a folder that cannot be opened is left to the file system.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

bool WriteAll(int descriptor, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::vector<std::byte>> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes,
                                                    std::string& error) {
    // Non-blocking, so that opening a FIFO without a writer returns at once and is refused below.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = Describe(file, errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = file.string() + ": not a regular file";
        ::close(descriptor);
        return std::nullopt;
    }
    std::vector<std::byte> bytes;
    bytes.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), maxBytes));
    std::array<std::byte, 64 * 1024> chunk{};
    while (bytes.size() < maxBytes) {
        const ssize_t count = ::read(descriptor, chunk.data(), std::min(chunk.size(), maxBytes - bytes.size()));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = Describe(file, errno);
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    ::close(descriptor);
    return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::byte> bytes, FileError& error,
                         const DescriptorWriter& write) {
    std::string temporaryName = ".";  // built by appending: GCC 12 at -O3 warns falsely on "." + string
    temporaryName += file.filename().string();
    temporaryName += ".XXXXXX";
    std::string pattern = (file.parent_path() / temporaryName).string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        error = Failure(file, errno);
        return false;
    }
    // mkstemp creates the file readable by its owner only; stores and exports get the usual mode.
    const bool written = ::fchmod(descriptor, 0644) == 0 && write(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        error = Failure(file, written ? errno : writeError);
        ::unlink(pattern.c_str());
        return false;
    }
    if (::rename(pattern.c_str(), file.c_str()) != 0) {
        error = Failure(file, errno);
        ::unlink(pattern.c_str());
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string& error,
                         const DescriptorWriter& write) {
    FileError failure;
    if (!WriteFileAtomically(file, bytes, failure, write)) {
        error = failure.text;
        return false;
    }
    return true;
}

bool RemoveFile(const std::filesystem::path& file, std::string& error) {
    std::error_code removal;
    std::filesystem::remove(file, removal);
    if (removal) {
        error = file.string() + ": " + removal.message();
        return false;
    }
    return true;
}

bool WriteNewFile(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string& error) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = Describe(file, errno);
        return false;
    }
    const bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    if (::close(descriptor) != 0 || !written) {
        error = Describe(file, written ? errno : writeError);
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

}  // namespace orvex::storage
