#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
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

// What the cable carries for a full apply of CustomProfile, written out byte by byte rather than
// produced by the program's encoder; over the receiver the third macro chunk is tagged 0C.
inline std::vector<std::string> CustomProfileWireLog(Channel channel) {
    std::vector<std::string> lines{
        "0C 0A 01 FE 01 FE 00 00 00 00",
        "04 38 01 01 00 3F 04 04 12 25 B0 70 96 8D 00 00 00 00 00 00 00 01 00 00 "
        "05 56 34 12 00 FF 00 00 00 FF FF 00 FF FF FF 00 00 FF FF FF FF FF FF FF "
        "FF 01 11 57 00 00 00 00",
        "05 0F 01 10 33 C5 00 FF 00 01 04 02 0C 00 00",
        "06 09 01 04 FB 00 00 00 00",
        "08 3B 01 02 00 00 03 00 00 04 00 00 08 00 00 12 00 05 0F 00 00 06 00 00 "
        "05 00 00 10 00 09 0B 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 "
        "01 00 00 0A 00 00 09 00 00 00 7F",
        "09 40 05 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 03 03 04 8B 04 07 03 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "09 40 05 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "09 40 05 02 00 00 00 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    };
    if (channel == Channel::Receiver) {
        lines.back().replace(0, 5, "09 0C");
    }
    return lines;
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
