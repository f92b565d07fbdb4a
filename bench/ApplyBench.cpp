// Full applies against the virtual mouse in real time, over the cable, the receiver and Bluetooth. The
// protocol's own pauses dominate; each run reports the pauses it asked for (pause_budget_ms, per
// apply) and the measured time divided by them (ratio): what the program adds on top of the
// mouse's processing time is ratio - 1.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "device/model/ApplyEngine.h"
#include "device/model/ProfileSession.h"
#include "device/transport/HeadlessLink.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "platform/linux/BluezBluetoothLe.h"
#include "sim/bluez/MockBluez.h"
#include "sim/SimSupport.h"
#include "support/PrivateSystemBus.h"
#include "support/SimulatedMouse.h"

namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The real clock, adding up every pause asked of it.
class PauseCountingClock final : public orvex::platform::Clock {
public:
    [[nodiscard]] TimePoint Now() const override { return clock_.Now(); }
    void SleepFor(Duration duration) override {
        paused_ += duration.count();
        clock_.SleepFor(duration);
    }
    [[nodiscard]] Duration Paused() const { return Duration(paused_.load()); }

private:
    orvex::platform::SteadyClock clock_;
    std::atomic<Duration::rep> paused_{0};
};

class NoApplyUi final : public orvex::ApplyUi {
public:
    void StopReceiverWatchdog() override {}
    void StartReceiverWatchdog(std::chrono::milliseconds) override {}
    void ShowApplyRing(bool) override {}
    void ShowNotConfirmed(bool) override {}
};

// The driver libraries bind to the fake hidapi when it is loaded first, whatever the library path.
void LoadFakeHidapi() {
    static void* const fake = ::dlopen(ORVEX_SIM_LIB_DIR "/libhidapi-hidraw.so.0", RTLD_NOW | RTLD_GLOBAL);
    benchmark::DoNotOptimize(fake);
}

// Full applies of profile through link, each as a new session would send it; reports the
// pauses asked for and what the program added on top of them.
void MeasureFullApplies(benchmark::State& state, orvex::HeadlessLink& link, const PauseCountingClock& clock,
                        orvex::ProfileRecord& profile) {
    NoApplyUi ui;
    Milliseconds measured{};
    const auto pausedBefore = clock.Paused();
    for (auto _ : state) {
        orvex::ProfileSession session([] {});
        session.Lock().SelectCurrent(&profile);
        orvex::ApplyEngine engine(session, link.Sender(), ui, [] { return false; });
        const auto start = std::chrono::steady_clock::now();
        engine.ApplyChanges();
        const Milliseconds elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / 1000.0);
        measured += elapsed;
    }
    const Milliseconds paused = clock.Paused() - pausedBefore;
    const auto applies = static_cast<double>(state.iterations());
    state.counters["pause_budget_ms"] = paused.count() / applies;
    state.counters["overhead_ms"] = (measured - paused).count() / applies;
    state.counters["ratio"] = measured / paused;
}

void FullApplyInRealTime(benchmark::State& state, const char* channel) {
    LoadFakeHidapi();
    orvex::platform::SetTraceSink(nullptr);  // the receiver's "Wireless Send" lines
    const orvex::test::SimulatedMouse mouse(channel, "1000");
    PauseCountingClock clock;
    orvex::HeadlessLink link(clock, nullptr);
    if (!link.WaitForChannel(10s)) {
        state.SkipWithError("the virtual mouse did not come up");
        return;
    }
    const auto profile = orvex::sim::test::CustomProfile();
    MeasureFullApplies(state, link, clock, *profile);
    if (mouse.Compare(*profile) != "ok") {
        state.SkipWithError("the mouse does not hold the profile");
    }
}

// Over Bluetooth LE through the system's stack, talking D-Bus to the mock BlueZ on a private
// bus; every write enumerates and opens the mouse's service afresh. The polling rate never
// goes over Bluetooth.
void FullApplyOverBluetooth(benchmark::State& state) {
    LoadFakeHidapi();
    orvex::platform::SetTraceSink(nullptr);
    const orvex::test::SimulatedMouse noHidMouse("");
    const orvex::test::PrivateSystemBus bus;
    orvex::sim::MockBluez bluez(bus.Address());
    PauseCountingClock clock;
    orvex::HeadlessLink link(clock, nullptr,
                             {orvex::platform::ConnectSystemBluetooth(), [] { return std::optional<bool>(true); }});
    if (!link.WaitForChannel(10s)) {
        state.SkipWithError("the Bluetooth mouse did not come up");
        return;
    }
    const auto profile = orvex::sim::test::CustomProfile();
    MeasureFullApplies(state, link, clock, *profile);
    std::size_t differences = 0;
    bluez.WithMouse([&](orvex::sim::VirtualMouse& mouse) { differences = mouse.DifferencesFrom(*profile).size(); });
    if (differences != 1) {
        state.SkipWithError("the mouse does not hold the profile but its polling rate");
    }
}

BENCHMARK_CAPTURE(FullApplyInRealTime, wired, "wired")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullApplyInRealTime, receiver, "receiver")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FullApplyOverBluetooth)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
