#include "device/transport/ReportSender.h"

#include <string>

#include "device/model/SettingsReports.h"
#include "device/transport/MacroChunks.h"
#include "platform/Trace.h"

namespace orvex {

ReportSender::ReportSender(const ConnectionMode& connection, FeatureChannel& wired, FeatureChannel& receiver,
                           BluetoothReportChannel* bluetooth, platform::Clock& clock)
    : connection_(connection), wired_(wired), receiver_(receiver), bluetooth_(bluetooth), clock_(clock) {}

bool ReportSender::SendReport(std::span<const std::uint8_t> report) { return Send(report).sent; }

SendOutcome ReportSender::Send(std::span<const std::uint8_t> report) {
    const SendOutcome outcome = SendOverFirstReadyChannel(report);
    if (outcome.sent) {
        clock_.SleepFor(kFinalPause);
    }
    return outcome;
}

void ReportSender::SetAcknowledged(bool accepted) { sendAcknowledged_ = accepted ? 1 : 0; }

SendOutcome ReportSender::SendOverFirstReadyChannel(std::span<const std::uint8_t> report) {
    const bool macro = HasCommand(report, ReportCommand::Macro);
    SendOutcome refused;
    if (connection_.wiredState == ConnectionMode::kAttached) {
        if (!macro) {
            return {TransportChannel::Wired, wired_.SetFeature(report)};
        }
        if (SendChunksOverWired(report)) {
            return {TransportChannel::Wired, true};
        }
        refused.channel = TransportChannel::Wired;
    }
    if (connection_.receiverState == ConnectionMode::kAttached && connection_.receiverOnline != 0) {
        sendAcknowledged_ = 0;
        return {TransportChannel::Receiver, macro ? SendChunksOverReceiver(report) : RepeatOverReceiver(report)};
    }
    if (connection_.bleConnected != 0 && !HasCommand(report, ReportCommand::PollingRate)) {
        return {TransportChannel::Bluetooth, bluetooth_ != nullptr && bluetooth_->WriteReport(report)};
    }
    return refused;
}

bool ReportSender::SendChunksOverWired(std::span<const std::uint8_t> report) {
    bool lastSent = false;
    for (const MacroChunk& chunk : BuildMacroChunks(report, TransportChannel::Wired)) {
        lastSent = wired_.SetFeature(chunk);
        if (lastSent) {
            clock_.SleepFor(kWiredChunkPause);
        }
    }
    return lastSent;
}

bool ReportSender::SendChunksOverReceiver(std::span<const std::uint8_t> report) {
    const auto chunks = BuildMacroChunks(report, TransportChannel::Receiver);
    bool result = false;
    for (int pass = 0; pass < kReceiverAttempts && !Acknowledged(); ++pass) {
        for (const MacroChunk& chunk : chunks) {
            result = receiver_.SetFeature(chunk);
            clock_.SleepFor(kReceiverChunkPause);
        }
    }
    return result;
}

bool ReportSender::RepeatOverReceiver(std::span<const std::uint8_t> report) {
    bool result = false;
    for (int attempt = 0; attempt < kReceiverAttempts && !Acknowledged(); ++attempt) {
        result = receiver_.SetFeature(report);
        platform::Trace("Wireless Send = " + std::to_string(result ? 1 : 0));
        clock_.SleepFor(kReceiverTryPause);
    }
    return result;
}

}  // namespace orvex
