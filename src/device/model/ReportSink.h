#pragma once

#include <cstdint>
#include <span>

namespace orvex {

// What became of one output report.
enum class ReportDelivery {
    // The mouse has it: written over the cable or Bluetooth, acknowledged over the receiver.
    Confirmed,
    // Not known to have reached the mouse: refused, no channel ready, or never acknowledged
    // over the receiver.
    Unconfirmed,
    // The channel in use does not carry this kind of report (the polling rate over Bluetooth).
    NotCarried,
};

// Where output reports go: the transport's one exit to the mouse. SendReport blocks for the
// channel's whole send policy, pauses included, and tells whether the mouse has the report.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual ReportDelivery SendReport(std::span<const std::uint8_t> report) = 0;
};

}  // namespace orvex
