/*
 * Builds and drives the mouse's three channels. The constructor opens the Bluetooth link only when
 * a stack is given, loads the driver libraries, and hands the sender both libraries and the link's
 * channel, or null when there is no link. Follow later applies presence effects to the libraries
 * and the link. The other methods forward to the drivers or the stack, and do nothing when the
 * Bluetooth part is absent.
 */
#include "device/transport/MouseChannels.h"

#include <utility>

namespace orvex {
namespace {

std::unique_ptr<BluetoothLink> OpenBluetoothLink(const BluetoothSystem& bluetooth, GattChannel::StatusHandler onStatus,
                                                 BluetoothLink::Subscribed onSubscribed) {
    // Without a stack there is no link, and every later Bluetooth step checks for that null.
    if (!bluetooth.stack) {
        return nullptr;
    }
    return std::make_unique<BluetoothLink>(*bluetooth.stack, std::move(onStatus), std::move(onSubscribed));
}

}  // namespace

// The initialisers run in declaration order: the link is built from bluetoothSystem_ because the
// parameter has already been moved from, and sender_ comes last because it needs drivers_ and
// bluetooth_ already built.
MouseChannels::MouseChannels(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth,
                             const ConnectionMode& connection, platform::Clock& clock,
                             GattChannel::StatusHandler onBluetoothStatus,
                             BluetoothLink::Subscribed onBluetoothSubscribed)
    : bluetoothSystem_(std::move(bluetooth)),
      bluetooth_(OpenBluetoothLink(bluetoothSystem_, std::move(onBluetoothStatus), std::move(onBluetoothSubscribed))),
      drivers_(libraryDirectory),
      sender_(connection, drivers_.Wired(), drivers_.Receiver(), bluetooth_ ? &bluetooth_->Channel() : nullptr,
              clock) {}

DriverLibraries::Presence MouseChannels::StartDrivers(const DriverWindow::Post& post) { return drivers_.Start(post); }

bool MouseChannels::BluetoothMouseListed() const {
    // A missing callback, or one with no answer, counts as not listed.
    return bluetoothSystem_.mouseListed && bluetoothSystem_.mouseListed().value_or(false);
}

void MouseChannels::WatchDeviceInterfaces(platform::DeviceInterfaceHandler onEvent) {
    if (bluetoothSystem_.stack) {
        bluetoothSystem_.stack->WatchDeviceInterfaces(std::move(onEvent));
    }
}

void MouseChannels::Follow(const PresenceEffects& effects) {
    // The cable's effect is applied before the receiver's. Each device is opened or closed only
    // when its effect asks for that, and is otherwise left as it is.
    for (const auto& [open, library] : {std::pair{effects.wiredDevice, &drivers_.Wired()},
                                        std::pair{effects.receiverDevice, &drivers_.Receiver()}}) {
        if (open == true) {
            library->OpenFeatureDevice();  // the result is not needed: the presence says it
        } else if (open == false) {
            library->CloseFeatureDevice();
        }
    }
    // Without a link, the Bluetooth effects are dropped.
    if (bluetooth_ == nullptr) {
        return;
    }
    if (effects.bluetoothSearch) {
        bluetooth_->SetMousePresent(*effects.bluetoothSearch);
    }
    if (effects.bluetoothSubscribe) {
        bluetooth_->RequestSubscription();
    }
}

void MouseChannels::FlushBluetooth() {
    if (bluetooth_ != nullptr) {
        bluetooth_->Flush();
    }
}

}  // namespace orvex
