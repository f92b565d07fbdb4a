#include "sim/ControlCommands.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "device/model/RecordImage.h"

namespace orvex::sim {
namespace {

constexpr std::string_view kOk = "ok";

std::string Error(std::string_view reason) { return "error: " + std::string(reason); }

std::optional<int> NumberOf(std::string_view text) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> SwitchOf(std::string_view text) {
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Plug(VirtualMouse& mouse, std::string_view argument, bool plugged) {
    const std::optional<Channel> channel = ChannelNamed(argument);
    if (!channel) {
        return Error("unknown channel '" + std::string(argument) + "' (wired, receiver, ble)");
    }
    plugged ? mouse.Plug(*channel) : mouse.Unplug(*channel);
    return std::string(kOk);
}

// A command whose argument is a number the mouse accepts or refuses.
template <bool (VirtualMouse::*Select)(int)>
std::string Selection(VirtualMouse& mouse, std::string_view argument) {
    const std::optional<int> value = NumberOf(argument);
    if (!value || !(mouse.*Select)(*value)) {
        return Error("the mouse has no setting '" + std::string(argument) + "'");
    }
    return std::string(kOk);
}

// A command whose argument is "on" or "off".
template <void (VirtualMouse::*Set)(bool)>
std::string Switch(VirtualMouse& mouse, std::string_view argument) {
    const std::optional<bool> on = SwitchOf(argument);
    if (!on) {
        return Error("expected on or off");
    }
    (mouse.*Set)(*on);
    return std::string(kOk);
}

// "on", "off", or "next": silent from the next report over the radio on.
std::string Silence(VirtualMouse& mouse, std::string_view argument) {
    if (argument == "next") {
        mouse.SilenceAtNextRadioReport();
        return std::string(kOk);
    }
    return Switch<&VirtualMouse::SetSilent>(mouse, argument);
}

// A profile file holds one record image; a shorter file is not a profile.
std::optional<ProfileRecord> ReadProfileFile(std::string_view file) {
    std::ifstream in{std::string(file), std::ios::binary};
    if (!in) {
        return std::nullopt;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ProfileRecord profile{};
    if (!ReadImage(profile, std::as_bytes(std::span(bytes)))) {
        return std::nullopt;
    }
    return profile;
}

std::string Compare(VirtualMouse& mouse, std::string_view file) {
    const std::optional<ProfileRecord> profile = ReadProfileFile(file);
    if (!profile) {
        return Error("cannot read a profile from '" + std::string(file) + "'");
    }
    const std::vector<std::string> differences = mouse.DifferencesFrom(*profile);
    if (differences.empty()) {
        return std::string(kOk);
    }
    std::string answer = "differs: ";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        answer += (i == 0 ? "" : "; ") + differences[i];
    }
    return answer;
}

struct Command {
    std::string_view name;
    std::string (*run)(VirtualMouse& mouse, std::string_view argument);
};

constexpr std::array<Command, 9> kCommands{{
    {"plug", [](VirtualMouse& mouse, std::string_view argument) { return Plug(mouse, argument, true); }},
    {"unplug", [](VirtualMouse& mouse, std::string_view argument) { return Plug(mouse, argument, false); }},
    {"dpi-stage", Selection<&VirtualMouse::SelectDpiStage>},
    {"polling-rate", Selection<&VirtualMouse::SelectPollingRate>},
    {"light-effect", Selection<&VirtualMouse::SelectLightEffect>},
    {"battery", Selection<&VirtualMouse::SetBatteryPercent>},
    {"charge", Switch<&VirtualMouse::SetCharging>},
    {"silent", Silence},
    {"compare", Compare},
}};

}  // namespace

std::string RunControlCommand(VirtualMouse& mouse, std::string_view line) {
    line = Trimmed(line);
    const std::string_view name = line.substr(0, line.find(' '));
    const std::string_view argument = Trimmed(line.substr(name.size()));
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return command.run(mouse, argument);
        }
    }
    return Error("unknown command '" + std::string(name) + "'");
}

}  // namespace orvex::sim
