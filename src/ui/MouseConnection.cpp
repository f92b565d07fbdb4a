/*
 * Connects the mouse's three channels to the main window. Device messages and timers reach
 * OnMessage and OnTimer and become calls on the ConnectionTracker. Each answer, a PresenceEffects,
 * goes through Follow, which starts or kills timers, hands it to MouseChannels, updates the page
 * and posts the summary message. Status from the driver libraries and the Bluetooth link goes
 * through the shared StatusCoalescer; one it held back comes back as kWaitingStatusMessage, whose
 * ticket is redeemed and dispatched again. OpenChannels must run before any call that uses
 * channels_, statusPosts_ or absenceCheck_.
 */
#include "ui/MouseConnection.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "device/transport/DriverLibraries.h"
#include "platform/EventLoop.h"
#include "platform/LocalTime.h"
#include "platform/TextCase.h"
#include "platform/Trace.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/PageView.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

// The sweep shows 0, 2, ..., 100, so one full cycle is 51 ticks.
constexpr int kChargeAnimationStep = 2;
constexpr int kChargeAnimationEnd = 100;

// The main window's timer for each timer of the presence rules.
constexpr std::array<std::pair<PresenceTimer, platform::TimerId>, 4> kPresenceTimers{{
    {PresenceTimer::WiredSettle, kWiredAttachTimer},
    {PresenceTimer::ReceiverSettle, kReceiverAttachTimer},
    {PresenceTimer::ReceiverWatchdog, kReceiverWatchdogTimer},
    {PresenceTimer::BluetoothRegistration, kBluetoothRegistrationTimer},
}};

// "dwLeft = 4086, dwRight = 3901, 14:5:9": a Bluetooth status message and when it came.
std::string BluetoothStatusTrace(std::uint16_t codeWord, std::uint16_t value) {
    const platform::TimeOfDay time = platform::LocalTimeOfDay();
    std::array<char, 64> line{};
    // Both words print as four hex digits padded with zeros; the time fields are not padded.
    // snprintf truncates to the zeroed 64-byte buffer and terminates it, so the returned string
    // always ends within the buffer.
    std::snprintf(line.data(), line.size(), "dwLeft = %04x, dwRight = %04x, %d:%d:%d", codeWord, value, time.hour,
                  time.minute, time.second);
    return line.data();
}

}  // namespace

// Only references are stored here; channels_, statusPosts_ and absenceCheck_ stay empty until
// OpenChannels.
MouseConnection::MouseConnection(toolkit::WindowImplBase& window, ProfileSession& session,
                                 const platform::KeyboardLayout& keyboardLayout)
    : window_(window), session_(session), keyboardLayout_(keyboardLayout) {}

// The Bluetooth link posts the mouse's notifications to the user-interface thread, through the
// coalescer as the driver libraries do, and its registrations straight to it.
void MouseConnection::OpenChannels(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth,
                                   MouseSearch search) {
    // Kept for AbsenceTextKey, which words the absence differently depending on it.
    installedProgram_ = search.installedProgram;
    // The check reports each finding through ShowAbsence, which stores it and tells the main
    // window.
    absenceCheck_ = std::make_unique<AbsenceCheck>(window_.GetToolkit().GetLoop(), std::move(search.hidAccess),
                                                   bluetooth.stack,
                                                   [this](MouseAbsence absence) { ShowAbsence(absence); });
    // Receiver, wired and Bluetooth status messages are posted through it; a message it holds back
    // is announced as kWaitingStatusMessage, whose lParam OnMessage hands back to Take.
    statusPosts_ = std::make_shared<StatusCoalescer>(
        std::vector<platform::MessageId>{kReceiverStatusMessage, kWiredStatusMessage, kBluetoothStatusMessage},
        kWaitingStatusMessage, PostingTo(window_.Handle()));
    // The callbacks capture the shared coalescer and the window handle, not this, because they run
    // on the link's threads. A Bluetooth status travels as its code word in wParam and its value
    // in lParam; OnMessage narrows both back to 16 bits.
    channels_ = std::make_unique<MouseChannels>(
        libraryDirectory, std::move(bluetooth), tracker_.Connection(), window_.GetToolkit().GetLoop().GetClock(),
        [posts = statusPosts_](const StatusMessage& message) {
            posts->Post({kBluetoothStatusMessage, message.CodeWord(), message.Value()});
        },
        [handle = window_.Handle()] { handle->PostMessage(kBluetoothRegisteredMessage); });
}

