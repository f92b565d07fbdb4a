#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "device/model/DeviceStatus.h"
#include "device/model/ProfileSession.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/DriverLibraries.h"
#include "device/transport/ReportChannels.h"
#include "device/transport/ReportSender.h"
#include "platform/DeviceBroadcast.h"
#include "platform/Message.h"

namespace orvex {
class HidDriverLibrary;
}

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

class PageView;

// The mouse on its three channels as the settings page follows it: which channels hold it (the
// cable's and the receiver's driver libraries, the Bluetooth mouse's interfaces), what it says
// on each (battery and charging, changes made with its own buttons, acknowledgements), and the
// page's indicators of both. The sender that every report leaves through lives here too.
//
// Everything runs on the user-interface thread, driven by the main window's messages and
// timers; the apply worker only reads the connection state and sends through the sender.
class MouseConnection {
public:
    // Loads the driver libraries from libraryDirectory and opens the Bluetooth channel over
    // bluetooth. window shows the page and owns the timers and the handle the messages come to;
    // session holds the profile the mouse's own changes go to. Both outlive this object.
    MouseConnection(toolkit::WindowImplBase& window, ProfileSession& session,
                    const platform::KeyboardLayout& keyboardLayout, const std::filesystem::path& libraryDirectory,
                    BluetoothSystem bluetooth);
    ~MouseConnection();
    MouseConnection(const MouseConnection&) = delete;
    MouseConnection& operator=(const MouseConnection&) = delete;

    [[nodiscard]] ConnectionMode& Connection() { return connection_; }
    [[nodiscard]] ReportSender& Sender() { return sender_; }

    // The presence of the mouse on each channel at start-up.
    void DetectDevices();
    // From now on, the Bluetooth mouse's interfaces arriving and going away reach the main
    // window as message 537.
    void RegisterDeviceNotifications();
    // The Bluetooth mouse became present or absent.
    void SetBluetoothPresence(bool present);
    // Shows the sections the channels allow and the lighting rows of the current effect.
    void RefreshChannelControls();

    // Device messages, already decoded by the main window: 537 (event, data), the receiver's
    // and the wired library's status and presence values.
    void OnDeviceChange(platform::WParam event, platform::LParam data);
    void OnReceiverConnection(std::uint32_t value);
    void OnWiredConnection(std::uint32_t value);
    // A status message the mouse notified over Bluetooth, on the user-interface thread.
    void OnBluetoothStatus(std::uint16_t codeWord, std::uint16_t value);
    // Timers 512, 515 and 516 of the main window.
    void OnReceiverWatchdog();
    void OnChargeAnimationTick();
    void OnBluetoothRegistrationRetry();
    // Timers 517 and 518: the pause given to a cable or receiver that has just appeared is over.
    void OnWiredAttachSettled();
    void OnReceiverAttachSettled();

private:
    [[nodiscard]] PageView View() const;
    void DetectCableAndReceiver();

    // A value of the wired or the receiver library: presence or a status message.
    void OnConnection(TransportChannel channel, std::uint32_t value);
    // An attach waits kAttachSettleTime on the channel's timer; a second one meanwhile, or one
    // while attached, is ignored. A detach cancels a waiting attach.
    void RequestAttach(TransportChannel channel);
    void Detach(TransportChannel channel);
    void AttachWired();
    void DetachWired();
    void AttachReceiver();
    void DetachReceiver();
    // anyConnected follows a change of one channel unless another channel holds the mouse.
    void PublishConnection(bool connected, bool otherChannelConnected);
    void PostConnectionSummary();
    HidDriverLibrary& Library(TransportChannel channel);

    // A status message of the mouse over channel.
    void OnStatus(const StatusAction& action, TransportChannel channel);
    void OnBattery(const BatteryStatus& status);
    void OnBluetoothBattery(const BatteryStatus& status);
    void StartChargingDisplay();
    void StopChargingDisplay();

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    const platform::KeyboardLayout& keyboardLayout_;
    ConnectionMode connection_;
    // The charging display's progress value, 0..100, advanced by timer 515.
    int chargeAnimStep_ = 0;
    // An attach message waits for its timer (517 cable, 518 receiver).
    bool wiredAttachPending_ = false;
    bool receiverAttachPending_ = false;
    // Device-change messages carry their interface names through it; shared with the stack's
    // thread that posts them.
    std::shared_ptr<platform::DeviceBroadcastMailbox> deviceBroadcasts_ =
        std::make_shared<platform::DeviceBroadcastMailbox>();
    // The stack goes after the link registered with it.
    BluetoothSystem bluetoothSystem_;
    std::unique_ptr<BluetoothLink> bluetooth_;
    DriverLibraries drivers_;
    ReportSender sender_;
};

}  // namespace orvex::ui
