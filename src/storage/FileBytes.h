#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvex::storage {

// The first maxBytes bytes of a regular file (all of a shorter one), or nothing with the reason
// in error. Anything but a regular file (a folder, a FIFO, a device) is refused without waiting
// on it, and no more than maxBytes are ever read or held, however large the file claims to be.
std::optional<std::vector<std::byte>> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes,
                                                    std::string& error);

// Writes bytes to an open file descriptor; false (with errno set) when not all of them could be
// written.
using DescriptorWriter = std::function<bool(int descriptor, std::span<const std::byte> bytes)>;

// Writes every byte, carrying on after interrupted and partial writes.
bool WriteAll(int descriptor, std::span<const std::byte> bytes);

// Why a file could not be written: the system's error number and a text that names the file.
struct FileError {
    int number = 0;
    std::string text;
};

// Replaces file with bytes so that it is never seen half-written: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary file is renamed over the
// old one. On failure the old file is left as it was and error says why. The temporary has no
// name while it is written, so that a program killed meanwhile leaves nothing behind; where the
// file system offers no such files it is named ".NAME.XXXXXX" beside file (NAME the name of
// file, six letters or digits after it) from the start. write puts the bytes into the temporary
// file; tests pass one that fails or dies half-way.
bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::byte> bytes, FileError& error,
                         const DescriptorWriter& write = WriteAll);
// The same, for a caller that needs only the text of the error.
bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string& error,
                         const DescriptorWriter& write = WriteAll);

// Removes the temporaries that writes of file left beside it when the program was killed: files
// named exactly as WriteFileAtomically names them that are regular files of this user with no
// other name; anything else is left alone. For a time when nobody else writes file: a write at
// work meanwhile may lose its temporary and then fails, leaving file as it was. A temporary that
// cannot be removed harms nothing and stays.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// Whether anything stands at the name of file; a symbolic link there is not followed.
bool FileExists(const std::filesystem::path& file);

// Removes file; one that does not exist is no failure. False, with the reason in error, when it
// stays.
bool RemoveFile(const std::filesystem::path& file, std::string& error);

// Creates file with bytes, flushed to disk; fails (error names the reason) when file already
// exists, so nothing is ever written over.
bool WriteNewFile(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string& error);

}  // namespace orvex::storage
