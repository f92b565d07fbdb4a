// Start-up of the program `orvex`: the time from starting the process to the first painted frame
// of its main window, and its resident memory at that moment.
//
//   startup_bench [--runs N] [--program PATH]
//
// Each run starts the program with ORVEX_REPORT_FIRST_FRAME=1, reads the line it prints when the
// main window's first frame is painted (a steady-clock time and VmRSS), and ends the program.
// Without a display the program renders offscreen; under `xvfb-run -a` it shows on the X server.
// The runs use a single-instance folder of their own, so a running Orvex is not disturbed.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProgramPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double milliseconds;
    double megabytes;
};

struct Options {
    int runs = 5;
    std::filesystem::path program = orvex::platform::ExecutableDirectory() / "orvex";
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string name = argv[index];
        if (name == "--runs") {
            options.runs = std::max(1, std::atoi(argv[index + 1]));
        } else if (name == "--program") {
            options.program = argv[index + 1];
        } else {
            return std::nullopt;
        }
    }
    return argc % 2 == 1 ? std::optional(options) : std::nullopt;
}

// Reads the child's output until the first-frame line, for at most 30 s.
std::optional<std::string> ReadReport(int output) {
    std::string buffer;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        pollfd watched{output, POLLIN, 0};
        if (::poll(&watched, 1, 100) <= 0) {
            continue;
        }
        char chunk[512];
        const ssize_t received = ::read(output, chunk, sizeof(chunk));
        if (received <= 0) {
            return std::nullopt;  // the program ended without a frame
        }
        buffer.append(chunk, static_cast<std::size_t>(received));
        const std::size_t start = buffer.find("first-frame ");
        if (start != std::string::npos && buffer.find('\n', start) != std::string::npos) {
            return buffer.substr(start, buffer.find('\n', start) - start);
        }
    }
    return std::nullopt;
}

std::optional<Sample> RunOnce(const Options& options, const std::string& runtimeFolder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    const Clock::time_point started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::setenv("ORVEX_REPORT_FIRST_FRAME", "1", 1);
        ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
        if (std::getenv("DISPLAY") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        ::execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    const std::optional<std::string> report = child > 0 ? ReadReport(pipeEnds[0]) : std::nullopt;
    ::close(pipeEnds[0]);
    if (child > 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    long long frameNs = 0;
    long residentKb = 0;
    if (!report || std::sscanf(report->c_str(), "first-frame monotonic-ns=%lld vmrss-kb=%ld", &frameNs, &residentKb) != 2) {
        return std::nullopt;
    }
    const auto startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
    return Sample{static_cast<double>(frameNs - startedNs) / 1e6, static_cast<double>(residentKb) / 1024.0};
}

void Summarise(const char* what, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("%-22s median %8.1f %s   min %8.1f   max %8.1f\n", what, values[values.size() / 2], unit,
                values.front(), values.back());
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: startup_bench [--runs N] [--program PATH]\n";
        return 2;
    }
    std::string runtimeFolder = (std::filesystem::temp_directory_path() / "orvex-bench-XXXXXX").string();
    if (::mkdtemp(runtimeFolder.data()) == nullptr) {
        std::perror("startup_bench: mkdtemp");
        return 1;
    }
    std::printf("%s, %s\n", options->program.c_str(),
                std::getenv("DISPLAY") != nullptr ? "on the X display" : "offscreen");
    std::vector<double> times;
    std::vector<double> memory;
    for (int run = 1; run <= options->runs; ++run) {
        const std::optional<Sample> sample = RunOnce(*options, runtimeFolder);
        if (!sample) {
            std::cerr << "startup_bench: run " << run << " reported no first frame\n";
            std::filesystem::remove_all(runtimeFolder);
            return 1;
        }
        std::printf("run %2d: first frame after %7.1f ms, VmRSS %6.1f MB\n", run, sample->milliseconds,
                    sample->megabytes);
        times.push_back(sample->milliseconds);
        memory.push_back(sample->megabytes);
    }
    Summarise("time to first frame", times, "ms");
    Summarise("resident memory", memory, "MB");
    std::filesystem::remove_all(runtimeFolder);
    return 0;
}
