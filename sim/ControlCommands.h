#pragma once

#include <string>
#include <string_view>

#include "sim/VirtualMouse.h"

namespace orvex::sim {

// Runs one line of the control language on mouse and returns the one-line answer: "ok",
// "differs: ..." (compare), or "error: ...". The commands:
//   plug wired|receiver|ble        unplug wired|receiver|ble
//   dpi-stage 1..8                 polling-rate 1000|500|250|125      light-effect 0..15
//   charge on|off                  battery 0..100                     silent on|off|next
//   compare FILE                   (FILE: a profile file; "ok" when the mouse holds exactly it)
std::string RunControlCommand(VirtualMouse& mouse, std::string_view line);

}  // namespace orvex::sim
