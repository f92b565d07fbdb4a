#include "ui/MouseConnection.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "device/model/ApplyEngine.h"
#include "device/transport/HidDriverLibrary.h"
#include "platform/EventLoop.h"
#include "platform/LocalTime.h"
#include "platform/SharedLibrary.h"
#include "platform/TextCase.h"
#include "platform/Trace.h"
#include "toolkit/Controls.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/PageView.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

constexpr int kChargeAnimationStep = 2;
constexpr int kChargeAnimationEnd = 100;

std::unique_ptr<HidDriverLibrary> LoadDriverLibrary(const std::filesystem::path& folder, std::string_view baseName) {
    return std::make_unique<HidDriverLibrary>(
        platform::SharedLibrary::Load(folder / platform::SharedLibraryFileName(baseName)));
}

// Splits what the main window hands over for a library message: the code word in the high half,
// the value in the low half.
std::optional<StatusAction> DecodeConnectionValue(std::uint32_t value) {
    return DecodeHidStatus(static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF));
}

// "dwLeft = 4086, dwRight = 3901, 14:5:9": a Bluetooth status message and when it came.
std::string BluetoothStatusTrace(std::uint16_t codeWord, std::uint16_t value) {
    const platform::TimeOfDay time = platform::LocalTimeOfDay();
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), "dwLeft = %04x, dwRight = %04x, %d:%d:%d", codeWord, value, time.hour,
                  time.minute, time.second);
    return line.data();
}

// The Bluetooth link posts the mouse's notifications to the user-interface thread.
std::unique_ptr<BluetoothLink> OpenBluetoothLink(const BluetoothSystem& bluetooth,
                                                 std::shared_ptr<platform::WindowHandle> window) {
    if (!bluetooth.stack) {
        return nullptr;
    }
    return std::make_unique<BluetoothLink>(*bluetooth.stack, [window](const StatusMessage& message) {
        window->PostMessage(kBluetoothStatusMessage, message.CodeWord(), message.Value());
    });
}

}  // namespace

MouseConnection::MouseConnection(toolkit::WindowImplBase& window, ProfileSession& session,
                                 const platform::KeyboardLayout& keyboardLayout,
                                 const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth)
    : window_(window),
      session_(session),
      keyboardLayout_(keyboardLayout),
      bluetoothSystem_(std::move(bluetooth)),
      bluetooth_(OpenBluetoothLink(bluetoothSystem_, window.Handle())),
      drivers_(LoadDriverLibrary(libraryDirectory, DriverLibraries::kWiredLibrary),
               LoadDriverLibrary(libraryDirectory, DriverLibraries::kReceiverLibrary)),
      sender_(connection_, drivers_.Wired(), drivers_.Receiver(), bluetooth_ ? &bluetooth_->Channel() : nullptr,
              window.GetToolkit().GetLoop().GetClock()) {}

MouseConnection::~MouseConnection() = default;

PageView MouseConnection::View() const { return PageView(window_, keyboardLayout_); }

void MouseConnection::DetectDevices() {
    DetectCableAndReceiver();
    // A HID enumeration that cannot start counts as no Bluetooth mouse, until a device change
    // says otherwise.
    const std::optional<bool> listed =
        bluetoothSystem_.mouseListed ? bluetoothSystem_.mouseListed() : std::optional<bool>{};
    connection_.bleConnected = listed.value_or(false) ? 1 : 0;
    connection_.anyConnected = connection_.AnyChannelAttached() ? 1 : 0;
    PostConnectionSummary();
}

void MouseConnection::DetectCableAndReceiver() {
    const DriverLibraries::Presence presence = drivers_.Start(PostingTo(window_.Handle()));
    const PageView view = View();
    if (presence.wired) {
        connection_.wiredState = ConnectionMode::kAttached;
        connection_.deviceAsleep = 0;
        view.SetVisible("ms_1_sleep_label", false);
        StartChargingDisplay();
    } else {
        connection_.wiredState = ConnectionMode::kNeverAttached;
        connection_.deviceAsleep = 1;
        view.SetVisible("ms_1_sleep_label", true);
    }
    view.SetVisible("ms_1_wired", presence.wired);
    if (presence.receiver) {
        connection_.receiverState = ConnectionMode::kAttached;
        window_.SetTimer(kReceiverWatchdogTimer, ApplyEngine::kReceiverWatchdogInterval);
    } else {
        connection_.receiverState = ConnectionMode::kNeverAttached;
    }
    view.SetVisible("ms_1_wireless", presence.receiver);
}

