#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvex {

// Text fields of the records are fixed arrays of UTF-16 units, zero-terminated inside the field.

// The text of a field: up to its terminator, or the whole field when it has none (imported
// data may fill a field to the end).
template <std::size_t N>
std::u16string ReadTextField(const std::array<char16_t, N>& field) {
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return {field.begin(), end};
}

// Longest prefix of text that fits in units UTF-16 units without splitting a surrogate pair.
std::u16string_view FitText(std::u16string_view text, std::size_t units);

// Writes text into a field, cut to leave room for the terminator, and zero-fills the rest.
template <std::size_t N>
void WriteTextField(std::array<char16_t, N>& field, std::u16string_view text) {
    static_assert(N > 0);
    field.fill(u'\0');
    const std::u16string_view fitted = FitText(text, N - 1);
    std::copy(fitted.begin(), fitted.end(), field.begin());
}

// Conversions for everything that shows or reads names as UTF-8. Unpaired surrogates and
// malformed UTF-8 sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace orvex
