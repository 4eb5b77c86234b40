// Window-side hot paths of the power features: the longest pattern preview (199 s at
// 1000 samples/s) and one live-chart refresh from full 35 s engine buffers at a 1 ms step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/TFormPreview.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace {
struct BenchWindow {
    THeadlessHost host;
    TFormPreview f;
    BenchWindow() {
        Application().SetHost(&host);
        f.EnsureSeries();
        f.InitPSCharts();
    }
    ~BenchWindow() { Application().SetHost(nullptr); }
};
}  // namespace

static void BM_DrawReferenceWave(benchmark::State& st) {
    BenchWindow w;
    TFormPreview& f = w.f;
    f.PcParams->SetActivePage(f.TsParab);
    f.EdParaDur->SetText("150000");  // a 150 s period: the 199 s window
    f.DrawReferenceWave();
    if (f.FSerWaveRef->Count() != 199000) st.SkipWithError("unexpected window");
    for (auto _ : st) {
        f.DrawReferenceWave();
        benchmark::DoNotOptimize(f.FrefAvgA);
    }
    st.SetItemsProcessed(st.iterations() * 199000);
}
BENCHMARK(BM_DrawReferenceWave)->Unit(benchmark::kMillisecond);

// One refresh of every live chart; with a pack applied during a run, the OCV and
// charge-curve points move too.
static void UpdatePSCharts(benchmark::State& st, bool packRun) {
    BenchWindow w;
    TFormPreview& f = w.f;
    if (packRun) {
        f.FActivePack.PackID = "bench";
        f.FActivePack.ChemHint = "NMC";
        f.FActivePack.NominalV = 400;
        f.FActivePack.EstMaxKW = 150;
        f.FActivePack.UsableKWh = 77;
        f.FPackLoaded = true;
        f.SetupChargeCurveChart();
        f.RefreshChargeCurveChart();
        f.FIsRunning = true;
        f.FSimSOC = 0.4;
    }
    f.FPSEngine = std::make_unique<TPSEngine>();
    const auto cfg = f.ReadPSConfigFromUI();
    f.FPSEngine->Init(0.2, 0.001, cfg, 35);
    for (int k = 0; k < 35000; ++k) f.FPSEngine->Step([](double t) { return std::fmod(t, 0.2) / 0.2; });
    // A full session trace as well.
    const int n = TFormPreview::SESSION_TRACE_LEN;
    f.FSessionT.assign(size_t(n), 0);
    f.FSessionI.assign(size_t(n), 50);
    f.FSessionV.assign(size_t(n), 400);
    f.FSessionTemp.assign(size_t(n), 25);
    for (int k = 0; k < n; ++k) f.FSessionT[size_t(k)] = k * 0.2;
    f.FSessionCount = n;
    f.FTotalSecs = 600;
    f.UpdatePSCharts();
    for (auto _ : st) {
        f.UpdatePSCharts();
        benchmark::DoNotOptimize(f.serTotal_I->Count());
    }
    if (packRun && f.serCurveLive->Count() != 1) st.SkipWithError("no run point on the charge curve");
}
static void BM_UpdatePSCharts(benchmark::State& st) { UpdatePSCharts(st, false); }
BENCHMARK(BM_UpdatePSCharts)->Unit(benchmark::kMillisecond);
static void BM_UpdatePSCharts_PackRun(benchmark::State& st) { UpdatePSCharts(st, true); }
BENCHMARK(BM_UpdatePSCharts_PackRun)->Unit(benchmark::kMillisecond);
