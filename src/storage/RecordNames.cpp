/*
 * Compares and invents record names without regard to letter case. FoldCase maps one UTF-16 unit
 * through a fixed table of capital ranges, and the name functions build on it. FreeName and
 * IsFreeNameOf share one cutting and "_k" suffix rule, so IsFreeNameOf accepts the names FreeName
 * gives.
 */
#include "storage/RecordNames.h"

#include <algorithm>
#include <array>
#include <string>

namespace orvex::storage {
namespace {

// Capital letters that fold by a fixed distance to their small letters.
struct CapitalRange {
    char16_t first;
    char16_t last;
    char16_t distance;
};

// Ranges are checked in order and do not overlap; a capital adds its range's distance, e.g. U+0041
// 'A' + 0x20 gives 'a', U+0400 + 0x50 gives U+0450.
constexpr std::array<CapitalRange, 8> kCapitals{{
    {u'A', u'Z', 0x20},
    {u'\u00C0', u'\u00D6', 0x20},  // Latin-1 capitals before the multiplication sign
    {u'\u00D8', u'\u00DE', 0x20},  // and after it
    {u'\u0391', u'\u03A1', 0x20},  // Greek Alpha..Rho
    {u'\u03A3', u'\u03AB', 0x20},  // Greek Sigma..Upsilon with dialytika (U+03A2 is unassigned)
    {u'\u0400', u'\u040F', 0x50},  // Cyrillic Ie with grave..Dzhe
    {u'\u0410', u'\u042F', 0x20},  // Cyrillic A..Ya
    {u'\uFF21', u'\uFF3A', 0x20},  // full-width A..Z
}};

}  // namespace

char16_t FoldCase(char16_t unit) {
    for (const CapitalRange& range : kCapitals) {
        if (unit >= range.first && unit <= range.last) {
            return static_cast<char16_t>(unit + range.distance);
        }
    }
    return unit;
}

std::u16string FoldedName(std::u16string_view name) {
    std::u16string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    return folded;
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // The four-iterator std::equal makes names of different lengths unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

std::u16string FreeName(std::u16string_view name, std::size_t units,
                        const std::function<bool(std::u16string_view)>& taken) {
    const std::u16string_view whole = FitText(name, units);
    if (!taken(whole)) {
        return std::u16string(whole);
    }
    for (unsigned k = 1;; ++k) {
        std::u16string suffix = u"_";
        suffix += ToUtf16(std::to_string(k));
        // std::min keeps the room left for the name from wrapping below zero when units is smaller
        // than the suffix; e.g. units 8 with "Profile3" taken gives "Profil_1".
        std::u16string candidate(FitText(name, units - std::min(units, suffix.size())));
        candidate += suffix;
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

bool IsFreeNameOf(std::u16string_view name, std::u16string_view base, std::size_t units) {
    if (SameNameIgnoringCase(name, FitText(base, units))) {
        return true;
    }
    const std::size_t underscore = name.rfind(u'_');
    if (underscore == std::u16string_view::npos) {
        return false;
    }
    const std::u16string_view number = name.substr(underscore + 1);
    // Only digits without a leading zero count, as std::to_string of k from 1 never writes one:
    // "_0" and "_01" do not match.
    const bool counts = !number.empty() && number.front() != u'0' &&
                        std::ranges::all_of(number, [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
    // suffixUnits includes the underscore: "profi_12" against base "Profile3" and units 8 cuts the
    // base to 5 units, "Profi", and matches.
    const std::size_t suffixUnits = name.size() - underscore;
    return counts &&
           SameNameIgnoringCase(name.substr(0, underscore), FitText(base, units - std::min(units, suffixUnits)));
}

}  // namespace orvex::storage
