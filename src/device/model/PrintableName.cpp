#include "device/model/PrintableName.h"

#include <array>
#include <cstdio>

#include "device/model/NameCharacters.h"
#include "device/model/TextField.h"

namespace orvex {
namespace {

bool NeedsEscape(char16_t unit) { return unit == u'\\' || IsControlCharacter(unit) || IsBidiControl(unit); }

std::string Escape(char16_t unit) {
    if (unit == u'\\') {
        return "\\\\";
    }
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), unit <= 0xFF ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(unit));
    return text.data();
}

}  // namespace

// The characters escaped are single units outside the surrogate range, so the text between two
// of them converts on its own without splitting a surrogate pair.
std::string PrintableName(std::u16string_view name) {
    std::string printed;
    std::size_t plainStart = 0;
    for (std::size_t index = 0; index < name.size(); ++index) {
        if (NeedsEscape(name[index])) {
            printed += ToUtf8(name.substr(plainStart, index - plainStart)) + Escape(name[index]);
            plainStart = index + 1;
        }
    }
    return printed + ToUtf8(name.substr(plainStart));
}

std::string PrintableName(std::string_view name) { return PrintableName(ToUtf16(name)); }

}  // namespace orvex
