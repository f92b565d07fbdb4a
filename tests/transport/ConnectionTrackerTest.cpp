/*
 * Table-driven tests of ConnectionTracker, which turns attach and detach messages, settle timers,
 * battery reports, the watchdog and Bluetooth events into PresenceEffects and a ConnectionMode.
 * Each transition row replays its given events on a fresh tracker, discarding their effects, then
 * compares the effects of one last event and the resulting mode field by field. A second suite
 * replays events and checks only MouseReachable. Events are stored lambdas so rows can list them
 * as data, and the PrintTo overloads let gtest name a failing row and show what it answered.
 */
#include "device/transport/ConnectionTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvex {

// Names what a failing row answered.
void PrintTo(const PresenceEffects& effects, std::ostream* out) {
    // An empty optional prints nothing, so the output lists only the fields the event set, each as
    // name=0 or name=1.
    const auto field = [out](const char* name, const std::optional<bool>& value) {
        if (value) {
            *out << name << '=' << *value << ' ';
        }
    };
    field("wiredDevice", effects.wiredDevice);
    field("receiverDevice", effects.receiverDevice);
    field("bluetoothSearch", effects.bluetoothSearch);
    field("wiredSettleTimer", effects.wiredSettleTimer);
    field("receiverSettleTimer", effects.receiverSettleTimer);
    field("watchdogTimer", effects.watchdogTimer);
    field("bluetoothRegistrationTimer", effects.bluetoothRegistrationTimer);
    field("wiredIndicator", effects.wiredIndicator);
    field("receiverIndicator", effects.receiverIndicator);
    field("bluetoothIndicator", effects.bluetoothIndicator);
    field("sleepLabel", effects.sleepLabel);
    *out << "subscribe=" << effects.bluetoothSubscribe << " summary=" << effects.summaryChanged
         << " sections=" << effects.channelSectionsChanged << " restartSweep=" << effects.restartChargeSweep;
    // Printed as the mode's number, a slash and the percent; Percent(58) ends in "/58".
    if (effects.battery) {
        *out << " battery=" << static_cast<int>(effects.battery->mode) << '/' << effects.battery->percent;
    }
}

