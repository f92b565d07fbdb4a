#pragma once

// What the fuzz targets share: a private scratch folder for inputs that the code under test
// reads from files, and the program's own resource folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

namespace orvex::fuzz {

inline const std::filesystem::path kResources = std::filesystem::path(ORVEX_SOURCE_DIR) / "res";

// A folder of this process, made at the first call and removed when the process ends; the
// targets' files live below it.
inline const std::filesystem::path& ScratchFolder() {
    struct Scratch {
        Scratch() : folder(std::filesystem::temp_directory_path() / ("orvex-fuzz-" + std::to_string(::getpid()))) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

        std::filesystem::path folder;
    };
    static const Scratch scratch;
    return scratch.folder;
}

// A property every input must keep; a broken one is a finding like a crash.
inline void Require(bool property) {
    if (!property) {
        __builtin_trap();
    }
}

inline void WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvex::fuzz
