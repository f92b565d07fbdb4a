// Cost of looking a key up in, and changing, a settings file text whose section holds many
// lines (the key on the last one), so that the lookup passes them all.
#include <benchmark/benchmark.h>

#include <string>

#include "app/IniFile.h"

namespace {

std::string SectionOfLines(std::int64_t lines) {
    std::string text = "[SETTING]\n";
    for (std::int64_t line = 1; line < lines; ++line) {
        text += "key" + std::to_string(line) + "=" + std::to_string(line) + "\n";
    }
    return text + "lanId=2\n";
}

void LookUpInABigSection(benchmark::State& state) {
    const std::string text = SectionOfLines(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvex::app::IniText(text).Value("SETTING", "lanId"));
    }
    state.SetComplexityN(state.range(0));
}

void ChangeInABigSection(benchmark::State& state) {
    const std::string text = SectionOfLines(state.range(0));
    for (auto _ : state) {
        orvex::app::IniText ini(text);
        ini.SetValue("SETTING", "lanId", "1");
        benchmark::DoNotOptimize(ini.Text());
    }
    state.SetComplexityN(state.range(0));
}

void LineCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(4)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(LookUpInABigSection)->Apply(LineCounts);
BENCHMARK(ChangeInABigSection)->Apply(LineCounts);

}  // namespace
