// How long the window's event loop stalls while the mouse floods it with changes made on its own
// buttons (a DPI stage change every millisecond, each one followed into the profile and saved)
// and an apply runs at the same time, and while the mouse's cable is pulled and plugged in again
// over and over (every attach found, opened and shown, the first one building the page): the
// real window on the Qt view (offscreen), the real driver libraries and the virtual mouse on the
// cable, with a store of 100 profiles. The loop must never stop for more than a frame (16 ms):
// the store is saved on the file worker, and the session lock is never held while a file is
// written or a report is sent.
//
// A heartbeat timer measures three things between two of its beats:
// - longest_stall_ms: the time between the beats, less their interval;
// - longest_own_stall_ms: the same, less the time the thread waited for a processor;
// - longest_busy_ms: the time the loop spent handling events (waits for a lock inside a handler
//   included). On a shared virtual machine the thread is now and then held off its processor
//   without the kernel counting a wait; a stall of that kind shows in the first two counters even
//   while the window is idle, but never in this one.
//
//   stall_bench [--profiles N] [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "BenchStore.h"
#include "LaunchedProgram.h"
#include "app/Startup.h"
#include "platform/linux/QtEventLoop.h"
#include "support/QtEventWait.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/UserInput.h"
#include "toolkit/qt/QtFrontEnd.h"
#include "ui/WindowMessages.h"

namespace {

using namespace std::chrono_literals;
using namespace orvex;

constexpr auto kRunTime = 3s;
constexpr auto kFloodInterval = 1ms;
// The status word of a DPI stage change over the cable (marker 0x86, kind 0x10).
constexpr platform::WParam kDpiStageWord = 0x1086;

// What goes on while the heartbeat measures.
enum class Load {
    Idle,           // nothing: the machine's own noise
    FloodAndApply,  // the mouse's DPI stage changes every millisecond while a full apply runs
    Replugging,     // the cable pulled and plugged in again, each time once the page has followed
};

// Adds up the time the application spends handling events, counting each outermost delivery
// once (a handler that sends an event delivers it within its own time).
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (delivering_) {
            return QApplication::notify(receiver, event);
        }
        delivering_ = true;
        QElapsedTimer delivery;
        delivery.start();
        const bool handled = QApplication::notify(receiver, event);
        busyNs_ += delivery.nsecsElapsed();
        delivering_ = false;
        return handled;
    }

    [[nodiscard]] qint64 BusyNs() const { return busyNs_; }

private:
    bool delivering_ = false;
    qint64 busyNs_ = 0;
};

// The driver libraries bind to the fake hidapi when it is loaded first, whatever the library path.
void LoadFakeHidapi() {
    static void* const fake = ::dlopen(ORVEX_SIM_LIB_DIR "/libhidapi-hidraw.so.0", RTLD_NOW | RTLD_GLOBAL);
    benchmark::DoNotOptimize(fake);
}

// How long the calling thread has waited for a processor so far (the kernel's run-queue delay):
// on a busy machine a loop that never blocks still stalls while other programs run.
std::int64_t RunQueueWaitNs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    std::int64_t running = 0;
    std::int64_t waiting = 0;
    stat >> running >> waiting;
    return waiting;
}

// Posts the DPI stage changes the mouse makes with its own button, one a millisecond, until stop.
void FloodDpiStages(platform::WindowHandle& window, const std::atomic<bool>& stop, std::atomic<long>& posted) {
    for (std::uint16_t stage = 1; !stop; stage = static_cast<std::uint16_t>(stage % 8 + 1)) {
        window.PostMessage(ui::kWiredStatusMessage, kDpiStageWord, stage);
        ++posted;
        std::this_thread::sleep_for(kFloodInterval);
    }
}

