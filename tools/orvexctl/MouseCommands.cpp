/*
 * Carries out the tool's two mouse commands over a HeadlessLink and turns what the link reports
 * into printed lines. ApplyToMouse waits for a channel, sends every report of a full apply and
 * prints each report with its outcome. WatchMouse prints the link's events and connection changes
 * from its callback until a time limit runs out or a line with the awaited text appears. The
 * helpers in the anonymous namespace format reports, send outcomes, connection modes and status
 * actions. Both commands keep the Bluetooth stack pointer before handing the Bluetooth system to
 * the link, so that DescribeAbsence can still use it.
 */
#include "MouseCommands.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "device/model/DeviceStatus.h"
#include "device/model/Overloaded.h"
#include "device/model/SettingsReports.h"
#include "device/transport/HeadlessLink.h"
#include "device/transport/MouseAbsence.h"
#include "device/transport/SystemBluetooth.h"
#include "platform/SteadyClock.h"

namespace orvex::cli {
namespace {


std::string Hex(unsigned value, int digits) {
    char text[8];
    // The width comes from digits and leading zeros pad it, so Hex(0x4, 2) gives "04".
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string ReportName(const Report& report) {
    // Only the first byte names the report; a macro report also shows its button number from the
    // third byte.
    std::string text = "report " + Hex(report[0], 2);
    if (HasCommand(report, ReportCommand::Macro)) {
        text += " (button " + std::to_string(report[2]) + ")";
    }
    return text;
}

std::string DescribeReport(const Report& report) {
    return ReportName(report) + ", " + std::to_string(report.size()) + " bytes";
}

std::string DescribeOutcome(const SendOutcome& outcome) {
    const std::string channel(ChannelName(outcome.channel));
    switch (outcome.delivery) {
        case ReportDelivery::Confirmed: return "sent over " + channel;
        case ReportDelivery::NotCarried: return "not carried over " + channel;
        // Unconfirmed falls through, as does any value outside the three cases, so the sent flag
        // tells an unanswered send from one that never left.
        case ReportDelivery::Unconfirmed: break;
    }
    return (outcome.sent ? "not confirmed over " : "not sent over ") + channel;
}

std::string StateName(std::int32_t state) {
    switch (state) {
        case ConnectionMode::kAttached: return "attached";
        case ConnectionMode::kDetached: return "detached";
        // Any state other than the two constants is reported as never attached.
        default: return "never attached";
    }
}

std::string DescribeConnection(const ConnectionMode& connection) {
    return "wired " + StateName(connection.wiredState) + ", receiver " + StateName(connection.receiverState) +
           (connection.receiverOnline != 0 ? " (mouse online)" : " (mouse offline)") + ", bluetooth " +
           (connection.bleConnected != 0 ? "connected" : "absent") +
           (connection.deviceAsleep != 0 ? ", mouse asleep" : ", mouse awake");
}

std::string BatteryStateName(std::uint8_t state) {
    switch (state) {
        case 1: return "discharging";
        case BatteryStatus::kCharged: return "charged";
        case BatteryStatus::kCharging: return "charging";
        default: return "state " + std::to_string(state);
    }
}

std::string PollingRateName(std::int32_t index) {
    constexpr int kHertz[] = {125, 250, 500, 1000};
    // Indexes 0 to 3 map to the table, so 2 gives "500 Hz"; anything else, such as 7, prints as
    // "index 7".
    return index >= 0 && index < 4 ? std::to_string(kHertz[index]) + " Hz" : "index " + std::to_string(index);
}

std::string DescribeAction(const StatusAction& action) {
    return std::visit(
        Overloaded{
            [](const DpiStageChanged& change) { return "DPI stage " + std::to_string(change.dpiStage + 1); },
            [](const PollingRateChanged& change) { return "polling rate " + PollingRateName(change.pollingRate); },
            [](const LightModeChanged& change) { return "lighting effect " + std::to_string(change.lightMode); },
            [](const DeviceSettingsTouched&) { return std::string("settings changed on the mouse"); },
            [](const BatteryStatus& battery) {
                return "battery " + std::to_string(battery.percent) + "% (" + BatteryStateName(battery.state) + ")";
            },
            [](const Acknowledgement& answer) {
                return std::string(answer.accepted ? "report acknowledged" : "report refused");
            },
            [](const PresenceChanged& presence) { return std::string(presence.attached ? "attached" : "detached"); },
        },
        action);
}

// Why no mouse can be reached, as the window says it.
std::string DescribeAbsence(platform::BluetoothLe* bluetooth, const toolkit::LanguageTexts& texts) {
    const MouseSearch search = SystemMouseSearch();
    // The search result and the Bluetooth stack give a diagnosis, which becomes a key into the
    // window's language texts.
    return texts.Text(AbsenceTextKey(DiagnoseAbsence(search.hidAccess, bluetooth), search.installedProgram));
}

std::string DescribeEvent(const HeadlessLink::Event& event) {
    std::string text = std::string(ChannelName(event.channel)) + ": ";
    if (event.action) {
        return text + DescribeAction(*event.action);
    }
    // An event with no decoded action is printed as its raw message parameters in hexadecimal.
    return text + "ignored " + Hex(static_cast<unsigned>(event.message.wParam), 4) + " " +
           Hex(static_cast<unsigned>(event.message.lParam), 4);
}

}  // namespace

// A report the channel in use does not carry (the polling rate over Bluetooth) is not a failure;
// every other report must be confirmed: over the receiver, acknowledged by the mouse.
int ApplyToMouse(const ProfileRecord& profile, std::chrono::seconds channelWait, const toolkit::LanguageTexts& texts,
                 const CommandEnvironment& environment) {
    platform::SteadyClock steadyClock;
    BluetoothSystem bluetooth = SystemBluetooth();
    const std::shared_ptr<platform::BluetoothLe> stack = bluetooth.stack;
    // A clock supplied by the environment takes precedence over the local steady clock.
    HeadlessLink link(environment.clock != nullptr ? *environment.clock : steadyClock, nullptr, std::move(bluetooth));
    // On timeout the current connection state is printed as well, to show which channels were
    // seen.
    if (!link.WaitForChannel(channelWait)) {
        environment.err << "orvexctl: no mouse on the cable, behind the receiver or over Bluetooth ("
                        << DescribeConnection(link.Connection()) << ")\norvexctl: "
                        << DescribeAbsence(stack.get(), texts) << '\n';
        return kExitFailure;
    }
    std::string unconfirmed;
    // Every report is sent even after one goes unconfirmed, so each gets its own output line.
    for (const Report& report : FullApplyReports(profile)) {
        const SendOutcome outcome = link.Sender().Send(report);
        environment.out << DescribeReport(report) << ": " << DescribeOutcome(outcome) << '\n';
        // A report the channel does not carry is not counted, so only unconfirmed reports make the
        // command fail.
        if (outcome.delivery == ReportDelivery::Unconfirmed) {
            // The names are joined with commas, with no comma before the first.
            unconfirmed += (unconfirmed.empty() ? "" : ", ") + ReportName(report);
        }
    }
    if (!unconfirmed.empty()) {
        environment.err << "orvexctl: the mouse did not confirm " << unconfirmed << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

int WatchMouse(const WatchLimits& limits, const toolkit::LanguageTexts& texts, const CommandEnvironment& environment) {
    platform::SteadyClock clock;
    std::mutex outputMutex;
    std::condition_variable untilPrinted;
    bool untilSeen = false;
    // With outputMutex held.
    const auto print = [&](const std::string& line) {
        environment.out << line << '\n';
        // Without an until text nothing sets untilSeen, so the wait lasts the whole duration.
        if (limits.until && line.find(*limits.until) != std::string::npos) {
            untilSeen = true;
            untilPrinted.notify_all();
        }
    };
    BluetoothSystem bluetooth = SystemBluetooth();
    const std::shared_ptr<platform::BluetoothLe> stack = bluetooth.stack;
    std::string shownConnection;
    const auto showConnection = [&](const ConnectionMode& connection) {
        std::string now = DescribeConnection(connection);
        // shownConnection starts empty and a description is never empty, so the first call always
        // prints.
        if (now == shownConnection) {
            return;
        }
        print("connection: " + now);
        shownConnection = std::move(now);
        // The reason is repeated each time the shown connection changes while no channel takes
        // reports.
        if (!HeadlessLink::TakesReports(connection)) {
            print("no mouse reachable: " + DescribeAbsence(stack.get(), texts));
        }
    };
    HeadlessLink link(clock, [&](const HeadlessLink::Event& event, const ConnectionMode& connection) {
        // The callback and the waiting thread share outputMutex, so lines never interleave and
        // untilSeen is only touched under the lock.
        const std::lock_guard lock(outputMutex);
        // Start events are not printed, but the connection is still shown, which gives the opening
        // connection line.
        if (!event.AtStart()) {
            print(DescribeEvent(event));
        }
        showConnection(connection);
    }, std::move(bluetooth));
    // wait_for releases the lock while waiting and takes it back before checking untilSeen.
    std::unique_lock lock(outputMutex);
    // A wait with no until text ends by timing out and still succeeds.
    if (untilPrinted.wait_for(lock, limits.duration, [&] { return untilSeen; }) || !limits.until) {
        return kExitOk;
    }
    // The duration is printed as its count of whole seconds.
    environment.err << "orvexctl: no line showed \"" << *limits.until << "\" within " << limits.duration.count()
                    << " seconds\n";
    return kExitFailure;
}

}  // namespace orvex::cli
