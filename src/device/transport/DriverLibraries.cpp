#include "device/transport/DriverLibraries.h"

#include <utility>

namespace orvex {

DriverLibraries::DriverLibraries() {
    wired_ = HidDriverLibrary::LoadFromProgramFolder(kWiredLibrary);
    receiver_ = HidDriverLibrary::LoadFromProgramFolder(kReceiverLibrary);
}

DriverLibraries::DriverLibraries(std::unique_ptr<HidDriverLibrary> wired, std::unique_ptr<HidDriverLibrary> receiver)
    : wired_(std::move(wired)), receiver_(std::move(receiver)) {}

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
