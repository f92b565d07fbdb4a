#pragma once

#include <cstdint>

class QKeyEvent;

namespace orvex::toolkit::qt {

// The virtual key of a key the user pressed in a window of the program, as key fields take it:
// letters and digits by what they type, the function, editing, navigation and keypad keys,
// and the modifiers left and right apart where the native key code tells them apart (left
// otherwise). 0 for a key without a virtual key.
std::uint32_t VirtualKeyOfKeyEvent(const QKeyEvent& event);

}  // namespace orvex::toolkit::qt
