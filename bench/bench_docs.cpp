#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "sim/uPatternEngine.h"

// One hour at 1000 Hz with the default 51-minute sinus pattern: 3.6 million samples.
static void BM_BuildReferenceWave(benchmark::State& st) {
    auto pattern = TPatternRoot::CreateDefaultSinus();
    auto sim = TSimRoot::CreateV11();
    for (auto _ : st) {
        auto wave = BuildReferenceWave(pattern.get(), sim.get());
        benchmark::DoNotOptimize(wave.data());
    }
    st.SetItemsProcessed(st.iterations() * 3600000);
}
BENCHMARK(BM_BuildReferenceWave)->Unit(benchmark::kMillisecond);

// The same for a ramped square (edges eased, flat parts filled).
static void BM_BuildReferenceWave_RampedSquare(benchmark::State& st) {
    auto pattern = TPatternRoot::CreateDefaultRampedSquare();
    auto sim = TSimRoot::CreateV11();
    for (auto _ : st) {
        auto wave = BuildReferenceWave(pattern.get(), sim.get());
        benchmark::DoNotOptimize(wave.data());
    }
}
BENCHMARK(BM_BuildReferenceWave_RampedSquare)->Unit(benchmark::kMillisecond);

// One session document saved (atomic replace, flushed to disk) and loaded back.
static void BM_SaveLoadSession(benchmark::State& st) {
    auto dir = std::filesystem::temp_directory_path() / ("wqsim_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "bench.wqsim").string();
    auto sim = TSimRoot::CreateV11();
    sim->FRefs->FPatternFile = R"(patterns\sinus_51min_zero.wqpat)";
    for (int i = 0; i < 2; ++i) sim->FSteps->FCurrent->Add().FIMode = i ? "CV-lite" : "CC";
    for (auto _ : st) {
        TJsonBase::SaveToFile(file, sim);
        auto back = TJsonBase::LoadFromFile<TSimRoot>(file);
        benchmark::DoNotOptimize(back.get());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveLoadSession)->Unit(benchmark::kMicrosecond);

// The text alone, without the disk: what the writer and reader cost.
static void BM_SessionTextRoundTrip(benchmark::State& st) {
    auto sim = TSimRoot::CreateV11();
    for (auto _ : st) {
        auto back = TJsonBase::FromJsonText<TSimRoot>(TJsonBase::ToJsonText(*sim));
        benchmark::DoNotOptimize(back.get());
    }
}
BENCHMARK(BM_SessionTextRoundTrip)->Unit(benchmark::kMicrosecond);
