#include "MouseCommands.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "device/model/DeviceStatus.h"
#include "device/model/SettingsReports.h"
#include "device/transport/HeadlessLink.h"
#include "device/transport/SystemBluetooth.h"
#include "platform/SteadyClock.h"

namespace orvex::cli {
namespace {


std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string DescribeReport(const Report& report) {
    std::string text = "report " + Hex(report[0], 2);
    if (HasCommand(report, ReportCommand::Macro)) {
        text += " (button " + std::to_string(report[2]) + ")";
    }
    return text + ", " + std::to_string(report.size()) + " bytes";
}

std::string StateName(std::int32_t state) {
    switch (state) {
        case ConnectionMode::kAttached: return "attached";
        case ConnectionMode::kDetached: return "detached";
        default: return "never attached";
    }
}

std::string DescribeConnection(const ConnectionMode& connection) {
    return "wired " + StateName(connection.wiredState) + ", receiver " + StateName(connection.receiverState) +
           (connection.receiverOnline != 0 ? " (mouse online)" : " (mouse offline)") + ", bluetooth " +
           (connection.bleConnected != 0 ? "connected" : "absent") +
           (connection.deviceAsleep != 0 ? ", mouse asleep" : ", mouse awake");
}

// The Bluetooth channel never carries the polling rate; with no other channel ready that report
// is not a failure.
bool OnlyBluetooth(const ConnectionMode& connection) {
    return connection.bleConnected != 0 && connection.wiredState != ConnectionMode::kAttached &&
           !(connection.receiverState == ConnectionMode::kAttached && connection.receiverOnline != 0);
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
    return index >= 0 && index < 4 ? std::to_string(kHertz[index]) + " Hz" : "index " + std::to_string(index);
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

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

std::string DescribeEvent(const HeadlessLink::Event& event) {
    std::string text = std::string(ChannelName(event.channel)) + ": ";
    if (event.action) {
        return text + DescribeAction(*event.action);
    }
    return text + "ignored " + Hex(static_cast<unsigned>(event.message.wParam), 4) + " " +
           Hex(static_cast<unsigned>(event.message.lParam), 4);
}

}  // namespace

int ApplyToMouse(const ProfileRecord& profile, std::chrono::seconds channelWait, const CommandEnvironment& environment) {
    platform::SteadyClock clock;
    HeadlessLink link(clock, nullptr, SystemBluetooth());
    if (!link.WaitForChannel(channelWait)) {
        environment.err << "orvexctl: no mouse on the cable, behind the receiver or over Bluetooth ("
                        << DescribeConnection(link.Connection()) << ")\n";
        return kExitFailure;
    }
    bool allSent = true;
    for (const Report& report : FullApplyReports(profile)) {
        const SendOutcome outcome = link.Sender().Send(report);
        environment.out << DescribeReport(report) << ": ";
        if (!outcome.sent && HasCommand(report, ReportCommand::PollingRate) && OnlyBluetooth(link.Connection())) {
            environment.out << "not carried over bluetooth\n";
            continue;
        }
        environment.out << (outcome.sent ? "sent" : "not sent") << " over " << ChannelName(outcome.channel) << '\n';
        allSent = allSent && outcome.sent;
    }
    return allSent ? kExitOk : kExitFailure;
}

int WatchMouse(std::chrono::seconds duration, const CommandEnvironment& environment) {
    platform::SteadyClock clock;
    std::mutex outputMutex;
    std::string shownConnection;
    const auto showConnection = [&](const ConnectionMode& connection) {
        std::string now = DescribeConnection(connection);
        if (now != shownConnection) {
            environment.out << "connection: " << now << '\n';
            shownConnection = std::move(now);
        }
    };
    HeadlessLink link(clock, [&](const HeadlessLink::Event& event, const ConnectionMode& connection) {
        const std::lock_guard lock(outputMutex);
        environment.out << DescribeEvent(event) << '\n';
        showConnection(connection);
    }, SystemBluetooth());
    {
        const std::lock_guard lock(outputMutex);
        showConnection(link.Connection());
    }
    std::this_thread::sleep_for(duration);
    return kExitOk;
}

}  // namespace orvex::cli
