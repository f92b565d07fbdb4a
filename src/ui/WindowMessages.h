#pragma once

#include <chrono>

#include "device/transport/HidDriverLibrary.h"
#include "macros/HookFunctionTable.h"
#include "platform/Message.h"

namespace orvex::ui {

// The program's own messages to the main window, whose handle the page uses as its own.
inline constexpr platform::MessageId kDeviceChangeMessage = 537;      // device interface arrival or removal
inline constexpr platform::MessageId kHookEventMessage = macros::kHookEventMessage;  // an event of the hook library
inline constexpr platform::MessageId kConnectionSummaryMessage = 1128;  // anyConnected may have changed
inline constexpr platform::MessageId kDpiStageMessage = 1129;         // lParam: the new stage's value in slider units
inline constexpr platform::MessageId kReceiverStatusMessage = kReceiverDriverIds.dataMessage;
inline constexpr platform::MessageId kReceiverPresenceMessage = kReceiverDriverIds.presenceMessage;
inline constexpr platform::MessageId kWiredStatusMessage = kWiredDriverIds.dataMessage;
inline constexpr platform::MessageId kWiredPresenceMessage = kWiredDriverIds.presenceMessage;
inline constexpr platform::MessageId kApplyRequestMessage = 1541;     // forwarded to the apply worker
// A status message the mouse notified over Bluetooth: wParam the code word, lParam the value.
inline constexpr platform::MessageId kBluetoothStatusMessage = 1543;
// A status message of the mouse that waits in the page's status coalescer (a later one of its
// kind replaces its value until it is handled): lParam its ticket.
inline constexpr platform::MessageId kWaitingStatusMessage = 1544;
// The registration for the Bluetooth mouse's notifications has been made.
inline constexpr platform::MessageId kBluetoothRegisteredMessage = 1546;
// The system asks the program to end (a logout, `kill`); wParam: the signal's number.
inline constexpr platform::MessageId kEndRequestMessage = 1545;
// The reason no mouse can be reached has been found out again.
inline constexpr platform::MessageId kMouseAbsenceMessage = 1547;

// Timers of the main window.
inline constexpr platform::TimerId kDpiPopupTimer = 52;
inline constexpr platform::TimerId kReceiverWatchdogTimer = 512;
inline constexpr platform::TimerId kDelayedApplyTimer = 513;
inline constexpr platform::TimerId kSettingsScrollTimer = 514;
inline constexpr platform::TimerId kChargeAnimationTimer = 515;
inline constexpr platform::TimerId kBluetoothRegistrationTimer = 516;
// A device that has just appeared gets a moment before it is opened; these timers end that
// moment for the cable and the receiver without holding up the user-interface thread.
inline constexpr platform::TimerId kWiredAttachTimer = 517;
inline constexpr platform::TimerId kReceiverAttachTimer = 518;

inline constexpr std::chrono::milliseconds kDpiPopupDuration{2000};
inline constexpr std::chrono::milliseconds kChargeAnimationInterval{30};

}  // namespace orvex::ui
