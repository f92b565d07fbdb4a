#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "device/model/ReportSink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ReportChannels.h"
#include "platform/Clock.h"

namespace orvex {

// Which channel a report went to, whether the channel took it (its last chunk or try), and
// whether the mouse has it: over the receiver only once the mouse acknowledged it, whatever the
// writes returned; over the cable and Bluetooth once written.
struct SendOutcome {
    TransportChannel channel = TransportChannel::None;
    bool sent = false;
    ReportDelivery delivery = ReportDelivery::Unconfirmed;
    bool operator==(const SendOutcome&) const = default;
};

// The one exit of every output report. It picks the channel from the connection state, in this
// order, and applies that channel's policy; the pauses are the mouse's processing time.
// - Wired, when attached: a report is sent once. A macro report goes in three chunks, each
//   followed by 200 ms once sent; when the last chunk is refused the next ready channel is tried.
// - Receiver, when attached and its mouse online: the report (a macro report as its three
//   chunks, 1000 ms after each) is repeated up to ten times, 500 ms after each try, until the
//   mouse acknowledges it. Each try of a plain report leaves the trace "Wireless Send = <result>".
// - Bluetooth, when connected: the whole report is written once; the polling-rate report never
//   goes there (it is not carried, rather than refused).
// A report that went out is followed by a final 500 ms. A report repeated over the receiver
// counts as delivered only when the mouse acknowledged it; ten tries without that leave it
// unconfirmed.
//
// Runs on the apply worker and blocks it for the whole policy. The connection state and the
// acknowledgement flag are written by other threads meanwhile; both are atomics, read once per
// decision.
class ReportSender final : public ReportSink {
public:
    static constexpr std::chrono::milliseconds kWiredChunkPause{200};
    static constexpr std::chrono::milliseconds kReceiverChunkPause{1000};
    static constexpr std::chrono::milliseconds kReceiverTryPause{500};
    static constexpr std::chrono::milliseconds kFinalPause{500};
    static constexpr int kReceiverAttempts = 10;

    // bluetooth may be null in a program without the Bluetooth channel: a report that would go
    // there is then not sent.
    ReportSender(const ConnectionMode& connection, FeatureChannel& wired, FeatureChannel& receiver,
                 BluetoothReportChannel* bluetooth, platform::Clock& clock);

    ReportDelivery SendReport(std::span<const std::uint8_t> report) override;
    SendOutcome Send(std::span<const std::uint8_t> report);

    // The mouse's acknowledgement (status 0x50): true for an accepted report. Called by the
    // status handling on any thread; ends the receiver repetitions while it is set.
    void SetAcknowledged(bool accepted);

private:
    SendOutcome SendOverFirstReadyChannel(std::span<const std::uint8_t> report);
    // True when the last chunk was sent.
    bool SendChunksOverWired(std::span<const std::uint8_t> report);
    // Whether the last chunk or try was sent, and whether the mouse acknowledged the report.
    SendOutcome SendChunksOverReceiver(std::span<const std::uint8_t> report);
    SendOutcome RepeatOverReceiver(std::span<const std::uint8_t> report);
    [[nodiscard]] bool Acknowledged() const { return sendAcknowledged_ != 0; }
    // Read once the repetitions are over: an acknowledgement that came during the last pause
    // counts.
    [[nodiscard]] ReportDelivery AcknowledgedDelivery() const {
        return Acknowledged() ? ReportDelivery::Confirmed : ReportDelivery::Unconfirmed;
    }

    const ConnectionMode& connection_;
    FeatureChannel& wired_;
    FeatureChannel& receiver_;
    BluetoothReportChannel* bluetooth_;
    platform::Clock& clock_;
    // sendAcknowledged: cleared before a receiver send starts, set by the status handling.
    std::atomic<std::int32_t> sendAcknowledged_{0};
};

}  // namespace orvex
