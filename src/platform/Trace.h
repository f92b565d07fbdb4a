#pragma once

#include <functional>
#include <string_view>

namespace orvex::platform {

// Debug traces: short lines for developers (given without a line end), never shown to the user and never changing
// behaviour. The program sends them to standard output; tools that print results there
// (orvexctl) send them elsewhere or drop them.
using TraceSink = std::function<void(std::string_view line)>;

void SetTraceSink(TraceSink sink);
void Trace(std::string_view line);

}  // namespace orvex::platform
