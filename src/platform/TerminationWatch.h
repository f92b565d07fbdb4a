#pragma once

#include <memory>

#include "platform/Message.h"
#include "platform/Window.h"

namespace orvex::platform {

// The system's requests that the program end: SIGTERM (a logout, `kill`) and SIGINT (Ctrl+C in
// the terminal that started it). While a watch lives, such a request does not end the process on
// the spot: it reaches window as message (wParam: the signal's number), posted from a thread of
// the watch, so that the program ends the way its own Exit ends it, writing what is still to be
// saved first. A request made while the window is already ending changes nothing. Requests that
// come before the watch or after it end the process as the system's default has it.
//
// The signals' handling belongs to the whole process: one watch at a time.
class TerminationWatch {
public:
    // Where no watch can be set up (no pipe, no thread), the signals keep their default handling
    // and a trace says so.
    TerminationWatch(std::shared_ptr<WindowHandle> window, MessageId message);
    // Puts the signals' handling back as it was.
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // Whether requests reach the window.
    [[nodiscard]] bool IsWatching() const { return relay_ != nullptr; }

private:
    class Relay;
    std::unique_ptr<Relay> relay_;
};

}  // namespace orvex::platform
