#include "storage/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <system_error>

namespace orvex::storage {
namespace {

std::string Describe(const std::filesystem::path& file, int errorNumber) {
    return file.string() + ": " + std::strerror(errorNumber);
}

FileError Failure(const std::filesystem::path& file, int errorNumber) {
    return {errorNumber, Describe(file, errorNumber)};
}

// The letters of the six that end a temporary's name, as mkstemp picks them.
constexpr std::string_view kTemporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffixLength = 6;

// The folder file is in; "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Where the temporaries of file go, up to the six letters that end their names: ".NAME." beside it.
std::string TemporaryPrefix(const std::filesystem::path& file) {
    std::string prefix = ".";  // built by appending: GCC 12 at -O3 warns falsely on "." + string
    prefix += file.filename().string();
    prefix += '.';
    return (file.parent_path() / prefix).string();
}

// Whether name (a file name) is that of a temporary made for a file named target.
bool IsTemporaryOf(std::string_view name, std::string_view target) {
    const std::size_t prefix = target.size() + 2;
    return name.size() == prefix + kTemporarySuffixLength && name.starts_with('.') &&
           name.substr(1, target.size()) == target && name[prefix - 1] == '.' &&
           name.find_first_not_of(kTemporaryLetters, prefix) == std::string_view::npos;
}

// Makes the rename itself durable; a folder that cannot be opened is left to the file system.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Puts bytes into the open temporary file and flushes them to disk; false with errno set.
bool Fill(int descriptor, std::span<const std::byte> bytes, const DescriptorWriter& write) {
    // Temporaries are made readable by their owner only; stores and exports get the usual mode.
    return ::fchmod(descriptor, 0644) == 0 && write(descriptor, bytes) && ::fsync(descriptor) == 0;
}

// Renames the temporary over file, or removes it when that fails.
bool Replace(const std::string& temporary, const std::filesystem::path& file, FileError& error) {
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = Failure(file, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(file));
    return true;
}

// Gives the unnamed file open as descriptor a free temporary name of file: the name, or nothing
// (errno set) when it cannot be linked into the folder.
std::optional<std::string> NameUnnamed(int descriptor, const std::filesystem::path& file) {
    const std::string source = "/proc/self/fd/" + std::to_string(descriptor);
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = TemporaryPrefix(file);
        for (std::size_t count = 0; count < kTemporarySuffixLength; ++count) {
            name += kTemporaryLetters[letter(random)];
        }
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Writes the bytes into a file without a name, which the system drops should the program die
// before it is complete, and names it only to rename it over file at once. Nothing when the
// file system offers no such files or the file cannot be named: the caller then takes a named
// temporary.
std::optional<bool> WriteThroughUnnamedTemporary(const std::filesystem::path& file, std::span<const std::byte> bytes,
                                                 FileError& error, const DescriptorWriter& write) {
    const int descriptor = ::open(FolderOf(file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return std::nullopt;
    }
    if (!Fill(descriptor, bytes, write)) {
        error = Failure(file, errno);
        ::close(descriptor);
        return false;
    }
    const std::optional<std::string> temporary = NameUnnamed(descriptor, file);
    const bool closed = ::close(descriptor) == 0;
    if (!temporary) {
        return std::nullopt;
    }
    if (!closed) {
        error = Failure(file, errno);
        ::unlink(temporary->c_str());
        return false;
    }
    return Replace(*temporary, file, error);
}

// Writes the bytes into a temporary named from the start, then renames it over file.
bool WriteThroughNamedTemporary(const std::filesystem::path& file, std::span<const std::byte> bytes,
                                FileError& error, const DescriptorWriter& write) {
    std::string temporary = TemporaryPrefix(file) + "XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error = Failure(file, errno);
        return false;
    }
    const bool written = Fill(descriptor, bytes, write);
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        error = Failure(file, written ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    return Replace(temporary, file, error);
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
    if (const std::optional<bool> written = WriteThroughUnnamedTemporary(file, bytes, error, write)) {
        return *written;
    }
    return WriteThroughNamedTemporary(file, bytes, error, write);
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

void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string target = file.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entry(FolderOf(file), error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& candidate = entry->path();
        struct stat status {};
        if (IsTemporaryOf(candidate.filename().string(), target) && ::lstat(candidate.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1) {
            ::unlink(candidate.c_str());
        }
    }
}

bool FileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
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
