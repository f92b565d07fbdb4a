// Wake-ups of an idle program: the context switches of all the threads of `orvex` and its CPU
// time over a quiet stretch (60 s by default), with no mouse and on the virtual mouse (behind the
// receiver, then on the cable too, which charges it: the charging display animates), beside a
// bare Qt window of the same size. The virtual mouse sends its battery status every 3 s.
//
//   idle_bench [--seconds N] [--settle SECONDS] [--profiles N] [--program PATH] [--bare PATH] [--sim-lib DIR]
//
// The program works on a scratch data folder holding a store of N profiles (100 by default).
// Each program is measured from `settle` seconds after its first painted frame. "No mouse" uses
// the system's hidapi, so on a machine with the mouse plugged in it is found; the virtual mouse
// is the fake hidapi of the build's sim-lib folder.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "BenchStore.h"
#include "LaunchedProgram.h"
#include "ProgramWithStore.h"
#include "platform/ProgramPaths.h"

namespace {

using orvex::bench::LaunchedProgram;
using orvex::bench::ProgramWithStore;

struct Options {
    int seconds = 60;
    int settleSeconds = 5;
    int profiles = orvex::bench::kBenchProfileCount;
    std::filesystem::path program = orvex::platform::ExecutableDirectory() / "orvex";
    std::filesystem::path bare = orvex::platform::ExecutableDirectory() / "bare_window";
    std::filesystem::path simLibrary = ORVEX_SIM_LIB_DIR;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    const bool parsed = orvex::bench::ParseOptions(
        argc, argv,
        {{"--seconds", [&](const char* value) { options.seconds = orvex::bench::AtLeast(1, value); }},
         {"--settle", [&](const char* value) { options.settleSeconds = orvex::bench::AtLeast(0, value); }},
         {"--profiles", [&](const char* value) { options.profiles = orvex::bench::AtLeast(1, value); }},
         {"--program", [&](const char* value) { options.program = value; }},
         {"--bare", [&](const char* value) { options.bare = value; }},
         {"--sim-lib", [&](const char* value) { options.simLibrary = value; }}});
    return parsed ? std::optional(options) : std::nullopt;
}

// store: the prepared program, whose data folder it must have taken; nothing for the bare window.
bool Measure(const char* what, const std::filesystem::path& program, const ProgramWithStore* store,
             const LaunchedProgram::Environment& environment, const Options& options,
             const std::filesystem::path& runtimeFolder) {
    LaunchedProgram launched(program, runtimeFolder, environment);
    if (!launched.WaitForFirstFrame()) {
        std::cerr << "idle_bench: " << program << " reported no first frame\n";
        return false;
    }
    if (store != nullptr && !store->ConfirmTaken(std::cerr)) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.settleSeconds));
    const orvex::bench::ProcessCounters before = orvex::bench::ReadCounters(launched.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    const orvex::bench::ProcessCounters after = orvex::bench::ReadCounters(launched.Pid());
    const double perMinute = 60.0 / options.seconds;
    std::printf("%-20s %8.0f %10.2f %8d\n", what,
                static_cast<double>(after.contextSwitches - before.contextSwitches) * perMinute,
                (after.cpuSeconds - before.cpuSeconds) * perMinute, after.threads);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: idle_bench [--seconds N] [--settle SECONDS] [--profiles N] [--program PATH] [--bare PATH] "
                     "[--sim-lib DIR]\n";
        return 2;
    }
    const ProgramWithStore store(options->program, options->profiles);
    if (!store.Ready()) {
        std::cerr << "idle_bench: " << store.Error() << "\n";
        return 1;
    }
    const orvex::bench::ScratchFolder runtimeFolder;
    std::printf("%s (a store of %d profiles in %s), %s, %d s measured from %d s after the first frame\n",
                options->program.c_str(), options->profiles, store.DataFolder().c_str(),
                std::getenv("DISPLAY") != nullptr ? "on the X display" : "offscreen", options->seconds,
                options->settleSeconds);
    std::printf("%-20s %8s %10s %8s\n", "", "cs/min", "cpu s/min", "threads");
    const auto virtualMouse = [&](const char* channels) {
        return store.Environment({{"LD_LIBRARY_PATH", options->simLibrary.string()}, {"ORVEX_SIM", channels}});
    };
    const std::filesystem::path& runtime = runtimeFolder.Path();
    const std::filesystem::path& program = store.Program();
    const bool measured =
        Measure("bare window", options->bare, nullptr, {}, *options, runtime) &&
        Measure("orvex, no mouse", program, &store, store.Environment(), *options, runtime) &&
        Measure("orvex, receiver", program, &store, virtualMouse("receiver"), *options, runtime) &&
        Measure("orvex, cable+receiver", program, &store, virtualMouse("wired,receiver"), *options, runtime);
    return measured ? 0 : 1;
}
