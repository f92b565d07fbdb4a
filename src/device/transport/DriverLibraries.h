#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "device/model/DeviceStatus.h"
#include "device/transport/DriverWindow.h"
#include "device/transport/HidDriverLibrary.h"
#include "device/transport/ReportChannels.h"
#include "platform/Message.h"

namespace orvex {

// Both HID driver libraries, loaded and torn down in the program's order: the wired library
// first, then the receiver library; at the end the receiver's device and monitor are closed,
// then the wired ones, and the wired library is released before the receiver library. Nothing
// may call into them any more when this ends (the apply worker has ended before).
// A message of one of the driver libraries' monitors, decoded: the channel it came over and what
// it says (nothing for a value that is dropped).
struct DriverMessage {
    TransportChannel channel = TransportChannel::None;
    std::optional<StatusAction> action;
};

// The driver message that message is, or nothing when it is not one: a data message carries a
// status message (code word, value), a presence message attach (1) or detach (0).
[[nodiscard]] std::optional<DriverMessage> DecodeDriverMessage(const platform::Message& message);

class DriverLibraries {
public:
    static constexpr std::string_view kWiredLibrary = "hiddriver_2";
    static constexpr std::string_view kReceiverLibrary = "hiddriver_1";

    // The attach state each channel starts with.
    struct Presence {
        bool wired = false;
        bool receiver = false;
    };

    // Loads both libraries from folder: the wired library first, then the receiver library.
    explicit DriverLibraries(const std::filesystem::path& folder);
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
