/*
 * Assigns Windows-style virtual keys to layout positions by running rules in order over an
 * Assignment, which records each position's key and the set of keys already taken. Each rule sees
 * only the positions still at 0 that type something. A key a rule returns is kept only if no
 * position has taken it first. OemVirtualKeyOfCharacter is a linear search of a fixed character
 * table.
 */
#include "platform/linux/VirtualKeyAssignment.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <utility>

namespace orvex::platform {
namespace {

// Several characters share a key, such as '=' and '+' on 0xBB; when two base characters of one
// layout map to the same key, the position earlier in the span keeps it.
constexpr std::array<std::pair<char32_t, std::uint32_t>, 18> kOemCharacters{{
    {U';', 0xBA}, {U'=', 0xBB}, {U'+', 0xBB}, {U',', 0xBC}, {U'-', 0xBD}, {U'.', 0xBE},
    {U'/', 0xBF}, {U'`', 0xC0}, {U'[', 0xDB}, {U'\\', 0xDC}, {U']', 0xDD}, {U'\'', 0xDE},
    {U'ü', 0xBA}, {U'ö', 0xC0}, {U'ä', 0xDE}, {U'ß', 0xDB}, {U'å', 0xDD}, {U'ñ', 0xC0},
}};

// The OEM keys of every layout first, then the two that only Brazilian keyboards have.
constexpr std::array<std::uint32_t, 15> kOemVirtualKeys{
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE2, 0xC1, 0xC2,
};

std::uint32_t LetterOrDigit(char32_t character) {
    if (character >= U'a' && character <= U'z') {
        // Lower-case letters become their upper-case codes; for example U'q' (0x71) gives 0x71 -
        // 0x61 + 0x41 = 0x51, which is 'Q'.
        return character - U'a' + 'A';
    }
    const bool upperLetter = character >= U'A' && character <= U'Z';
    const bool digit = character >= U'0' && character <= U'9';
    return upperLetter || digit ? static_cast<std::uint32_t>(character) : 0;
}

std::uint32_t Digit(char32_t character) {
    return character >= U'0' && character <= U'9' ? static_cast<std::uint32_t>(character) : 0;
}

class Assignment {
public:
    explicit Assignment(std::span<const CharacterKey> keys) : keys_(keys), virtualKeys_(keys.size(), 0) {}

    // Offers each position without a virtual key the one rule gives it, if no position holds it.
    void Apply(const std::function<std::uint32_t(const CharacterKey&)>& rule) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (virtualKeys_[i] != 0 || TypesNothing(keys_[i])) {
                continue;
            }
            const std::uint32_t virtualKey = rule(keys_[i]);
            // insert's second member is false when the key is already taken, so the position stays
            // 0 and is left for a later rule.
            if (virtualKey != 0 && taken_.insert(virtualKey).second) {
                virtualKeys_[i] = virtualKey;
            }
        }
    }

    [[nodiscard]] std::uint32_t FirstFreeOemKey() const {
        const auto free = std::find_if(kOemVirtualKeys.begin(), kOemVirtualKeys.end(),
                                       [this](std::uint32_t key) { return !taken_.contains(key); });
        // Gives 0 when all fifteen keys are taken, which leaves the position without a key.
        return free == kOemVirtualKeys.end() ? 0 : *free;
    }

    [[nodiscard]] std::vector<std::uint32_t> Result() && { return std::move(virtualKeys_); }

private:
    static bool TypesNothing(const CharacterKey& key) { return key.base == 0 && key.shifted == 0; }

    std::span<const CharacterKey> keys_;
    std::vector<std::uint32_t> virtualKeys_;
    std::set<std::uint32_t> taken_;
};

}  // namespace

std::uint32_t OemVirtualKeyOfCharacter(char32_t character) {
    const auto found = std::find_if(kOemCharacters.begin(), kOemCharacters.end(),
                                    [character](const auto& entry) { return entry.first == character; });
    return found == kOemCharacters.end() ? 0 : found->second;
}

std::vector<std::uint32_t> AssignVirtualKeys(std::span<const CharacterKey> keys) {
    Assignment assignment(keys);
    assignment.Apply([](const CharacterKey& key) { return LetterOrDigit(key.base); });
    assignment.Apply([](const CharacterKey& key) { return Digit(key.shifted); });
    assignment.Apply([](const CharacterKey& key) { return OemVirtualKeyOfCharacter(key.base); });
    assignment.Apply([](const CharacterKey& key) { return key.usVirtualKey; });
    // FirstFreeOemKey is called again for each position, and Apply inserts into taken_ as it goes,
    // so successive unassigned positions get successive free OEM keys.
    assignment.Apply([&assignment](const CharacterKey&) { return assignment.FirstFreeOemKey(); });
    return std::move(assignment).Result();
}

}  // namespace orvex::platform