namespace {

using Event = std::function<PresenceEffects(ConnectionTracker&)>;

// Short names used throughout the rows.
constexpr auto kWired = TransportChannel::Wired;
constexpr auto kReceiver = TransportChannel::Receiver;

// Captures by value, so the event can sit in a static row and run later against each row's own
// tracker.
Event Start(bool wired, bool receiver, bool bluetooth) {
    return [=](ConnectionTracker& tracker) { return tracker.Start(wired, receiver, bluetooth); };
}
// In the rows an attach only starts that channel's settle timer; a second attach while the timer
// runs, or while already attached, answers with no effects at all.
Event AttachMessage(TransportChannel channel) {
    return [=](ConnectionTracker& tracker) { return tracker.OnPresence(channel, true); };
}
// Detaching the receiver also stops the watchdog. Pulling the cable clears the battery and shows
// the sleep label unless Bluetooth is connected or the receiver's mouse is online; the state
// becomes 2, and a second detach changes nothing.
Event DetachMessage(TransportChannel channel) {
    return [=](ConnectionTracker& tracker) { return tracker.OnPresence(channel, false); };
}
// The end of a settle pause. Only a pending attach opens the device and sets the state to 1; after
// a detach has cancelled the attach, the row expects just the timer flag cleared.
Event Settled(TransportChannel channel) {
    return [=](ConnectionTracker& tracker) { return tracker.OnAttachSettled(channel); };
}
// Wraps state and percent into a BatteryStatus. In the rows, state 1 over the receiver shows its
// percent, with 101 capped to Percent(100), and state 3 shows charging.
Event Battery(TransportChannel channel, std::uint8_t state, std::uint8_t percent) {
    return [=](ConnectionTracker& tracker) { return tracker.OnBattery(channel, BatteryStatus{state, percent}); };
}
// Takes the receiver's mouse offline; the sleep label appears only when no Bluetooth mouse is
// connected.
Event WatchdogExpires() {
    return [](ConnectionTracker& tracker) { return tracker.OnWatchdogExpired(); };
}
// In the default mode, true connects at once, starting the search and registration timer and
// lighting the indicator; false turns them off and shows the sleep label.
Event BluetoothPresence(bool present) {
    return [=](ConnectionTracker& tracker) { return tracker.SetBluetoothPresence(present); };
}
// Ignored for a mouse already present. With bluetoothConnectsWhenRegistered it starts the search
// and registration timer but leaves bluetooth at 0 until Registered.
Event BluetoothArrival() {
    return [](ConnectionTracker& tracker) { return tracker.OnBluetoothArrival(); };
}
Event BluetoothRemoval() {
    return [](ConnectionTracker& tracker) { return tracker.OnBluetoothRemoval(); };
}
// Asks for a subscription if the mouse is still there; after a removal only the timer flag is
// cleared.
Event RegistrationDue() {
    return [](ConnectionTracker& tracker) { return tracker.OnBluetoothRegistrationDue(); };
}
// Connects the mouse in the registered mode; a mouse already connected by presence gets no further
// effects.
Event Registered() {
    return [](ConnectionTracker& tracker) { return tracker.OnBluetoothRegistered(); };
}

// The ConnectionMode after the event.
struct State {
    // Channel states as the rows use them: 0 before any attach has settled, 1 attached, 2 after a
    // detach.
    std::int32_t wired = 0;
    std::int32_t receiver = 0;
    std::int32_t bluetooth = 0;
    // In each row, any is 1 exactly when wired, receiver or bluetooth is 1; a settling or detached
    // channel does not count.
    std::int32_t any = 0;
    // Set by battery over the receiver, even while it is still settling; cleared by the watchdog
    // and by battery over the cable.
    std::int32_t receiverOnline = 0;
    // Defaults to 1, matching a start with nothing attached. A cable at start brings it to 0.
    std::int32_t asleep = 1;
    // The defaulted comparison covers all six fields, so each row's brace list must give them in
    // declaration order.
    bool operator==(const State&) const = default;
};

void PrintTo(const State& state, std::ostream* out) {
    *out << "wired " << state.wired << ", receiver " << state.receiver << ", bluetooth " << state.bluetooth
         << ", any " << state.any << ", online " << state.receiverOnline << ", asleep " << state.asleep;
}

// Copies the six ConnectionMode fields in State's order, with bleConnected as bluetooth.
State StateOf(const ConnectionMode& connection) {
    return {connection.wiredState, connection.receiverState, connection.bleConnected,
            connection.anyConnected, connection.receiverOnline, connection.deviceAsleep};
}

// The charging and cleared displays carry percent 0; Percent builds the percentage display.
constexpr BatteryDisplay kCharging{BatteryDisplay::Mode::Charging, 0};
constexpr BatteryDisplay kCleared{BatteryDisplay::Mode::Cleared, 0};
constexpr BatteryDisplay Percent(int percent) { return {BatteryDisplay::Mode::Percent, percent}; }

// The effects of the given events are discarded, while those of when are compared whole. So every
// field the event sets must be listed, and an empty {} means the event must set nothing.
// connectsWhenRegistered picks the tracker option and is false unless the row's last value says
// otherwise.
struct TransitionCase {
    const char* name;
    std::vector<Event> given;
    Event when;
    PresenceEffects effects;
    State state;
    bool connectsWhenRegistered = false;
};

// gtest prints a parameter this way in failure messages, so only the row name shows.
void PrintTo(const TransitionCase& row, std::ostream* out) { *out << row.name; }

class ConnectionTrackerTest : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(ConnectionTrackerTest, AnswersTheEventAndKeepsTheState) {
    const TransitionCase& row = GetParam();
    // A fresh tracker per row, so no state leaks between rows.
    ConnectionTracker tracker(ConnectionTracker::Options{.bluetoothConnectsWhenRegistered = row.connectsWhenRegistered});
    for (const Event& event : row.given) {
        event(tracker);
    }
    // PrintTo for PresenceEffects above makes a mismatch show which fields each side set.
    EXPECT_EQ(row.when(tracker), row.effects);
    EXPECT_EQ(StateOf(tracker.Connection()), row.state);
}

// A start with nothing present, so the events that follow act on an empty, known state.
const Event kNothingAtStart = Start(false, false, false);

// Traced example: after a start with nothing, AttachMessage(kWired) only starts the wired settle
// timer and wired stays 0. Settled(kWired) then opens the device, sets wired to 1 and asleep to 0,
// shows charging and restarts the charge sweep. A detach before Settled instead clears the battery
// and sets wired to 2, and the later Settled only clears the timer. summaryChanged is absent
// whenever another attached channel keeps the summary, as in
// TheCableBesideTheReceiverLeavesTheSummary.
INSTANTIATE_TEST_SUITE_P(
    Transitions, ConnectionTrackerTest,
    ::testing::Values(
        // Start-up.
        TransitionCase{"StartWithNoMouse", {}, kNothingAtStart,
                       {.summaryChanged = true, .wiredIndicator = false, .receiverIndicator = false, .sleepLabel = true},
                       {0, 0, 0, 0, 0, 1}},
        TransitionCase{"StartWithCableAndReceiver", {}, Start(true, true, false),
                       {.watchdogTimer = true, .summaryChanged = true, .wiredIndicator = true,
                        .receiverIndicator = true, .sleepLabel = false, .battery = kCharging},
                       {1, 1, 0, 1, 0, 0}},
        TransitionCase{"StartWithAListedBluetoothMouse", {}, Start(false, false, true),
                       {.summaryChanged = true, .wiredIndicator = false, .receiverIndicator = false, .sleepLabel = true},
                       {0, 0, 1, 1, 0, 1}},
        // Cable and receiver: the settle pause.
        TransitionCase{"AnAttachWaitsForTheSettleTimer", {kNothingAtStart}, AttachMessage(kReceiver),
                       {.receiverSettleTimer = true}, {0, 0, 0, 0, 0, 1}},
        TransitionCase{"ASecondAttachDuringThePauseIsIgnored", {kNothingAtStart, AttachMessage(kReceiver)},
                       AttachMessage(kReceiver), {}, {0, 0, 0, 0, 0, 1}},
        TransitionCase{"AnAttachWhileAttachedIsIgnored", {Start(false, true, false)}, AttachMessage(kReceiver), {},
                       {0, 1, 0, 1, 0, 1}},
        TransitionCase{"TheReceiverOpensWhenThePauseIsOver", {kNothingAtStart, AttachMessage(kReceiver)},
                       Settled(kReceiver),
                       {.receiverDevice = true, .receiverSettleTimer = false, .watchdogTimer = true,
                        .summaryChanged = true, .receiverIndicator = true, .channelSectionsChanged = true},
                       {0, 1, 0, 1, 0, 1}},
        TransitionCase{"TheCableOpensAwakeAndCharging", {kNothingAtStart, AttachMessage(kWired)}, Settled(kWired),
                       {.wiredDevice = true, .wiredSettleTimer = false, .summaryChanged = true, .wiredIndicator = true,
                        .sleepLabel = false, .channelSectionsChanged = true, .battery = kCharging,
                        .restartChargeSweep = true},
                       {1, 0, 0, 1, 0, 0}},
        TransitionCase{"TheCableBesideTheReceiverLeavesTheSummary",
                       {Start(false, true, false), AttachMessage(kWired)}, Settled(kWired),
                       {.wiredDevice = true, .wiredSettleTimer = false, .wiredIndicator = true, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = kCharging, .restartChargeSweep = true},
                       {1, 1, 0, 1, 0, 0}},
        TransitionCase{"ADetachDuringThePauseCancelsTheAttach", {kNothingAtStart, AttachMessage(kWired)},
                       DetachMessage(kWired),
                       {.wiredDevice = false, .wiredSettleTimer = false, .summaryChanged = true,
                        .wiredIndicator = false, .sleepLabel = true, .channelSectionsChanged = true,
                        .battery = kCleared},
                       {2, 0, 0, 0, 0, 1}},
        TransitionCase{"ThePauseOfACancelledAttachOpensNothing",
                       {kNothingAtStart, AttachMessage(kWired), DetachMessage(kWired)}, Settled(kWired),
                       {.wiredSettleTimer = false}, {2, 0, 0, 0, 0, 1}},
        TransitionCase{"ASecondDetachIsIgnored", {Start(false, true, false), DetachMessage(kReceiver)},
                       DetachMessage(kReceiver), {}, {0, 2, 0, 0, 0, 1}},
        TransitionCase{"TheReceiverGoesWithItsWatchdog", {Start(false, true, false)}, DetachMessage(kReceiver),
                       {.receiverDevice = false, .watchdogTimer = false, .summaryChanged = true,
                        .receiverIndicator = false, .channelSectionsChanged = true},
                       {0, 2, 0, 0, 0, 1}},
        // A pulled cable: the mouse sleeps only when no other channel holds an awake mouse.
        TransitionCase{"ThePulledCableWasTheOnlyChannel", {Start(true, false, false)}, DetachMessage(kWired),
                       {.wiredDevice = false, .summaryChanged = true, .wiredIndicator = false, .sleepLabel = true,
                        .channelSectionsChanged = true, .battery = kCleared},
                       {2, 0, 0, 0, 0, 1}},
        TransitionCase{"ThePulledCableLeavesASilentReceiverAttached", {Start(true, true, false)},
                       DetachMessage(kWired),
                       {.wiredDevice = false, .wiredIndicator = false, .sleepLabel = true,
                        .channelSectionsChanged = true, .battery = kCleared},
                       {2, 1, 0, 1, 0, 1}},
        TransitionCase{"ThePulledCableLeavesTheBluetoothMouseAwake",
                       {Start(true, false, true), BluetoothPresence(true)}, DetachMessage(kWired),
                       {.wiredDevice = false, .wiredIndicator = false, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = kCleared},
                       {2, 0, 1, 1, 0, 0}},
        TransitionCase{"ThePulledCableLeavesTheReceiversMouseAwake",
                       {Start(false, true, false), Battery(kReceiver, 1, 80), AttachMessage(kWired), Settled(kWired)},
                       DetachMessage(kWired),
                       {.wiredDevice = false, .wiredIndicator = false, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = kCleared},
                       {2, 1, 0, 1, 1, 0}},
        // Battery status.
        TransitionCase{"BatteryOverTheReceiverBringsItsMouseOnline", {Start(false, true, false)},
                       Battery(kReceiver, 1, 58),
                       {.watchdogTimer = true, .receiverIndicator = true, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = Percent(58)},
                       {0, 1, 0, 1, 1, 0}},
        TransitionCase{"FurtherBatteryOnlyRestartsTheWatchdog",
                       {Start(false, true, false), Battery(kReceiver, 1, 58)}, Battery(kReceiver, 3, 0),
                       {.watchdogTimer = true, .sleepLabel = false, .battery = kCharging}, {0, 1, 0, 1, 1, 0}},
        TransitionCase{"BatteryAbove100ShowsAFullBattery", {Start(false, true, false)}, Battery(kReceiver, 1, 101),
                       {.watchdogTimer = true, .receiverIndicator = true, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = Percent(100)},
                       {0, 1, 0, 1, 1, 0}},
        TransitionCase{"BatteryWhileTheCableIsInTakesTheReceiverOffline",
                       {Start(false, true, false), Battery(kReceiver, 1, 58), AttachMessage(kWired), Settled(kWired)},
                       Battery(kWired, 2, 0),
                       {.watchdogTimer = true, .receiverIndicator = false, .channelSectionsChanged = true,
                        .battery = Percent(100)},
                       {1, 1, 0, 1, 0, 0}},
        TransitionCase{"BatteryOverASettlingCableIsTheCables", {kNothingAtStart, AttachMessage(kWired)},
                       Battery(kWired, 1, 58),
                       {.watchdogTimer = true, .receiverIndicator = false, .channelSectionsChanged = true,
                        .battery = kCharging},
                       {0, 0, 0, 0, 0, 1}},
        TransitionCase{"BatteryOverASettlingReceiverIsTheReceivers", {kNothingAtStart, AttachMessage(kReceiver)},
                       Battery(kReceiver, 1, 58),
                       {.watchdogTimer = true, .receiverIndicator = true, .sleepLabel = false,
                        .channelSectionsChanged = true, .battery = Percent(58)},
                       {0, 0, 0, 0, 1, 0}},
        TransitionCase{"BatteryOverBluetoothOnlyShows", {Start(false, false, true), BluetoothPresence(true)},
                       Battery(TransportChannel::Bluetooth, 1, 57), {.battery = Percent(57)}, {0, 0, 1, 1, 0, 0}},
        // The watchdog.
        TransitionCase{"TheWatchdogTakesTheReceiverOffline", {Start(false, true, false), Battery(kReceiver, 1, 58)},
                       WatchdogExpires(),
                       {.watchdogTimer = false, .receiverIndicator = false, .sleepLabel = true,
                        .channelSectionsChanged = true},
                       {0, 1, 0, 1, 0, 0}},
        TransitionCase{"TheWatchdogBesideBluetoothShowsNoSleep",
                       {Start(false, true, true), BluetoothPresence(true), Battery(kReceiver, 1, 58)},
                       WatchdogExpires(),
                       {.watchdogTimer = false, .receiverIndicator = false, .channelSectionsChanged = true},
                       {0, 1, 1, 1, 0, 0}},
        // Bluetooth.
        TransitionCase{"ABluetoothMouseConnectsAtOnce", {kNothingAtStart}, BluetoothPresence(true),
                       {.bluetoothSearch = true, .bluetoothRegistrationTimer = true, .summaryChanged = true,
                        .bluetoothIndicator = true, .sleepLabel = false, .channelSectionsChanged = true},
                       {0, 0, 1, 1, 0, 0}},
        TransitionCase{"NoBluetoothMouseAtStart", {kNothingAtStart}, BluetoothPresence(false),
                       {.bluetoothSearch = false, .bluetoothRegistrationTimer = false, .summaryChanged = true,
                        .bluetoothIndicator = false, .sleepLabel = true},
                       {0, 0, 0, 0, 0, 1}},
        TransitionCase{"AnArrivalOfAKnownMouseIsIgnored", {kNothingAtStart, BluetoothPresence(true)},
                       BluetoothArrival(), {}, {0, 0, 1, 1, 0, 0}},
        TransitionCase{"ARemovalBesideTheReceiverKeepsTheSummary",
                       {Start(false, true, false), BluetoothPresence(true)}, BluetoothRemoval(),
                       {.bluetoothSearch = false, .bluetoothRegistrationTimer = false, .bluetoothIndicator = false,
                        .sleepLabel = true},
                       {0, 1, 0, 1, 0, 0}},
        TransitionCase{"TheRegistrationIsDue", {kNothingAtStart, BluetoothPresence(true)}, RegistrationDue(),
                       {.bluetoothSubscribe = true, .bluetoothRegistrationTimer = false}, {0, 0, 1, 1, 0, 0}},
        TransitionCase{"NoRegistrationForAMouseThatWent",
                       {kNothingAtStart, BluetoothPresence(true), BluetoothRemoval()}, RegistrationDue(),
                       {.bluetoothRegistrationTimer = false}, {0, 0, 0, 0, 0, 0}},
        // Connected once registered: the command-line tool.
        TransitionCase{"ARegisteringMouseIsNotConnectedYet", {kNothingAtStart}, BluetoothArrival(),
                       {.bluetoothSearch = true, .bluetoothRegistrationTimer = true}, {0, 0, 0, 0, 0, 1}, true},
        TransitionCase{"TheRegisteredMouseConnects", {kNothingAtStart, BluetoothArrival(), RegistrationDue()},
                       Registered(),
                       {.summaryChanged = true, .bluetoothIndicator = true, .sleepLabel = false,
                        .channelSectionsChanged = true},
                       {0, 0, 1, 1, 0, 0}, true},
        TransitionCase{"ARegistrationAtOnceConnectsNothingMore", {kNothingAtStart, BluetoothPresence(true)},
                       Registered(), {}, {0, 0, 1, 1, 0, 0}}),
    [](const ::testing::TestParamInfo<TransitionCase>& row) { return std::string(row.param.name); });

// Whether an apply can reach the mouse after the events: its owner sends what the mouse lacks
// when this becomes true.
struct ReachCase {
    const char* name;
    std::vector<Event> events;
    // What MouseReachable must answer after every event has run.
    bool reachable;
    bool connectsWhenRegistered = false;
};

void PrintTo(const ReachCase& row, std::ostream* out) { *out << row.name; }

class MouseReachTest : public ::testing::TestWithParam<ReachCase> {};

// Only the final answer is checked; the effects of each event are discarded.
TEST_P(MouseReachTest, FollowsTheChannelsThatCanCarryAReport) {
    const ReachCase& row = GetParam();
    ConnectionTracker tracker(ConnectionTracker::Options{.bluetoothConnectsWhenRegistered = row.connectsWhenRegistered});
    for (const Event& event : row.events) {
        event(tracker);
    }
    EXPECT_EQ(tracker.MouseReachable(), row.reachable);
}

// The events of first, then those of then.
std::vector<Event> After(std::vector<Event> first, std::initializer_list<Event> then) {
    first.insert(first.end(), then);
    return first;
}

// The four events that make a Bluetooth mouse reachable in the default mode.
const std::vector<Event> kBluetoothMouseRegistered{kNothingAtStart, BluetoothPresence(true), RegistrationDue(),
                                                   Registered()};

// The cable counts only once its settle pause is over. The receiver counts only while its mouse is
// online, yet one that talked before a pull counts again once it settles back, with no new battery
// report. Bluetooth counts only after Registered, even though presence alone already sets
// bluetooth to 1. A registration after the mouse went reaches nothing, while a pulled cable leaves
// a registered Bluetooth mouse reachable.
INSTANTIATE_TEST_SUITE_P(
    Channels, MouseReachTest,
    ::testing::Values(
        ReachCase{"NoMouse", {kNothingAtStart}, false},
        ReachCase{"CableAtStart", {Start(true, false, false)}, true},
        ReachCase{"CableStillSettling", {kNothingAtStart, AttachMessage(kWired)}, false},
        ReachCase{"CableAttached", {kNothingAtStart, AttachMessage(kWired), Settled(kWired)}, true},
        ReachCase{"CablePulled", {Start(true, false, false), DetachMessage(kWired)}, false},
        ReachCase{"ReceiverWithItsMouseSilent", {Start(false, true, false)}, false},
        ReachCase{"ReceiverWhoseMouseWokeUp", {Start(false, true, false), Battery(kReceiver, 1, 58)}, true},
        ReachCase{"ReceiverWhoseMouseFellSilent",
                  {Start(false, true, false), Battery(kReceiver, 1, 58), WatchdogExpires()}, false},
        ReachCase{"ReceiverPulled", {Start(false, true, false), Battery(kReceiver, 1, 58), DetachMessage(kReceiver)},
                  false},
        ReachCase{"ReceiverBackToAMouseThatTalked",
                  {Start(false, true, false), Battery(kReceiver, 1, 58), DetachMessage(kReceiver),
                   AttachMessage(kReceiver), Settled(kReceiver)},
                  true},
        ReachCase{"BluetoothBeforeItsRegistration", {kNothingAtStart, BluetoothPresence(true)}, false},
        ReachCase{"BluetoothRegistered", kBluetoothMouseRegistered, true},
        ReachCase{"BluetoothGone", After(kBluetoothMouseRegistered, {BluetoothRemoval()}), false},
        ReachCase{"BluetoothBackButNotYetRegistered",
                  After(kBluetoothMouseRegistered, {BluetoothRemoval(), BluetoothArrival()}), false},
        ReachCase{"ARegistrationAfterTheMouseWent",
                  {kNothingAtStart, BluetoothPresence(true), RegistrationDue(), BluetoothRemoval(), Registered()},
                  false},
        ReachCase{"CablePulledBesideBluetooth",
                  {Start(true, false, false), BluetoothPresence(true), Registered(), DetachMessage(kWired)},
                  true},
        ReachCase{"BluetoothOfTheCommandLineTool",
                  {kNothingAtStart, BluetoothArrival(), RegistrationDue(), Registered()}, true, true}),
    [](const ::testing::TestParamInfo<ReachCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvex
