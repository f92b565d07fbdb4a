#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex::sim {

// Bytes as two-digit upper-case hex numbers joined by separator: "09 40 05".
std::string HexText(std::span<const std::uint8_t> bytes, std::string_view separator = " ");

}  // namespace orvex::sim