// Polls the connection state (atomics the window's thread updates) until done or stop.
template <class Done>
bool WaitUnlessStopped(const std::atomic<bool>& stop, Done done) {
    while (!stop) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Plugs the cable in and pulls it again, each time once the page has followed, until stop;
// attaches counts the attaches the page completed. The cable starts pulled, so the first attach
// is also the first time the page shows (its widgets are made then).
void ReplugCable(const test::SimulatedMouse& mouse, const ConnectionMode& connection, const std::atomic<bool>& stop,
                 std::atomic<long>& attaches) {
    const auto attached = [&] { return connection.wiredState == ConnectionMode::kAttached; };
    while (!stop) {
        mouse.Control("plug wired");
        if (WaitUnlessStopped(stop, attached)) {
            ++attaches;
        }
        mouse.Control("unplug wired");
        WaitUnlessStopped(stop, [&] { return !attached(); });
    }
}

void BM_LoopStall(benchmark::State& state, Load load, int profiles) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    LoadFakeHidapi();
    const test::SimulatedMouse mouse(load == Load::Replugging ? "none" : "wired");
    int argc = 1;
    char name[] = "stall_bench";
    std::array<char*, 2> argv{name, nullptr};
    TimedApplication application(argc, argv.data());
    const test::TempDir data;
    if (std::string error; !bench::WriteBenchProfileStore(data.path(), profiles, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::QtEventLoop loop;
    toolkit::qt::QtFrontEnd screen;
    toolkit::Toolkit toolkit(loop, screen, toolkit::ResourceManager(std::filesystem::path(ORVEX_SOURCE_DIR) / "res"));
    toolkit.LoadLanguage("lan/EN.xml");
    std::unique_ptr<app::CMainWnd> window = app::OpenMainWindow(
        toolkit, {data.path(), ORVEX_OUTPUT_DIR, {"", "", "en_US.UTF-8"}, test::NewXkbLayout("us"), true, {}});
    const ConnectionMode& connection = window->Page().Connection();
    if (load != Load::Replugging &&
        !test::RunQtLoopUntil([&] { return connection.wiredState == ConnectionMode::kAttached && connection.deviceAsleep == 0; },
                              10s)) {
        state.SkipWithError("the virtual mouse never attached");
        return;
    }
    // Shown, as the user has it: painting is part of what the loop does. Start-up (the first
    // connection summary, the first frames) is over before the measuring starts.
    test::RunQtLoopUntil([] { return false; }, 500ms);
    window->Show();
    test::RunQtLoopUntil([] { return false; }, 500ms);

    double longestStallMs = 0;
    double longestOwnStallMs = 0;
    double longestBusyMs = 0;
    long flooded = 0;
    long attachCount = 0;
    for (auto _ : state) {
        // The loop's heartbeat: the longest time between two beats, less the interval, is a stall;
        // less the time the thread waited for a processor meanwhile, it is the loop's own; the
        // time spent handling events between two beats is how long the loop was busy.
        QElapsedTimer sinceBeat;
        qint64 longestGapNs = 0;
        qint64 longestOwnGapNs = 0;
        qint64 longestBusyNs = 0;
        std::int64_t waitedAtBeat = RunQueueWaitNs();
        qint64 busyAtBeat = application.BusyNs();
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 gap = sinceBeat.nsecsElapsed();
            const std::int64_t waited = RunQueueWaitNs();
            longestGapNs = std::max(longestGapNs, gap);
            longestOwnGapNs = std::max(longestOwnGapNs, gap - (waited - waitedAtBeat));
            waitedAtBeat = waited;
            longestBusyNs = std::max(longestBusyNs, application.BusyNs() - busyAtBeat);
            busyAtBeat = application.BusyNs();
            sinceBeat.restart();
        });

        std::atomic<bool> stop{false};
        std::atomic<long> posted{0};
        std::atomic<long> attaches{0};
        const std::shared_ptr<platform::WindowHandle> handle = window->Handle();
        std::thread mouseSide([&] {
            if (load == Load::FloodAndApply) {
                FloodDpiStages(*handle, stop, posted);
            } else if (load == Load::Replugging) {
                ReplugCable(mouse, connection, stop, attaches);
            }
        });
        // A DPI stage moved by the user and applied (the first apply sends every section).
        if (load == Load::FloodAndApply) {
            auto& slider = *window->FindControl<toolkit::Slider>("ms_1_slider_dpi_3");
            toolkit::UserInput::DragSlider(slider, slider.Value() % 200 + 1);
            handle->PostMessage(ui::kApplyRequestMessage);
        }

        sinceBeat.start();
        heartbeat.start(1);
        QEventLoop running;
        QTimer::singleShot(kRunTime, &running, &QEventLoop::quit);
        running.exec();
        heartbeat.stop();
        stop = true;
        mouseSide.join();

        longestStallMs = std::max(longestStallMs, static_cast<double>(longestGapNs) / 1e6 - 1.0);
        longestOwnStallMs = std::max(longestOwnStallMs, static_cast<double>(longestOwnGapNs) / 1e6 - 1.0);
        longestBusyMs = std::max(longestBusyMs, static_cast<double>(longestBusyNs) / 1e6);
        flooded += posted;
        attachCount += attaches;
        state.SetIterationTime(std::chrono::duration<double>(kRunTime).count());
    }
    const auto perIteration = [&](long count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["longest_own_stall_ms"] = longestOwnStallMs;
    state.counters["longest_busy_ms"] = longestBusyMs;
    state.counters["status_messages"] = perIteration(flooded);
    state.counters["attaches"] = perIteration(attachCount);
    window.reset();
    QCoreApplication::processEvents();
}

}  // namespace

// --profiles N sets the store's size (100 unless given); every other option is Google Benchmark's.
int main(int argc, char** argv) {
    int profiles = bench::kBenchProfileCount;
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--profiles" && index + 1 < argc) {
            profiles = bench::AtLeast(1, argv[++index]);
        } else {
            arguments.push_back(argv[index]);
        }
    }
    for (const auto& [name, load] : {std::pair{"LoopStall/idle", Load::Idle},
                                     std::pair{"LoopStall/flood_and_apply", Load::FloodAndApply},
                                     std::pair{"LoopStall/attach", Load::Replugging}}) {
        benchmark::RegisterBenchmark(name, BM_LoopStall, load, profiles)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    int remaining = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&remaining, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(remaining, arguments.data())) {
        return 2;
    }
    std::cout << "a store of " << profiles << " profiles\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
