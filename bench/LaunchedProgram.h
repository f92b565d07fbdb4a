#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::bench {

// A window program started for a measurement, with ORVEX_REPORT_FIRST_FRAME=1 so that it prints
// the steady-clock time of its first painted frame. It runs in a runtime folder of its own (a
// running Orvex is not disturbed) and offscreen when there is no display. Ended on destruction.
class LaunchedProgram {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    LaunchedProgram(const std::filesystem::path& program, const std::filesystem::path& runtimeFolder,
                    const Environment& environment = {});
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid_; }
    // Time from the start to the first painted frame; nothing when none came within 30 s.
    std::optional<std::chrono::duration<double, std::milli>> WaitForFirstFrame();

private:
    std::chrono::steady_clock::time_point started_;
    pid_t pid_ = -1;
    int output_ = -1;
};

// What /proc tells of a running process.
struct ProcessCounters {
    double residentMegabytes = 0;
    // Voluntary and involuntary context switches of all its threads now running.
    long long contextSwitches = 0;
    // User and system time of all its threads, ended ones included.
    double cpuSeconds = 0;
    int threads = 0;
};
ProcessCounters ReadCounters(pid_t pid);

// A folder below the temporary folder, removed on destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reads "--name value" pairs: each name's taker gets its value. False on an unknown name or a
// name without a value.
using OptionTakers = std::map<std::string_view, std::function<void(const char* value)>>;
bool ParseOptions(int argc, char** argv, const OptionTakers& takers);

// Where a value of an option asks for a whole number of at least minimum.
int AtLeast(int minimum, const char* value);

// The median of values, which must not be empty.
double Median(std::vector<double> values);

}  // namespace orvex::bench
