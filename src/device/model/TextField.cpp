/*
 * Converts names between the UTF-16 units stored in record fields and UTF-8, and cuts UTF-16 text
 * to a unit budget without splitting a surrogate pair. ToUtf8 walks the UTF-16 units, joins each
 * valid surrogate pair into one code point and encodes it with AppendUtf8. ToUtf16 decodes UTF-8
 * one sequence at a time with DecodeUtf8 and re-encodes each code point with AppendUtf16. Unpaired
 * surrogates and malformed bytes become U+FFFD in both directions, so neither conversion fails.
 */
#include "device/model/TextField.h"

#include <cstdint>

namespace orvex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes one code point in 1 to 4 bytes chosen by its range. Callers pass only valid code points
// or U+FFFD. For example, U+00E9 gives 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    const auto value = static_cast<std::uint32_t>(cp);
    if (value < 0x80) {
        put(value);
    } else if (value < 0x800) {
        put(0xC0 | (value >> 6));
        put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        put(0xE0 | (value >> 12));
        put(0x80 | ((value >> 6) & 0x3F));
        put(0x80 | (value & 0x3F));
    } else {
        put(0xF0 | (value >> 18));
        put(0x80 | ((value >> 12) & 0x3F));
        put(0x80 | ((value >> 6) & 0x3F));
        put(0x80 | (value & 0x3F));
    }
}

// Code points above U+FFFF become a surrogate pair. For example, U+1F600 has offset 0xF600, so
// 0xF600>>10 = 0x3D gives 0xD83D and 0xF600&0x3FF = 0x200 gives 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    const char32_t offset = cp - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; malformed input yields U+FFFD and
// consumes one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int continuation = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, cp = lead & 0x07u, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // On any failure pos goes back to just after the lead byte, so only that byte is used up and
    // the bytes after it are decoded again as sequences of their own.
    const std::size_t start = pos;
    for (int i = 0; i < continuation; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            pos = start;
            return kReplacement;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3Fu);
    }
    // Rejects overlong forms (0xC0 0x80 decodes to 0, below the minimum 0x80), values beyond
    // U+10FFFF, and encoded surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        pos = start;
        return kReplacement;
    }
    return cp;
}

}  // namespace

std::u16string_view FitText(std::u16string_view text, std::size_t units) {
    if (text.size() <= units) {
        return text;
    }
    std::size_t length = units;
    // If the cut would fall between a high and a low surrogate, the high one is dropped too. For
    // example, with units 3 and "ab" followed by a pair, text[2] is high and text[3] is low, so 2
    // units are kept.
    if (length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length])) {
        --length;
    }
    return text.substr(0, length);
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high unit counts only when a low one follows. For example, 0xD83D 0xDE00 gives 0x10000
        // + (0x3D<<10) + 0x200 = 0x1F600, and i skips the low unit.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        AppendUtf16(out, DecodeUtf8(text, pos));
    }
    return out;
}

}  // namespace orvex
