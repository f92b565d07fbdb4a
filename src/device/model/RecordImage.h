#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

namespace orvex {

// Records travel as their raw little-endian byte images.

template <class Record>
std::span<const std::byte> ImageOf(const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return std::as_bytes(std::span(&record, 1));
}

// Reads a record from an image that may be short or long: missing bytes read as zero and bytes
// past the record are ignored. Returns whether the image held the whole record.
template <class Record>
bool ReadImage(Record& record, std::span<const std::byte> image) {
    static_assert(std::is_trivially_copyable_v<Record>);
    const std::size_t available = std::min(image.size(), sizeof(Record));
    auto* target = reinterpret_cast<std::byte*>(&record);
    if (available > 0) {  // an empty image may have no data pointer at all
        std::memcpy(target, image.data(), available);
    }
    std::memset(target + available, 0, sizeof(Record) - available);
    return available == sizeof(Record);
}

}  // namespace orvex
