// Cost of building the reports of a full apply, the work the apply worker does per profile.
#include <benchmark/benchmark.h>

#include <memory>

#include "device/model/SettingsReports.h"

namespace {

void FullApplyOfADefaultProfile(benchmark::State& state) {
    auto profile = std::make_unique<orvex::ProfileRecord>();
    orvex::ApplyDefaults(*profile);
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvex::FullApplyReports(*profile));
    }
}
BENCHMARK(FullApplyOfADefaultProfile);

void FullApplyWithEighteenLongMacros(benchmark::State& state) {
    auto profile = std::make_unique<orvex::ProfileRecord>();
    orvex::ApplyDefaults(*profile);
    for (auto& slot : profile->buttons) {
        slot.assignment = orvex::kKindMacro;
        slot.macroEventCount = 46;
        slot.macroEvents.fill({0x04, orvex::kActionPressed, 2000});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvex::FullApplyReports(*profile));
    }
}
BENCHMARK(FullApplyWithEighteenLongMacros);

}  // namespace