void MouseConnection::RefreshChannelControls() { View().ShowChannelSections(connection_, session_.Lock().Current()); }

void MouseConnection::RegisterDeviceNotifications() {
    if (!bluetoothSystem_.stack) {
        return;
    }
    bluetoothSystem_.stack->WatchDeviceInterfaces(
        [mailbox = deviceBroadcasts_, handle = window_.Handle()](platform::DeviceInterfaceEvent event,
                                                                  const std::string& name) {
            const platform::LParam ticket = mailbox->Deposit({platform::DeviceBroadcast::kDeviceInterface, name});
            handle->PostMessage(kDeviceChangeMessage,
                                event == platform::DeviceInterfaceEvent::Arrival ? platform::kDeviceArrival
                                                                                 : platform::kDeviceRemoveComplete,
                                ticket);
        });
}

// Only the Bluetooth mouse's interfaces count: their names hold its vendor and product in any
// case. An arrival while the mouse is known changes nothing; a removal always runs the absence.
void MouseConnection::OnDeviceChange(platform::WParam event, platform::LParam data) {
    const std::optional<platform::DeviceBroadcast> broadcast = deviceBroadcasts_->Take(data);
    const bool deviceInterface =
        broadcast.has_value() && broadcast->deviceType == platform::DeviceBroadcast::kDeviceInterface;
    switch (event) {
        case platform::kDeviceNodesChanged:
            platform::Trace("Succuss");
            break;
        case platform::kDeviceArrival:
            platform::Trace("DBT_DEVICEARRIVAL.");
            if (deviceInterface) {
                const std::string name = platform::ToUpperCase(broadcast->name);
                platform::Trace(name);
                if (BluetoothLink::IsMouseInterface(name) && connection_.bleConnected == 0) {
                    SetBluetoothPresence(true);
                }
            }
            break;
        case platform::kDeviceRemoveComplete:
            if (deviceInterface && BluetoothLink::IsMouseInterface(broadcast->name)) {
                SetBluetoothPresence(false);
            }
            break;
        default:
            break;
    }
}

// Present: the channel looks for the mouse and registers for its notifications a moment later
// (timer 516). Absent: the registration goes; deviceAsleep stays as it is.
void MouseConnection::SetBluetoothPresence(bool present) {
    connection_.bleConnected = present ? 1 : 0;
    if (bluetooth_) {
        bluetooth_->SetMousePresent(present);
    }
    const PageView view = View();
    if (present) {
        window_.SetTimer(kBluetoothRegistrationTimer, kBluetoothRegistrationDelay);
        connection_.deviceAsleep = 0;
        view.SetVisible("ms_1_sleep_label", false);
        view.SetVisible("ms_1_BLE", true);
        RefreshChannelControls();
    } else {
        view.SetVisible("ms_1_BLE", false);
        if (connection_.receiverOnline == 0 && connection_.wiredState != ConnectionMode::kAttached) {
            view.SetVisible("ms_1_sleep_label", true);
        }
    }
    PublishConnection(present, connection_.receiverState == ConnectionMode::kAttached ||
                                   connection_.wiredState == ConnectionMode::kAttached);
}

void MouseConnection::OnBluetoothRegistrationRetry() {
    if (bluetooth_) {
        bluetooth_->RequestSubscription();
    }
}

void MouseConnection::OnBluetoothStatus(std::uint16_t codeWord, std::uint16_t value) {
    platform::Trace(BluetoothStatusTrace(codeWord, value));
    if (const std::optional<StatusAction> action = DecodeBluetoothStatus(StatusMessage::FromWords(codeWord, value))) {
        OnStatus(*action, TransportChannel::Bluetooth);
    }
}

void MouseConnection::OnReceiverConnection(std::uint32_t value) { OnConnection(TransportChannel::Receiver, value); }

void MouseConnection::OnWiredConnection(std::uint32_t value) { OnConnection(TransportChannel::Wired, value); }

void MouseConnection::OnConnection(TransportChannel channel, std::uint32_t value) {
    const std::optional<StatusAction> action = DecodeConnectionValue(value);
    if (!action) {
        return;
    }
    if (const auto* presence = std::get_if<PresenceChanged>(&*action)) {
        if (presence->attached) {
            RequestAttach(channel);
        } else {
            Detach(channel);
        }
        return;
    }
    OnStatus(*action, channel);
}

