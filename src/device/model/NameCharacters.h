#pragma once

namespace orvex {

// Characters a name may hold that act on the text around them instead of showing as
// themselves. Names come from files and other programs, so every place that shows a name to a
// person (a terminal, a window) has to keep these from acting. All of them are single UTF-16
// units outside the surrogate range.

// C0 controls, DEL and C1 controls: a terminal takes them (and the escape sequences they open)
// as commands; line and paragraph breaks among them split a name over lines.
constexpr bool IsControlCharacter(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// The explicit directional formatting characters: LRI, RLI and FSI open an isolate, PDI closes
// the innermost one.
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr bool IsIsolateInitiator(char16_t unit) { return unit >= 0x2066 && unit <= kFirstStrongIsolate; }

// The characters with the Unicode property Bidi_Control: the marks ALM, LRM and RLM, the
// embeddings and overrides LRE, RLE, LRO, RLO with their terminator PDF, and the isolates. They
// make a name read, or the text after it read, in another order than it is stored.
constexpr bool IsBidiControl(char16_t unit) {
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           IsIsolateInitiator(unit) || unit == kPopDirectionalIsolate;
}

}  // namespace orvex
