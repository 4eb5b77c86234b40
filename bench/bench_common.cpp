#include <benchmark/benchmark.h>

#include "common/Fixed4.h"
#include "common/Locale.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"

static void BM_SafeStrToF_Point(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(SafeStrToF("1234.5678", 0));
}
BENCHMARK(BM_SafeStrToF_Point);

static void BM_SafeStrToF_RegionalFallback(benchmark::State& st) {
    ScopedDecimalSeparator comma(',');
    for (auto _ : st) benchmark::DoNotOptimize(SafeStrToF("1234,5678", 0));
}
BENCHMARK(BM_SafeStrToF_RegionalFallback);

static void BM_SafeStrToF_NotANumber(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(SafeStrToF("abc", 1));
}
BENCHMARK(BM_SafeStrToF_NotANumber);

static void BM_Fixed4_SumOfThousand(benchmark::State& st) {
    double vals[1000];
    for (int i = 0; i < 1000; ++i) vals[i] = i * 0.000731;
    for (auto _ : st) {
        Fixed4 sum;
        for (double v : vals) sum += Fixed4(v);
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_Fixed4_SumOfThousand);

static void BM_FormatFloat(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(FormatFloat("0.###", 117.1875, '.'));
}
BENCHMARK(BM_FormatFloat);
