// Cost of loading and saving the profile store, beside the cost of moving the same bytes with
// plain read() and write() calls: without fsync (what a truncating rewrite costs) and with fsync
// (the durable baseline the atomic save should be compared with). Also the cost of finding a
// free name for an import beside a long run of taken ones.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/model/TextField.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/TempDir.h"

namespace {

using orvex::storage::ProfileList;
using orvex::storage::ProfileStore;

ProfileList ProfilesOf(std::int64_t count) {
    ProfileList profiles;
    for (std::int64_t i = 0; i < count; ++i) {
        orvex::storage::CreateDefaultProfile(profiles, u"Profile");
    }
    return profiles;
}

std::size_t StoreBytes(std::int64_t profiles) {
    return sizeof(orvex::storage::ProfileStoreHeader) +
           static_cast<std::size_t>(profiles) * sizeof(orvex::ProfileRecord);
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void SaveProfileStore(benchmark::State& state) {
    const orvex::test::TempDir folder;
    ProfileStore store(folder.path());
    const ProfileList profiles = ProfilesOf(state.range(0));
    for (auto _ : state) {
        std::string error;
        if (!store.SaveProfileStore(profiles, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    SetBytes(state, StoreBytes(state.range(0)));
}

void LoadProfileStore(benchmark::State& state) {
    const orvex::test::TempDir folder;
    ProfileStore store(folder.path());
    std::string error;
    store.SaveProfileStore(ProfilesOf(state.range(0)), error);
    for (auto _ : state) {
        ProfileList profiles;
        benchmark::DoNotOptimize(store.LoadProfileStore(profiles, u"Profile"));
        benchmark::DoNotOptimize(profiles.Size());
    }
    SetBytes(state, StoreBytes(state.range(0)));
}

// One write() of the store's size into a truncated file, optionally followed by fsync().
void PlainWrite(benchmark::State& state, bool sync) {
    const orvex::test::TempDir folder;
    const std::filesystem::path file = folder.path() / "plain.data";
    const std::vector<char> bytes(StoreBytes(state.range(0)), 'x');
    for (auto _ : state) {
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (!written || (sync && ::fsync(descriptor) != 0)) {
            state.SkipWithError("write failed");
        }
        ::close(descriptor);
    }
    SetBytes(state, bytes.size());
}

void PlainWriteNoSync(benchmark::State& state) { PlainWrite(state, false); }
void PlainWriteWithSync(benchmark::State& state) { PlainWrite(state, true); }

// One read() of a file of the store's size.
void PlainRead(benchmark::State& state) {
    const orvex::test::TempDir folder;
    const std::filesystem::path file = folder.path() / "plain.data";
    std::vector<char> bytes(StoreBytes(state.range(0)), 'x');
    {
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(descriptor, bytes.data(), bytes.size()));
        ::close(descriptor);
    }
    for (auto _ : state) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(descriptor, bytes.data(), bytes.size()));
        ::close(descriptor);
    }
    SetBytes(state, bytes.size());
}

// Importing a macro named "M" into a library holding M, M_1, ..., M_(n-2): every suffix up to
// the last is taken, so the search walks through all of them.
void FreeNameBesideTakenOnes(benchmark::State& state) {
    orvex::storage::MacroLibrary macros;
    for (std::int64_t k = 0; k < state.range(0); ++k) {
        const std::string name = k == 0 ? "M" : "M_" + std::to_string(k);
        orvex::WriteTextField(macros.Append(std::make_unique<orvex::MacroRecord>()).name, orvex::ToUtf16(name));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvex::storage::FreeName(macros, u"M"));
    }
    state.SetComplexityN(state.range(0));
}

void ProfileCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(SaveProfileStore)->Apply(ProfileCounts);
BENCHMARK(PlainWriteWithSync)->Apply(ProfileCounts);
BENCHMARK(PlainWriteNoSync)->Apply(ProfileCounts);
BENCHMARK(LoadProfileStore)->Apply(ProfileCounts);
BENCHMARK(PlainRead)->Apply(ProfileCounts);
BENCHMARK(FreeNameBesideTakenOnes)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
