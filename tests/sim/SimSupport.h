#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/SettingsReports.h"
#include "sim/Channel.h"
#include "sim/MacroChunkAssembler.h"
#include "support/Profiles.h"

namespace orvex::sim::test {

using orvex::test::AssignMacro;
using orvex::test::DefaultProfile;

// A profile that differs from the factory settings in every report.
inline std::unique_ptr<ProfileRecord> CustomProfile() {
    auto profile = DefaultProfile();
    profile->dpiValue[2] = 250;
    profile->dpiStage = 4;
    profile->dpiColor[0] = 0x123456;
    profile->angleSnap = 1;
    profile->lightMode = 1;
    profile->brightness = 5;
    profile->sleepTimer = 0x3C;
    profile->lightColor = 0x00FF00;
    profile->pollingRate = 1;
    profile->buttons[9].assignment = 13;
    AssignMacro(*profile, 5, {{0x04, kActionPressed, 20}, {0x04, kActionReleased, 1500}});
    return profile;
}

// The three 64-byte chunks a macro report travels in over a HID channel.
inline std::vector<Report> MacroChunks(const Report& macro, Channel channel) {
    std::vector<std::uint8_t> payload(macro.begin() + 3, macro.end());
    payload.resize(180, 0);
    std::vector<Report> chunks;
    for (std::uint8_t n = 0; n < 3; ++n) {
        const bool lastOverReceiver = n == 2 && channel == Channel::Receiver;
        Report chunk{0x09, lastOverReceiver ? kReceiverLastChunkTag : kMacroChunkTag, macro[2], n};
        chunk.insert(chunk.end(), payload.begin() + 60 * n, payload.begin() + 60 * (n + 1));
        chunks.push_back(chunk);
    }
    return chunks;
}

// Every report of a full apply of profile as channel carries it.
inline std::vector<Report> FullApplyOver(Channel channel, const ProfileRecord& profile) {
    std::vector<Report> sent;
    for (const Report& report : FullApplyReports(profile)) {
        if (channel != Channel::Bluetooth && HasCommand(report, ReportCommand::Macro)) {
            const std::vector<Report> chunks = MacroChunks(report, channel);
            sent.insert(sent.end(), chunks.begin(), chunks.end());
        } else {
            sent.push_back(report);
        }
    }
    return sent;
}

}  // namespace orvex::sim::test
