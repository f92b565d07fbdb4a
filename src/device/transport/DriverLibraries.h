#pragma once

#include <memory>
#include <string_view>

#include "device/transport/DriverWindow.h"
#include "device/transport/HidDriverLibrary.h"

namespace orvex {

// Both HID driver libraries, loaded and torn down in the program's order: the wired library
// first, then the receiver library; at the end the receiver's device and monitor are closed,
// then the wired ones, and the wired library is released before the receiver library. Nothing
// may call into them any more when this ends (the apply worker has ended before).
class DriverLibraries {
public:
    static constexpr std::string_view kWiredLibrary = "hiddriver_2";
    static constexpr std::string_view kReceiverLibrary = "hiddriver_1";

    // The attach state each channel starts with.
    struct Presence {
        bool wired = false;
        bool receiver = false;
    };

    // Loads both libraries from the program's folder.
    DriverLibraries();
    DriverLibraries(std::unique_ptr<HidDriverLibrary> wired, std::unique_ptr<HidDriverLibrary> receiver);
    ~DriverLibraries();
    DriverLibraries(const DriverLibraries&) = delete;
    DriverLibraries& operator=(const DriverLibraries&) = delete;

    [[nodiscard]] HidDriverLibrary& Wired() { return *wired_; }
    [[nodiscard]] HidDriverLibrary& Receiver() { return *receiver_; }

    // Chooses each library's device, starts its monitor posting through post and opens the
    // device: the wired channel first, then the receiver.
    Presence Start(const DriverWindow::Post& post);

private:
    std::unique_ptr<HidDriverLibrary> wired_;
    std::unique_ptr<HidDriverLibrary> receiver_;
};

}  // namespace orvex
