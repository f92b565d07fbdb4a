// Start-up of the program `orvex` beside a bare Qt window of the same size, in the same run:
// the time from starting each process to its first painted frame, and its resident memory a
// while later (5 s by default, once start-up work on other threads has settled).
//
//   startup_bench [--runs N] [--settle SECONDS] [--profiles N] [--program PATH] [--bare PATH]
//
// The program works on a scratch data folder holding a store of N profiles (100 by default).
// The two programs take turns, so both meet the same load on a shared machine. Without a display
// they render offscreen; under `xvfb-run -a` they show on the X server.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchStore.h"
#include "LaunchedProgram.h"
#include "ProgramWithStore.h"
#include "platform/ProgramPaths.h"

namespace {

using orvex::bench::LaunchedProgram;
using orvex::bench::ProgramWithStore;

struct Options {
    int runs = 5;
    int settleSeconds = 5;
    int profiles = orvex::bench::kBenchProfileCount;
    std::filesystem::path program = orvex::platform::ExecutableDirectory() / "orvex";
    std::filesystem::path bare = orvex::platform::ExecutableDirectory() / "bare_window";
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    const bool parsed = orvex::bench::ParseOptions(
        argc, argv,
        {{"--runs", [&](const char* value) { options.runs = orvex::bench::AtLeast(1, value); }},
         {"--settle", [&](const char* value) { options.settleSeconds = orvex::bench::AtLeast(0, value); }},
         {"--profiles", [&](const char* value) { options.profiles = orvex::bench::AtLeast(1, value); }},
         {"--program", [&](const char* value) { options.program = value; }},
         {"--bare", [&](const char* value) { options.bare = value; }}});
    return parsed ? std::optional(options) : std::nullopt;
}

struct Samples {
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
};

// store: the prepared program, whose data folder it must have taken; nothing for the bare window.
bool RunOnce(const std::filesystem::path& program, const ProgramWithStore* store, const Options& options,
             const std::filesystem::path& runtimeFolder, Samples& samples) {
    LaunchedProgram launched(program, runtimeFolder,
                             store != nullptr ? store->Environment() : LaunchedProgram::Environment{});
    const auto firstFrame = launched.WaitForFirstFrame();
    if (!firstFrame) {
        std::cerr << "startup_bench: " << program << " reported no first frame\n";
        return false;
    }
    if (store != nullptr && !store->ConfirmTaken(std::cerr)) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.settleSeconds));
    const double megabytes = orvex::bench::ReadCounters(launched.Pid()).residentMegabytes;
    std::printf("  %-12s first frame after %7.1f ms, VmRSS %6.1f MB\n", program.filename().c_str(), firstFrame->count(),
                megabytes);
    samples.milliseconds.push_back(firstFrame->count());
    samples.megabytes.push_back(megabytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: startup_bench [--runs N] [--settle SECONDS] [--profiles N] [--program PATH] "
                     "[--bare PATH]\n";
        return 2;
    }
    const ProgramWithStore store(options->program, options->profiles);
    if (!store.Ready()) {
        std::cerr << "startup_bench: " << store.Error() << "\n";
        return 1;
    }
    const orvex::bench::ScratchFolder runtimeFolder;
    std::printf("%s (a store of %d profiles in %s) against %s, %s, memory %d s after the first frame\n",
                options->program.c_str(), options->profiles, store.DataFolder().c_str(), options->bare.c_str(),
                std::getenv("DISPLAY") != nullptr ? "on the X display" : "offscreen", options->settleSeconds);
    Samples program;
    Samples bare;
    for (int run = 1; run <= options->runs; ++run) {
        std::printf("run %d\n", run);
        if (!RunOnce(store.Program(), &store, *options, runtimeFolder.Path(), program) ||
            !RunOnce(options->bare, nullptr, *options, runtimeFolder.Path(), bare)) {
            return 1;
        }
    }
    using orvex::bench::Median;
    std::printf("%-14s %12s %12s %8s\n", "median", "orvex", "bare window", "ratio");
    std::printf("%-14s %9.1f ms %9.1f ms %8.2f\n", "first frame", Median(program.milliseconds),
                Median(bare.milliseconds), Median(program.milliseconds) / Median(bare.milliseconds));
    std::printf("%-14s %9.1f MB %9.1f MB %8.2f\n", "VmRSS", Median(program.megabytes), Median(bare.megabytes),
                Median(program.megabytes) / Median(bare.megabytes));
    return 0;
}
