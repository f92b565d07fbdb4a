/*
 * Carries each report to the first ready channel, in the order cable, receiver, Bluetooth, reading
 * the shared connection state at the moment of deciding. It returns which channel took the report
 * and whether delivery is confirmed. Macro reports travel as the chunks from BuildMacroChunks.
 * Receiver sends repeat until SetAcknowledged sets the flag, which is cleared before each receiver
 * send. Send adds the final pause only after a report went out.
 */
#include "device/transport/ReportSender.h"

#include <string>

#include "device/model/SettingsReports.h"
#include "device/transport/MacroChunks.h"
#include "platform/Trace.h"

namespace orvex {
namespace {

// A channel without acknowledgements: the mouse has the report once the channel took it.
SendOutcome Written(TransportChannel channel, bool sent) {
    // On these channels delivery is Confirmed exactly when the write succeeded.
    return {channel, sent, sent ? ReportDelivery::Confirmed : ReportDelivery::Unconfirmed};
}

}  // namespace

ReportSender::ReportSender(const ConnectionMode& connection, FeatureChannel& wired, FeatureChannel& receiver,
                           BluetoothReportChannel* bluetooth, platform::Clock& clock)
    : connection_(connection), wired_(wired), receiver_(receiver), bluetooth_(bluetooth), clock_(clock) {}

ReportDelivery ReportSender::SendReport(std::span<const std::uint8_t> report) { return Send(report).delivery; }

SendOutcome ReportSender::Send(std::span<const std::uint8_t> report) {
    const SendOutcome outcome = SendOverFirstReadyChannel(report);
    if (outcome.sent) {
        // A refused or not-carried report gets no final pause, so the caller learns the failure at
        // once.
        clock_.SleepFor(kFinalPause);
    }
    return outcome;
}

// An acknowledgement of false clears the flag, so the receiver repetitions go on.
void ReportSender::SetAcknowledged(bool accepted) { sendAcknowledged_ = accepted ? 1 : 0; }

SendOutcome ReportSender::SendOverFirstReadyChannel(std::span<const std::uint8_t> report) {
    const bool macro = HasCommand(report, ReportCommand::Macro);
    SendOutcome refused;
    // A plain report refused by the cable is returned as is, without trying another channel. Only
    // a macro whose last chunk is refused falls through, with refused naming the cable.
    if (connection_.wiredState == ConnectionMode::kAttached) {
        if (!macro) {
            return Written(TransportChannel::Wired, wired_.SetFeature(report));
        }
        if (SendChunksOverWired(report)) {
            return Written(TransportChannel::Wired, true);
        }
        refused.channel = TransportChannel::Wired;
    }
    // The flag is cleared before sending, so an acknowledgement left from an earlier report cannot
    // end this report's tries at once. A receiver send never falls through to Bluetooth.
    if (connection_.receiverState == ConnectionMode::kAttached && connection_.receiverOnline != 0) {
        sendAcknowledged_ = 0;
        return macro ? SendChunksOverReceiver(report) : RepeatOverReceiver(report);
    }
    if (connection_.bleConnected != 0) {
        // The polling-rate report is answered as NotCarried, with nothing written.
        if (HasCommand(report, ReportCommand::PollingRate)) {
            return {TransportChannel::Bluetooth, false, ReportDelivery::NotCarried};
        }
        // Without a Bluetooth channel this is Written(false), which makes it Unconfirmed.
        return Written(TransportChannel::Bluetooth, bluetooth_ != nullptr && bluetooth_->WriteReport(report));
    }
    // Empty (None) unless the cable refused a macro's last chunk, in which case the cable is named
    // with sent false.
    return refused;
}

bool ReportSender::SendChunksOverWired(std::span<const std::uint8_t> report) {
    bool lastSent = false;
    for (const MacroChunk& chunk : BuildMacroChunks(report, TransportChannel::Wired)) {
        // All three chunks are tried even when one is refused, and only the last one's result
        // counts. Three sent chunks take 600 ms of pauses before the final 500 ms.
        lastSent = wired_.SetFeature(chunk);
        if (lastSent) {
            clock_.SleepFor(kWiredChunkPause);
        }
    }
    return lastSent;
}

SendOutcome ReportSender::SendChunksOverReceiver(std::span<const std::uint8_t> report) {
    const auto chunks = BuildMacroChunks(report, TransportChannel::Receiver);
    SendOutcome outcome{TransportChannel::Receiver};
    // The acknowledgement is checked only between passes. A pass is three chunks with 1000 ms
    // after each, so ten passes without an acknowledgement take 30 s. outcome.sent keeps the last
    // chunk's result.
    for (int pass = 0; pass < kReceiverAttempts && !Acknowledged(); ++pass) {
        for (const MacroChunk& chunk : chunks) {
            outcome.sent = receiver_.SetFeature(chunk);
            clock_.SleepFor(kReceiverChunkPause);
        }
    }
    outcome.delivery = AcknowledgedDelivery();
    return outcome;
}

SendOutcome ReportSender::RepeatOverReceiver(std::span<const std::uint8_t> report) {
    SendOutcome outcome{TransportChannel::Receiver};
    // Each try is followed by 500 ms, so ten tries without an acknowledgement take 5 s and end
    // Unconfirmed.
    for (int attempt = 0; attempt < kReceiverAttempts && !Acknowledged(); ++attempt) {
        outcome.sent = receiver_.SetFeature(report);
        platform::Trace("Wireless Send = " + std::to_string(outcome.sent ? 1 : 0));
        clock_.SleepFor(kReceiverTryPause);
    }
    outcome.delivery = AcknowledgedDelivery();
    return outcome;
}

}  // namespace orvex