HidDriverLibrary& MouseConnection::Library(TransportChannel channel) {
    return channel == TransportChannel::Wired ? drivers_.Wired() : drivers_.Receiver();
}

void MouseConnection::RequestAttach(TransportChannel channel) {
    const bool wired = channel == TransportChannel::Wired;
    const std::int32_t state = wired ? connection_.wiredState : connection_.receiverState;
    bool& pending = wired ? wiredAttachPending_ : receiverAttachPending_;
    if (state == ConnectionMode::kAttached || pending) {
        return;
    }
    pending = true;
    window_.SetTimer(wired ? kWiredAttachTimer : kReceiverAttachTimer, kAttachSettleTime);
}

void MouseConnection::OnWiredAttachSettled() {
    if (std::exchange(wiredAttachPending_, false)) {
        AttachWired();
    }
}

void MouseConnection::OnReceiverAttachSettled() {
    if (std::exchange(receiverAttachPending_, false)) {
        AttachReceiver();
    }
}

// A detach that arrives while an attach waits comes after it: the device was never opened, so
// the attach is dropped and the detach finds the state the channel had before.
void MouseConnection::Detach(TransportChannel channel) {
    if (channel == TransportChannel::Wired) {
        wiredAttachPending_ = false;
        window_.KillTimer(kWiredAttachTimer);
        DetachWired();
    } else {
        receiverAttachPending_ = false;
        window_.KillTimer(kReceiverAttachTimer);
        DetachReceiver();
    }
}

void MouseConnection::AttachWired() {
    connection_.wiredState = ConnectionMode::kAttached;
    Library(TransportChannel::Wired).OpenFeatureDevice();
    connection_.deviceAsleep = 0;
    const PageView view = View();
    view.SetVisible("ms_1_sleep_label", false);
    view.SetVisible("ms_1_wired", true);
    RefreshChannelControls();
    chargeAnimStep_ = 0;
    StartChargingDisplay();
    PublishConnection(true, connection_.receiverState == ConnectionMode::kAttached || connection_.bleConnected != 0);
}

void MouseConnection::DetachWired() {
    if (connection_.wiredState == ConnectionMode::kDetached) {
        return;
    }
    Library(TransportChannel::Wired).CloseFeatureDevice();
    connection_.wiredState = ConnectionMode::kDetached;
    connection_.deviceAsleep = 1;
    const PageView view = View();
    view.SetVisible("ms_1_sleep_label", true);
    view.SetVisible("ms_1_wired", false);
    RefreshChannelControls();
    StopChargingDisplay();
    PublishConnection(false, connection_.receiverState == ConnectionMode::kAttached || connection_.bleConnected != 0);
}

void MouseConnection::AttachReceiver() {
    connection_.receiverState = ConnectionMode::kAttached;
    View().SetVisible("ms_1_wireless", true);
    RefreshChannelControls();
    Library(TransportChannel::Receiver).OpenFeatureDevice();
    window_.SetTimer(kReceiverWatchdogTimer, ApplyEngine::kReceiverWatchdogInterval);
    PublishConnection(true, connection_.wiredState == ConnectionMode::kAttached || connection_.bleConnected != 0);
}

// receiverOnline keeps its value.
void MouseConnection::DetachReceiver() {
    if (connection_.receiverState == ConnectionMode::kDetached) {
        return;
    }
    connection_.receiverState = ConnectionMode::kDetached;
    View().SetVisible("ms_1_wireless", false);
    Library(TransportChannel::Receiver).CloseFeatureDevice();
    RefreshChannelControls();
    window_.KillTimer(kReceiverWatchdogTimer);
    PublishConnection(false, connection_.wiredState == ConnectionMode::kAttached || connection_.bleConnected != 0);
}

void MouseConnection::PublishConnection(bool connected, bool otherChannelConnected) {
    if (otherChannelConnected) {
        return;
    }
    connection_.anyConnected = connected ? 1 : 0;
    PostConnectionSummary();
}

void MouseConnection::PostConnectionSummary() { window_.Handle()->PostMessage(kConnectionSummaryMessage); }

