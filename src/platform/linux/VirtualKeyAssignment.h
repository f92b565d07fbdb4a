#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvex::platform {

// What a letter, digit or punctuation position of a layout types.
struct CharacterKey {
    char32_t base = 0;     // with no key held; a dead key counts as its spacing character
    char32_t shifted = 0;  // with Shift held
    std::uint32_t usVirtualKey = 0;  // the position's virtual key in a US layout, 0 where US has none
};

// Gives the character positions of one layout their virtual keys, the way Windows layouts
// name them: by what they type, not where they are. Each virtual key goes to one position at
// most, so a virtual key always leads back to the position it came from. The rules, each
// applied to every position still without a key (in the given order) before the next, and
// each taking only a virtual key that no position holds yet:
//   1. base 'a'..'z' or 'A'..'Z': the upper-case letter; base '0'..'9': the digit;
//   2. shifted '0'..'9': the digit (the French top row types digits with Shift);
//   3. base punctuation or national letter (OemVirtualKeyOfCharacter);
//   4. usVirtualKey (a Russian layout's letter keys keep the US letters, the ISO key next to
//      left Shift becomes 0xE2);
//   5. the first free OEM virtual key (0xBA..0xC0, 0xDB..0xDF, 0xE2, then 0xC1, 0xC2).
// A position that types nothing, or that finds no free key, gets 0.
std::vector<std::uint32_t> AssignVirtualKeys(std::span<const CharacterKey> keys);

// The OEM virtual key Windows layouts give a character: the US punctuation keys
// (; = , - . / ` [ \ ] ' as 0xBA 0xBB 0xBC 0xBD 0xBE 0xBF 0xC0 0xDB 0xDC 0xDD 0xDE), '+' as
// 0xBB like every Windows layout, and the national letters of the German, Nordic and Spanish
// layouts (ü 0xBA, ö 0xC0, ä 0xDE, ß 0xDB, å 0xDD, ñ 0xC0). 0 for any other character.
std::uint32_t OemVirtualKeyOfCharacter(char32_t character);

}  // namespace orvex::platform
