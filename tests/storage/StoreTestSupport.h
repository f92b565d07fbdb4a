#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"
#include "device/model/TextField.h"
#include "storage/FileBytes.h"
#include "storage/ProfileList.h"

namespace orvex::storage::test {

using Bytes = std::vector<std::byte>;

inline Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto bytes = std::as_bytes(std::span(chars));
    return {bytes.begin(), bytes.end()};
}

inline void WriteBytes(const std::filesystem::path& file, std::span<const std::byte> bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The names of the entries of folder, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Puts the first half of the bytes into the file, then fails as a full disk would.
inline bool WriteHalfThenFail(int descriptor, std::span<const std::byte> bytes) {
    WriteAll(descriptor, bytes.first(bytes.size() / 2));
    errno = ENOSPC;
    return false;
}

// Puts the first half of the bytes into the file, then the process is killed.
inline bool WriteHalfThenDie(int descriptor, std::span<const std::byte> bytes) {
    WriteAll(descriptor, bytes.first(bytes.size() / 2));
    std::raise(SIGKILL);
    return false;
}

inline void Append(Bytes& bytes, std::span<const std::byte> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// A profile with the factory settings, a name and one distinguishing value.
inline std::unique_ptr<ProfileRecord> NamedProfile(std::u16string_view name, std::int32_t sleepTimer = 10) {
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    WriteTextField(profile->name, name);
    profile->sleepTimer = sleepTimer;
    return profile;
}

// A store file image: the header with index and a recognisable reserved area, then the records.
inline Bytes StoreImage(std::uint32_t index, const std::vector<std::u16string_view>& names) {
    auto header = std::make_unique<ProfileStoreHeader>();
    header->currentProfileIndex = index;
    for (std::size_t i = 0; i < header->reserved.size(); ++i) {
        header->reserved[i] = static_cast<std::byte>(i * 7 + 3);
    }
    const auto headerImage = ImageOf(*header);
    Bytes image(headerImage.begin(), headerImage.end());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Append(image, ImageOf(*NamedProfile(names[i], static_cast<std::int32_t>(i + 20))));
    }
    return image;
}

}  // namespace orvex::storage::test
