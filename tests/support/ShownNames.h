#pragma once

#include <string>
#include <string_view>

namespace orvex::test {

// The window shows every profile and macro name isolated from the text around it, between
// FSI (U+2068) and PDI (U+2069).
inline constexpr std::string_view kIsolateStart = "\u2068";
inline constexpr std::string_view kIsolateEnd = "\u2069";

// A plain name as the window shows it.
inline std::string Isolated(std::string_view name) {
    return std::string(kIsolateStart) + std::string(name) + std::string(kIsolateEnd);
}

// The name a row shows, for tests about which names are listed: the row's text without the
// isolation around it. A row that does not isolate its name gives a text that no name equals.
inline std::string NameShownBy(std::string_view rowText) {
    const std::size_t marks = kIsolateStart.size() + kIsolateEnd.size();
    if (rowText.size() >= marks && rowText.starts_with(kIsolateStart) && rowText.ends_with(kIsolateEnd)) {
        return std::string(rowText.substr(kIsolateStart.size(), rowText.size() - marks));
    }
    return "not isolated: " + std::string(rowText);
}

}  // namespace orvex::test