MouseConnection::~MouseConnection() = default;

PageView MouseConnection::View() const { return PageView(window_, keyboardLayout_); }

void MouseConnection::DetectDevices() {
    // The driver libraries' monitors post through the same coalescer as the Bluetooth link.
    const DriverLibraries::Presence presence = channels_->StartDrivers(
        [posts = statusPosts_](platform::MessageId id, platform::WParam wParam, platform::LParam lParam) {
            posts->Post({id, wParam, lParam});
        });
    // The tracker starts from the drivers' wired and receiver presence and whether a Bluetooth
    // mouse is listed. Its effects are followed like those of any later event.
    Follow(tracker_.Start(presence.wired, presence.receiver, channels_->BluetoothMouseListed()));
}

void MouseConnection::RegisterDeviceNotifications() {
    // A name cannot ride in a message parameter, so it is deposited in the shared mailbox and the
    // ticket travels as lParam; OnDeviceChange takes it back. Any event other than Arrival is
    // posted as a completed removal.
    channels_->WatchDeviceInterfaces([mailbox = deviceBroadcasts_, handle = window_.Handle()](
                                        platform::DeviceInterfaceEvent event, const std::string& name) {
        const platform::LParam ticket = mailbox->Deposit({platform::DeviceBroadcast::kDeviceInterface, name});
        handle->PostMessage(kDeviceChangeMessage,
                            event == platform::DeviceInterfaceEvent::Arrival ? platform::kDeviceArrival
                                                                             : platform::kDeviceRemoveComplete,
                            ticket);
    });
}

void MouseConnection::SetBluetoothPresence(bool present) { Follow(tracker_.SetBluetoothPresence(present)); }

// The profile is read first: the session lock is never held while the toolkit is called.
void MouseConnection::RefreshChannelControls() {
    const ProfileRecord* current = session_.Lock().Current();
    View().ShowChannelSections(tracker_.Connection(), current);
}

bool MouseConnection::OnMessage(const platform::Message& message) {
    // Driver messages are tried first. One that decodes with no action is still consumed.
    if (const std::optional<DriverMessage> driver = DecodeDriverMessage(message)) {
        if (driver->action) {
            OnStatus(*driver->action, driver->channel);
        }
        return true;
    }
    switch (message.id) {
        case kDeviceChangeMessage:
            OnDeviceChange(message.wParam, message.lParam);
            return true;
        case kBluetoothStatusMessage:
            OnBluetoothStatus(static_cast<std::uint16_t>(message.wParam), static_cast<std::uint16_t>(message.lParam));
            return true;
        case kWaitingStatusMessage:
            // A ticket the coalescer no longer holds gives nothing, and the message is dropped.
            // Otherwise the held message is dispatched again as if it had just arrived.
            if (const std::optional<platform::Message> status = statusPosts_->Take(message.lParam)) {
                OnMessage(*status);
            }
            return true;
        case kBluetoothRegisteredMessage:
            Follow(tracker_.OnBluetoothRegistered());
            return true;
        default:
            return false;
    }
}

bool MouseConnection::OnTimer(platform::TimerId id) {
    switch (id) {
        case kChargeAnimationTimer:
            OnChargeAnimationTick();
            return true;
        case kReceiverWatchdogTimer:
            Follow(tracker_.OnWatchdogExpired());
            return true;
        case kBluetoothRegistrationTimer:
            Follow(tracker_.OnBluetoothRegistrationDue());
            return true;
        case kWiredAttachTimer:
            Follow(tracker_.OnAttachSettled(TransportChannel::Wired));
            return true;
        case kReceiverAttachTimer:
            Follow(tracker_.OnAttachSettled(TransportChannel::Receiver));
            return true;
        default:
            return false;
    }
}

