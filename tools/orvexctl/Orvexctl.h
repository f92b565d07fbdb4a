#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace orvex::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitError = 2;  // bad arguments, or a file that cannot be read or written

struct CommandEnvironment {
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path resourceDirectory;  // holds lan/EN.xml
};

// Runs one orvexctl command line (without the program name) and returns its exit code.
int RunOrvexctl(std::span<const std::string> arguments, const CommandEnvironment& environment);

}  // namespace orvex::cli
