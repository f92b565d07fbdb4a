/*
 * Writes each byte as two upper-case hex digits, high nibble first, with separator only between
 * bytes: {0x9A, 0x05} with "-" gives "9A-05".
 */
#include "sim/HexText.h"

namespace orvex::sim {

std::string HexText(std::span<const std::uint8_t> bytes, std::string_view separator) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += separator;
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace orvex::sim