// Effects are applied in this order: timers, channels, page, then reachability. Only a change from
// unreachable to reachable sends what the mouse lacks. While the mouse stays unreachable, every
// followed event asks the absence check again. mouseReachable_ is updated last so the next event
// compares against this one.
void MouseConnection::Follow(const PresenceEffects& effects) {
    FollowTimers(effects);
    channels_->Follow(effects);
    FollowView(effects);
    if (effects.summaryChanged) {
        window_.Handle()->PostMessage(kConnectionSummaryMessage);
    }
    const bool reachable = tracker_.MouseReachable();
    if (reachable && !mouseReachable_) {
        SendWhatTheMouseLacks();
    }
    mouseReachable_ = reachable;
    if (!reachable) {
        absenceCheck_->Request();
    }
}

// The apply compares the current profile with the applied copy and sends what differs, and the
// sections the mouse did not confirm.
void MouseConnection::SendWhatTheMouseLacks() {
    // Reachability is checked again here because this method is also public and can run at any
    // time.
    if (tracker_.MouseReachable() && session_.MouseLacksChanges()) {
        window_.Handle()->PostMessage(kApplyRequestMessage);
    }
}

std::string_view MouseConnection::AbsenceTextKey() const { return orvex::AbsenceTextKey(absence_, installedProgram_); }

void MouseConnection::ShowAbsence(MouseAbsence absence) {
    // Stored first so that AbsenceTextKey below already words the new absence.
    absence_ = absence;
    View().ShowAbsenceReason(AbsenceCaptionKey(absence), AbsenceTextKey());
    window_.Handle()->PostMessage(kMouseAbsenceMessage);
}

void MouseConnection::FollowTimers(const PresenceEffects& effects) {
    for (const auto& [timer, id] : kPresenceTimers) {
        // An empty answer leaves that timer as it is; true starts it, false kills it.
        if (const std::optional<bool> start = effects.Timer(timer); start == true) {
            window_.SetTimer(id, ConnectionTracker::DurationOf(timer));  // restarts a running one
        } else if (start == false) {
            window_.KillTimer(id);
        }
    }
}

void MouseConnection::FollowView(const PresenceEffects& effects) {
    const PageView view = View();
    // Each effect that is present updates its part of the page, and an absent one leaves that part
    // as it is.
    if (effects.sleepLabel) {
        view.ShowSleepLabel(*effects.sleepLabel);
    }
    for (const TransportChannel channel :
         {TransportChannel::Wired, TransportChannel::Receiver, TransportChannel::Bluetooth}) {
        if (const std::optional<bool> shown = effects.Indicator(channel)) {
            view.ShowChannelIndicator(channel, *shown);
        }
    }
    if (effects.channelSectionsChanged) {
        RefreshChannelControls();
    }
    if (effects.restartChargeSweep) {
        // The next tick of the charging display then shows 0 again.
        chargeAnimStep_ = 0;
    }
    if (effects.battery) {
        ShowBattery(*effects.battery);
    }
}

// Every display but the charging one stops the charging animation.
void MouseConnection::ShowBattery(const BatteryDisplay& display) {
    const PageView view = View();
    // Set before FollowWindowSight so that the animation timer starts or stops with the new mode.
    // A mode other than Percent or Cleared still stops the animation but leaves the label as it
    // is.
    charging_ = display.mode == BatteryDisplay::Mode::Charging;
    FollowWindowSight();
    if (charging_) {
        view.ShowChargingLabel();
        return;
    }
    if (display.mode == BatteryDisplay::Mode::Percent) {
        view.ShowBatteryPercent(display.percent);
    } else if (display.mode == BatteryDisplay::Mode::Cleared) {
        view.ClearBatteryLabel();
    }
}

