#pragma once

#include <cstdint>

namespace orvex::macros::usages {

// Keyboard usages (the Keyboard/Keypad usage page) of the keys the tests press.
inline constexpr std::uint8_t kUsageA = 4;
inline constexpr std::uint8_t kUsageB = 5;
inline constexpr std::uint8_t kUsageC = 6;
inline constexpr std::uint8_t kUsageK = 14;
inline constexpr std::uint8_t kUsageTab = 43;
inline constexpr std::uint8_t kUsageLeftCtrl = 224;

}  // namespace orvex::macros::usages
