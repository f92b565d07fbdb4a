#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "platform/Clock.h"
#include "platform/KeyboardLayout.h"

namespace orvex::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitError = 2;  // bad arguments, or a file that cannot be read or written

struct CommandEnvironment {
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path resourceDirectory;  // holds lan/EN.xml
    // The data folder of the stores when no --data-dir is given; asked only by the commands
    // that use the stores.
    std::function<std::filesystem::path()> dataDirectory;
    // The layout keys are named in; asked only by the commands that name keys.
    std::function<std::unique_ptr<platform::KeyboardLayout>()> keyboardLayout;
    // Paces the commands that talk to the mouse (its protocol pauses); the steady clock when null.
    platform::Clock* clock = nullptr;
};

// Runs one orvexctl command line (without the program name) and returns its exit code.
int RunOrvexctl(std::span<const std::string> arguments, const CommandEnvironment& environment);

}  // namespace orvex::cli
