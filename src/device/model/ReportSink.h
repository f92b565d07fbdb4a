#pragma once

#include <cstdint>
#include <span>

namespace orvex {

// Where output reports go: the transport's one exit to the mouse. SendReport blocks for the
// channel's whole send policy, pauses included, and tells whether the report went out.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual bool SendReport(std::span<const std::uint8_t> report) = 0;
};

}  // namespace orvex