// The mouse behind the receiver said nothing for the watchdog's time (the main window has
// stopped the timer). deviceAsleep is left as it is.
void MouseConnection::OnReceiverWatchdog() {
    connection_.receiverOnline = 0;
    View().SetVisible("ms_1_wireless", false);
    RefreshChannelControls();
    if (connection_.bleConnected == 0 && connection_.wiredState != ConnectionMode::kAttached) {
        View().SetVisible("ms_1_sleep_label", true);
    }
}

// A change the mouse made itself becomes the current and the applied profile (and is saved);
// then the page shows it.
// Over Bluetooth the polling rate keeps the mouse's own value, which no control shows.
void MouseConnection::OnStatus(const StatusAction& action, TransportChannel channel) {
    const bool bluetooth = channel == TransportChannel::Bluetooth;
    if (const auto* battery = std::get_if<BatteryStatus>(&action)) {
        if (bluetooth) {
            OnBluetoothBattery(*battery);
        } else {
            OnBattery(*battery);
        }
        return;
    }
    if (const auto* acknowledgement = std::get_if<Acknowledgement>(&action)) {
        sender_.SetAcknowledged(acknowledgement->accepted);
        return;
    }
    if (!FollowDeviceStatus(session_, action)) {
        return;  // no current profile yet
    }
    const PageView view = View();
    if (const auto* stage = std::get_if<DpiStageChanged>(&action)) {
        view.ShowDpiStage(stage->dpiStage);
        const std::int32_t dpiValue = session_.Lock().Current()->dpiValue[static_cast<std::size_t>(stage->dpiStage)];
        window_.Handle()->PostMessage(kDpiStageMessage, 0, dpiValue);
    } else if (const auto* rate = std::get_if<PollingRateChanged>(&action); rate != nullptr && !bluetooth) {
        view.ShowPollingRate(rate->pollingRate);
    } else if (const auto* light = std::get_if<LightModeChanged>(&action)) {
        view.ShowLightMode(light->lightMode);
    }
}

void MouseConnection::OnBattery(const BatteryStatus& status) {
    window_.SetTimer(kReceiverWatchdogTimer, ApplyEngine::kReceiverWatchdogInterval);  // restarts it
    const bool wired = connection_.wiredState == ConnectionMode::kAttached;
    const PageView view = View();
    if (wired) {
        // Over the cable: the mouse is charging, and the receiver is not what talks.
        connection_.receiverOnline = 0;
        view.SetVisible("ms_1_wireless", false);
        RefreshChannelControls();
    } else if (connection_.receiverOnline == 0) {
        connection_.receiverOnline = 1;
        view.SetVisible("ms_1_wireless", true);
        RefreshChannelControls();
    }
    const BatteryDisplay display = HidBatteryDisplay(status, wired);
    if (display.mode == BatteryDisplay::Mode::Charging) {
        StartChargingDisplay();
    } else {
        window_.KillTimer(kChargeAnimationTimer);
        view.ShowBatteryPercent(display.percent);
    }
    if (!wired) {
        connection_.deviceAsleep = 0;
        view.SetVisible("ms_1_sleep_label", false);
    }
}

// Over Bluetooth the battery says nothing about the receiver or whether the mouse is awake.
void MouseConnection::OnBluetoothBattery(const BatteryStatus& status) {
    const BatteryDisplay display = BluetoothBatteryDisplay(status);
    if (display.mode == BatteryDisplay::Mode::Charging) {
        StartChargingDisplay();
        return;
    }
    window_.KillTimer(kChargeAnimationTimer);
    if (display.mode == BatteryDisplay::Mode::Percent) {
        View().ShowBatteryPercent(display.percent);
    }
}

void MouseConnection::StartChargingDisplay() {
    View().ShowChargingLabel();
    window_.SetTimer(kChargeAnimationTimer, kChargeAnimationInterval);
}

void MouseConnection::StopChargingDisplay() {
    View().ClearBatteryLabel();
    window_.KillTimer(kChargeAnimationTimer);
}

// The charging display sweeps the power bar 0, 2, ... 100 and starts again, one step a tick.
void MouseConnection::OnChargeAnimationTick() {
    if (auto* power = window_.FindControl<toolkit::ProgressBar>("ms_1_progress_power")) {
        power->SetValue(chargeAnimStep_);
    }
    chargeAnimStep_ += kChargeAnimationStep;
    if (chargeAnimStep_ > kChargeAnimationEnd) {
        chargeAnimStep_ = 0;
    }
}

}  // namespace orvex::ui
