#include "device/transport/HeadlessLink.h"

#include <utility>

namespace orvex {
namespace {

// The link's own messages for what the Bluetooth stack reports.
constexpr platform::MessageId kBluetoothStatus = 1;        // wParam code word, lParam value
constexpr platform::MessageId kBluetoothPresence = 2;      // wParam 1 present, 0 absent

std::optional<StatusAction> DecodeBluetoothData(const platform::Message& message) {
    return DecodeBluetoothStatus(StatusMessage::FromWords(static_cast<std::uint16_t>(message.wParam),
                                                          static_cast<std::uint16_t>(message.lParam)));
}

// A presence message's wParam: 1 attached, 0 detached; other values are ignored.
std::optional<StatusAction> DecodePresence(platform::WParam wParam) {
    if (wParam > 1) {
        return std::nullopt;
    }
    return PresenceChanged{wParam == 1};
}

std::optional<StatusAction> DecodeData(const platform::Message& message) {
    return DecodeHidStatus(static_cast<std::uint16_t>(message.wParam), static_cast<std::uint16_t>(message.lParam));
}

}  // namespace

HeadlessLink::HeadlessLink(platform::Clock& clock, Observer observer, BluetoothSystem bluetooth)
    : clock_(clock),
      bluetoothSystem_(std::move(bluetooth)),
      bluetooth_(bluetoothSystem_.stack ? std::make_unique<BluetoothLink>(
                                              *bluetoothSystem_.stack,
                                              [this](const StatusMessage& message) {
                                                  queue_.Post({kBluetoothStatus, message.CodeWord(), message.Value()});
                                              })
                                        : nullptr),
      sender_(connection_, drivers_.Wired(), drivers_.Receiver(), bluetooth_ ? &bluetooth_->Channel() : nullptr,
              clock),
      observer_(std::move(observer)),
      thread_(queue_, [this](const platform::Message& message) { Handle(message); }) {
    const DriverLibraries::Presence presence =
        drivers_.Start([this](platform::MessageId id, platform::WParam wParam, platform::LParam lParam) {
            queue_.Post({id, wParam, lParam});
        });
    if (presence.wired) {
        connection_.wiredState = ConnectionMode::kAttached;
        connection_.deviceAsleep = 0;
    }
    if (presence.receiver) {
        connection_.receiverState = ConnectionMode::kAttached;
    }
    UpdateAnyConnected();
    if (bluetoothSystem_.stack) {
        bluetoothSystem_.stack->WatchDeviceInterfaces(
            [this](platform::DeviceInterfaceEvent event, const std::string& name) {
                if (BluetoothLink::IsMouseInterface(name)) {
                    queue_.Post({kBluetoothPresence, event == platform::DeviceInterfaceEvent::Arrival ? 1U : 0U});
                }
            });
        if (bluetoothSystem_.mouseListed && bluetoothSystem_.mouseListed().value_or(false)) {
            queue_.Post({kBluetoothPresence, 1});
        }
    }
    thread_.Start();
}

HeadlessLink::~HeadlessLink() { thread_.Stop(); }

bool HeadlessLink::WaitForChannel(std::chrono::milliseconds timeout) {
    return WaitUntil(
        [](const ConnectionMode& connection) {
            return connection.wiredState == ConnectionMode::kAttached ||
                   (connection.receiverState == ConnectionMode::kAttached && connection.receiverOnline != 0) ||
                   connection.bleConnected != 0;
        },
        timeout);
}

bool HeadlessLink::WaitUntil(const std::function<bool(const ConnectionMode&)>& condition,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(changedMutex_);
    return changed_.wait_for(lock, timeout, [&] { return condition(connection_); });
}

void HeadlessLink::Handle(const platform::Message& message) {
    Event event{TransportChannel::None, message, std::nullopt};
    if (message.id == kWiredDriverIds.dataMessage || message.id == kWiredDriverIds.presenceMessage) {
        event.channel = TransportChannel::Wired;
    } else if (message.id == kReceiverDriverIds.dataMessage || message.id == kReceiverDriverIds.presenceMessage) {
        event.channel = TransportChannel::Receiver;
    } else if (message.id == kBluetoothStatus || message.id == kBluetoothPresence) {
        event.channel = TransportChannel::Bluetooth;
    } else {
        return;
    }
    const bool presence = message.id == kWiredDriverIds.presenceMessage ||
                          message.id == kReceiverDriverIds.presenceMessage || message.id == kBluetoothPresence;
    if (presence) {
        event.action = DecodePresence(message.wParam);
    } else {
        event.action = event.channel == TransportChannel::Bluetooth ? DecodeBluetoothData(message) : DecodeData(message);
    }
    if (event.action) {
        Follow(event.channel, *event.action);
    }
    if (observer_) {
        observer_(event, connection_);
    }
    // Passing through the lock keeps a waiter from missing the change between its check and its
    // wait.
    {
        const std::lock_guard lock(changedMutex_);
    }
    changed_.notify_all();
}

// A battery status over Bluetooth says nothing about the other channels.
void HeadlessLink::Follow(TransportChannel channel, const StatusAction& action) {
    const auto* presence = std::get_if<PresenceChanged>(&action);
    if (presence != nullptr && channel == TransportChannel::Bluetooth) {
        FollowBluetoothPresence(presence->attached);
    } else if (presence != nullptr) {
        FollowPresence(channel, presence->attached);
    } else if (std::holds_alternative<BatteryStatus>(action) && channel != TransportChannel::Bluetooth) {
        FollowBattery();
    } else if (const auto* acknowledgement = std::get_if<Acknowledgement>(&action)) {
        sender_.SetAcknowledged(acknowledgement->accepted);
    }
}

void HeadlessLink::FollowPresence(TransportChannel channel, bool attached) {
    const bool wired = channel == TransportChannel::Wired;
    HidDriverLibrary& library = wired ? drivers_.Wired() : drivers_.Receiver();
    std::atomic<std::int32_t>& state = wired ? connection_.wiredState : connection_.receiverState;
    const std::int32_t wanted = attached ? ConnectionMode::kAttached : ConnectionMode::kDetached;
    if (state == wanted) {
        return;  // a repeated message
    }
    if (attached) {
        clock_.SleepFor(kAttachSettleTime);
        library.OpenFeatureDevice();
    } else {
        library.CloseFeatureDevice();
    }
    state = wanted;
    if (wired) {
        connection_.deviceAsleep = attached ? 0 : 1;
    }
    UpdateAnyConnected();
}

// A battery status while the cable is in comes over the cable; otherwise it proves that the
// mouse behind the receiver is awake.
void HeadlessLink::FollowBattery() {
    if (connection_.wiredState == ConnectionMode::kAttached) {
        connection_.receiverOnline = 0;
        return;
    }
    connection_.receiverOnline = 1;
    connection_.deviceAsleep = 0;
}

// The channel needs the mouse's address, which the subscription records, before it can write;
// the mouse gets the same moment the window gives it.
void HeadlessLink::FollowBluetoothPresence(bool present) {
    if ((connection_.bleConnected != 0) == present) {
        return;  // a repeated message
    }
    if (!present) {
        connection_.bleConnected = 0;
        bluetooth_->SetMousePresent(false);
        UpdateAnyConnected();
        return;
    }
    bluetooth_->SetMousePresent(true);
    clock_.SleepFor(kBluetoothSettleTime);
    bluetooth_->RequestSubscription();
    bluetooth_->Flush();
    connection_.bleConnected = 1;
    connection_.deviceAsleep = 0;
    UpdateAnyConnected();
}

void HeadlessLink::UpdateAnyConnected() { connection_.anyConnected = connection_.AnyChannelAttached() ? 1 : 0; }

}  // namespace orvex
