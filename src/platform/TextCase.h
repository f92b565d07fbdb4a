#pragma once

#include <string>
#include <string_view>

namespace orvex::platform {

// The upper-case form of a UTF-8 text, character by character ("ü" gives "Ü"; characters
// without a single upper-case form, such as "ß", stay). Malformed bytes are kept as they are.
std::string ToUpperCase(std::string_view text);

}  // namespace orvex::platform