// Only the Bluetooth mouse's interfaces count: their names hold its vendor and product in any
// case. An arrival while the mouse is known changes nothing; a removal always runs the absence.
void MouseConnection::OnDeviceChange(platform::WParam event, platform::LParam data) {
    // The ticket is taken before the switch, whatever the event. A broadcast that is missing or
    // not a device interface makes arrivals and removals change nothing.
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
                if (BluetoothLink::IsMouseInterface(name)) {
                    Follow(tracker_.OnBluetoothArrival());
                }
            }
            break;
        case platform::kDeviceRemoveComplete:
            if (deviceInterface && BluetoothLink::IsMouseInterface(broadcast->name)) {
                Follow(tracker_.OnBluetoothRemoval());
            }
            break;
        default:
            break;
    }
}

void MouseConnection::OnBluetoothStatus(std::uint16_t codeWord, std::uint16_t value) {
    platform::Trace(BluetoothStatusTrace(codeWord, value));
    // A status that does not decode is only traced.
    if (const std::optional<StatusAction> action = DecodeBluetoothStatus(StatusMessage::FromWords(codeWord, value))) {
        OnStatus(*action, TransportChannel::Bluetooth);
    }
}

// A change the mouse made itself becomes the current and the applied profile (and is saved);
// then the page shows it. Over Bluetooth the polling rate keeps the mouse's own value, which no
// control shows.
void MouseConnection::OnStatus(const StatusAction& action, TransportChannel channel) {
    // Presence, battery and acknowledgements return before the profile is touched. Every other
    // action goes through FollowDeviceStatus into the session first.
    if (const auto* presence = std::get_if<PresenceChanged>(&action)) {
        Follow(tracker_.OnPresence(channel, presence->attached));
        return;
    }
    if (const auto* battery = std::get_if<BatteryStatus>(&action)) {
        Follow(tracker_.OnBattery(channel, *battery));
        return;
    }
    if (const auto* acknowledgement = std::get_if<Acknowledgement>(&action)) {
        channels_->Sender().SetAcknowledged(acknowledgement->accepted);
        return;
    }
    if (!FollowDeviceStatus(session_, action)) {
        return;  // no current profile yet
    }
    const PageView view = View();
    if (const auto* stage = std::get_if<DpiStageChanged>(&action)) {
        view.ShowDpiStage(stage->dpiStage);
        // The stage indexes the current profile's DPI values. The value is posted to the main
        // window as lParam.
        const std::int32_t dpiValue = session_.Lock().Current()->dpiValue[static_cast<std::size_t>(stage->dpiStage)];
        window_.Handle()->PostMessage(kDpiStageMessage, 0, dpiValue);
    } else if (const auto* rate = std::get_if<PollingRateChanged>(&action);
               rate != nullptr && channel != TransportChannel::Bluetooth) {
        view.ShowPollingRate(rate->pollingRate);
    } else if (const auto* light = std::get_if<LightModeChanged>(&action)) {
        view.ShowLightMode(light->lightMode);
    }
}

void MouseConnection::FollowWindowSight() {
    // The timer runs only while charging and in sight; every other case kills it.
    if (charging_ && window_.IsInSight()) {
        window_.SetTimer(kChargeAnimationTimer, kChargeAnimationInterval);
    } else {
        window_.KillTimer(kChargeAnimationTimer);
    }
}

// The charging display sweeps the power bar 0, 2, ... 100 and starts again, one step a tick.
void MouseConnection::OnChargeAnimationTick() {
    // The step is shown and then advanced. At 98 the tick shows 98 and moves to 100. At 100 it
    // shows 100, moves to 102, which is past the end, and wraps to 0.
    View().ShowChargeStep(chargeAnimStep_);
    chargeAnimStep_ += kChargeAnimationStep;
    if (chargeAnimStep_ > kChargeAnimationEnd) {
        chargeAnimStep_ = 0;
    }
}

}  // namespace orvex::ui
