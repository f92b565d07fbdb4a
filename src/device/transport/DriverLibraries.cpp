/*
 * Loads the wired and receiver HID driver libraries from one folder, starts them in that order,
 * and turns their monitors' window messages into actions tagged with a channel.
 * DecodeDriverMessage compares a message's id with each library's data and presence ids. The
 * destructor closes both devices and monitors before either library is released.
 */
#include "device/transport/DriverLibraries.h"

#include <string_view>
#include <utility>

namespace orvex {

namespace {

// The base name is turned into the platform's library file name before it is joined to folder.
std::unique_ptr<HidDriverLibrary> LoadDriverLibrary(const std::filesystem::path& folder, std::string_view baseName) {
    return std::make_unique<HidDriverLibrary>(
        platform::SharedLibrary::Load(folder / platform::SharedLibraryFileName(baseName)));
}

}  // namespace

std::optional<DriverMessage> DecodeDriverMessage(const platform::Message& message) {
    // The wired ids are compared first, so an id present in both sets is attributed to the wired
    // channel.
    for (const auto& [ids, channel] : {std::pair{kWiredDriverIds, TransportChannel::Wired},
                                       std::pair{kReceiverDriverIds, TransportChannel::Receiver}}) {
        if (message.id == ids.dataMessage) {
            // wParam carries the code word and lParam the value, each cut to its low 16 bits.
            return DriverMessage{channel, DecodeHidStatus(static_cast<std::uint16_t>(message.wParam),
                                                          static_cast<std::uint16_t>(message.lParam))};
        }
        if (message.id == ids.presenceMessage) {
            return DriverMessage{channel, DecodeHidPresence(message.wParam)};
        }
    }
    return std::nullopt;
}

// The order is the program's: the wired library is loaded first.
DriverLibraries::DriverLibraries(const std::filesystem::path& folder)
    : wired_(LoadDriverLibrary(folder, kWiredLibrary)), receiver_(LoadDriverLibrary(folder, kReceiverLibrary)) {}

// Members are destroyed in reverse order, which would release the receiver first. The explicit
// resets release the wired library first, after all four close calls have run.
DriverLibraries::~DriverLibraries() {
    receiver_->CloseFeatureDevice();
    receiver_->CloseDevMonitor();
    wired_->CloseFeatureDevice();
    wired_->CloseDevMonitor();
    wired_.reset();
    receiver_.reset();
}

DriverLibraries::Presence DriverLibraries::Start(const DriverWindow::Post& post) {
    Presence presence;
    presence.wired = wired_->Start(kWiredDriverIds, post);
    presence.receiver = receiver_->Start(kReceiverDriverIds, post);
    return presence;
}

}  // namespace orvex
