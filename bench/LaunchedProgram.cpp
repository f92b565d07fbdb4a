/*
 * Starts a program as a child with its standard output on a pipe, reads that pipe until the child
 * prints its first-frame line, and ends the child on destruction. ReadCounters samples /proc for a
 * process and its threads, and ScratchFolder makes and removes a temporary folder. The start time
 * is taken just before fork, so the first-frame time includes starting the program.
 */
#include "LaunchedProgram.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvex::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Scans the whitespace-separated words of a /proc status file for field and returns the number
// after it, or 0 when the file cannot be read or lacks the field.
long long CountersOfTask(const std::filesystem::path& status, const char* field) {
    std::ifstream in(status);
    std::string name;
    while (in >> name) {
        if (name == field) {
            long long value = 0;
            in >> value;
            return value;
        }
    }
    return 0;
}

}  // namespace

LaunchedProgram::LaunchedProgram(const std::filesystem::path& program, const std::filesystem::path& runtimeFolder,
                                 const Environment& environment) {
    // When the pipe cannot be made, pid_ and output_ stay -1, so WaitForFirstFrame gives nothing
    // at once and the destructor does nothing.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return;
    }
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::setenv("ORVEX_REPORT_FIRST_FRAME", "1", 1);
        ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
        // Overwrite flag 0 keeps a platform that is already set; the caller's variables, set
        // afterwards, overwrite anything set above.
        if (std::getenv("DISPLAY") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    // With the write end closed, a read returns end of file once the child has ended. A failed
    // fork still keeps this read end, which the destructor closes.
    output_ = pipeEnds[0];
}

LaunchedProgram::~LaunchedProgram() {
    if (output_ >= 0) {
        ::close(output_);
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<std::chrono::duration<double, std::milli>> LaunchedProgram::WaitForFirstFrame() {
    std::string buffer;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (pid_ > 0 && Clock::now() < deadline) {
        pollfd watched{output_, POLLIN, 0};
        if (::poll(&watched, 1, 100) <= 0) {
            continue;
        }
        char chunk[512];
        const ssize_t received = ::read(output_, chunk, sizeof(chunk));
        if (received <= 0) {
            return std::nullopt;  // the program ended without a frame
        }
        buffer.append(chunk, static_cast<std::size_t>(received));
        const std::size_t start = buffer.find("first-frame ");
        // A line may arrive split over several reads, so the buffer grows until both the marker
        // and a newline after it are in.
        if (start == std::string::npos || buffer.find('\n', start) == std::string::npos) {
            continue;
        }
        long long frameNs = 0;
        if (std::sscanf(buffer.c_str() + start, "first-frame monotonic-ns=%lld", &frameNs) != 1) {
            return std::nullopt;
        }
        const auto startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(started_.time_since_epoch());
        // The child's figure and started_ must share one clock's epoch: a start at 5 000 000 000
        // ns and a frame at 5 250 000 000 ns give 250 ms.
        return std::chrono::nanoseconds(frameNs) - startedNs;
    }
    return std::nullopt;
}

ProcessCounters ReadCounters(pid_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    ProcessCounters counters;
    counters.residentMegabytes = static_cast<double>(CountersOfTask(process / "status", "VmRSS:")) / 1024.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        counters.contextSwitches += CountersOfTask(task.path() / "status", "voluntary_ctxt_switches:") +
                                    CountersOfTask(task.path() / "status", "nonvoluntary_ctxt_switches:");
        ++counters.threads;
    }
    // Fields 14 and 15 of stat, after the command name in parentheses: utime and stime in ticks.
    std::ifstream statFile(process / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name may hold spaces or parentheses, so the last ')' ends it. Two characters
    // further on is field 3, and eleven reads pass fields 3 to 13.
    const std::size_t afterName = stat.rfind(')');
    if (afterName != std::string::npos) {
        std::istringstream fields(stat.substr(afterName + 2));
        std::string skipped;
        for (int field = 3; field < 14; ++field) {
            fields >> skipped;
        }
        long long userTicks = 0;
        long long systemTicks = 0;
        fields >> userTicks >> systemTicks;
        counters.cpuSeconds = static_cast<double>(userTicks + systemTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return counters;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-bench-XXXXXX").string();
    // mkdtemp fills in the Xs in place; on failure path_ stays empty, which is how callers tell.
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool ParseOptions(int argc, char** argv, const OptionTakers& takers) {
    // The program name plus whole pairs makes argc odd, so "--seconds" alone gives 2 and false. A
    // repeated name calls its taker again, and the last value wins.
    if (argc % 2 == 0) {
        return false;
    }
    for (int index = 1; index + 1 < argc; index += 2) {
        const auto taker = takers.find(argv[index]);
        if (taker == takers.end()) {
            return false;
        }
        taker->second(argv[index + 1]);
    }
    return true;
}

// atoi yields 0 for text that is no number, so AtLeast(1, "abc") and AtLeast(1, "-3") both give 1.
int AtLeast(int minimum, const char* value) { return std::max(minimum, std::atoi(value)); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle: {4, 1, 3, 2} sorts to 1 2 3 4 and gives 3.
    return values[values.size() / 2];
}

}  // namespace orvex::bench
