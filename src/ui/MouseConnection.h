#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "device/model/DeviceStatus.h"
#include "device/model/ProfileSession.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ConnectionTracker.h"
#include "device/transport/MouseAbsence.h"
#include "device/transport/MouseChannels.h"
#include "device/transport/ReportSender.h"
#include "device/transport/StatusCoalescer.h"
#include "platform/DeviceBroadcast.h"
#include "platform/Message.h"
#include "ui/AbsenceCheck.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

class PageView;

// The mouse on its three channels as the settings page follows it. The presence rules are the
// ConnectionTracker's; this class feeds it the main window's device messages and timers, and
// turns what it answers into timers, devices and the page's indicators. The mouse's other status
// messages (changes made with its own buttons, acknowledgements) go to the profile, the page and
// the sender. What the driver libraries and the Bluetooth stack post reaches the main window
// through a StatusCoalescer, so a mouse flooding status messages costs a bounded number of them.
// When the mouse comes back (a channel can reach it again), it is sent what it lacks.
//
// Everything runs on the user-interface thread; the apply worker only reads the connection
// state and sends through the sender.
class MouseConnection {
public:
    // window shows the page and owns the timers and the handle the messages come to; session
    // holds the profile the mouse's own changes go to. Both outlive this object.
    MouseConnection(toolkit::WindowImplBase& window, ProfileSession& session,
                    const platform::KeyboardLayout& keyboardLayout);
    ~MouseConnection();
    MouseConnection(const MouseConnection&) = delete;
    MouseConnection& operator=(const MouseConnection&) = delete;

    // The connection state, from the start: the apply worker reads it.
    [[nodiscard]] ConnectionMode& Connection() { return tracker_.Connection(); }

    // Loads the driver libraries from libraryDirectory and opens the Bluetooth channel over
    // bluetooth; everything below needs it done. While no mouse can be reached, search and
    // bluetooth tell why.
    void OpenChannels(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth,
                      MouseSearch search = {});
    [[nodiscard]] ReportSender& Sender() { return channels_->Sender(); }

    // The presence of the mouse on each channel at start-up.
    void DetectDevices();
    // From now on, the Bluetooth mouse's interfaces arriving and going away reach the main
    // window as message 537.
    void RegisterDeviceNotifications();
    // The Bluetooth mouse became present or absent.
    void SetBluetoothPresence(bool present);
    // Runs the charging animation while the window is in sight and pauses it while the window is
    // hidden or minimized (nobody sees it then, and it would wake the program 33 times a second).
    void FollowWindowSight();
    // Shows the sections the channels allow and the lighting rows of the current effect.
    void RefreshChannelControls();
    // Requests an apply when a channel can reach the mouse and the session holds something the
    // mouse lacks (edits it was not sent, sections it did not confirm).
    void SendWhatTheMouseLacks();
    // The language key of why no mouse can be reached and what to do, as last found out (the
    // main window hears of each new finding through message 1547); "no_device_text" until then.
    [[nodiscard]] std::string_view AbsenceTextKey() const;

    // A message of the main window: 537 (device change), the driver libraries' status and
    // presence messages, a status message notified over Bluetooth, a status message that waited
    // in the coalescer, the Bluetooth registration made. False for any other.
    bool OnMessage(const platform::Message& message);
    // A timer of the main window: the receiver watchdog (512), the charging display (515), the
    // Bluetooth registration (516) and the attach pauses (517, 518). False for any other.
    bool OnTimer(platform::TimerId id);

private:
    [[nodiscard]] PageView View() const;
    // Carries out what the tracker answered; a mouse that has come back is sent what it lacks.
    void Follow(const PresenceEffects& effects);
    void FollowTimers(const PresenceEffects& effects);
    void FollowView(const PresenceEffects& effects);
    void ShowBattery(const BatteryDisplay& display);
    void ShowAbsence(MouseAbsence absence);

    void OnDeviceChange(platform::WParam event, platform::LParam data);
    // A status message of the mouse over channel.
    void OnStatus(const StatusAction& action, TransportChannel channel);
    void OnBluetoothStatus(std::uint16_t codeWord, std::uint16_t value);
    void OnChargeAnimationTick();

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    const platform::KeyboardLayout& keyboardLayout_;
    ConnectionTracker tracker_{ConnectionTracker::Options{}};
    // The charging display's progress value, 0..100, advanced by timer 515.
    int chargeAnimStep_ = 0;
    // The charging display is on (its timer runs while the window is in sight).
    bool charging_ = false;
    // An apply could reach the mouse after the last event followed.
    bool mouseReachable_ = false;
    // Device-change messages carry their interface names through it; shared with the stack's
    // thread that posts them.
    std::shared_ptr<platform::DeviceBroadcastMailbox> deviceBroadcasts_ =
        std::make_shared<platform::DeviceBroadcastMailbox>();
    // Everything the driver libraries' monitors and the Bluetooth stack post goes through it to
    // the main window; shared with their threads. Created by OpenChannels.
    std::shared_ptr<StatusCoalescer> statusPosts_;
    std::unique_ptr<MouseChannels> channels_;
    // Created by OpenChannels.
    std::unique_ptr<AbsenceCheck> absenceCheck_;
    MouseAbsence absence_ = MouseAbsence::NothingFound;
    bool installedProgram_ = false;
};

}  // namespace orvex::ui
