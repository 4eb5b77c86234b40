#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/TFormPreview.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace {
// A host whose folders live in a fresh temporary directory, removed afterwards, so a benchmark
// never touches the user's data folder.
struct BenchHost : THeadlessHost {
    BenchHost() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "wqsim-bench-XXXXXX").string();
        if (char* d = ::mkdtemp(tmpl.data())) Root = d;
        ProgDir = DataDir = ConfigDir = Home = Documents = Root;
    }
    ~BenchHost() override {
        std::error_code ec;
        if (!Root.empty()) std::filesystem::remove_all(Root, ec);
    }
    std::string Root;
};

// An 80 kWh, 400 V pack of 150 kW, applied as the run reads it.
void ApplyBenchPack(TFormPreview& f) {
    TVehiclePack p;
    p.Make = "Bench";
    p.UsableKWh = 80;
    p.NominalV = 400;
    p.EstMaxKW = 150;
    f.FActivePack = p;
    f.FPackLoaded = true;
}

// The 1-hour sessions: the bench pack, a target charge never reached (the whole hour runs),
// 1 ms steps.
void SetUpHourRun(TFormPreview& f) {
    ApplyBenchPack(f);
    f.edTargetSOC->SetText("100");
    f.edtFs->SetText("1");
}
}  // namespace

// 5000 simulation steps (one full tick at the step cap) with the default settings and a pack.
static void BM_StepSim(benchmark::State& st) {
    BenchHost host;
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        ApplyBenchPack(f);
        f.edTargetSOC->SetText("100");
        f.btnStartClick();
        f.FTotalSecs = 1e12;  // never end inside the benchmark
        for (auto _ : st) {
            // Keep the run in its steady state: below the target charge, clock running.
            f.FSimSOC = 0.2;
            if (f.FSimT > 1e6) f.FSimT = 0;
            f.StepSim(5000);
        }
        st.SetItemsProcessed(st.iterations() * 5000);
        f.FormDestroy();
    }
    Application().SetHost(nullptr);
}
BENCHMARK(BM_StepSim)->Unit(benchmark::kMicrosecond);

// A 1-hour session at 1 ms steps (3.6 M steps) run headless through the window's engine, as the
// batch runner does: Start, then whole chunks until the session ends. followCurve: with
// "Follow the vehicle's charge curve" checked, the pack's model curve holds the sources' total
// every step.
static void HeadlessHour(benchmark::State& st, bool followCurve) {
    BenchHost host;
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        SetUpHourRun(f);
        f.chkFollowCurve->SetChecked(followCurve);
        int64_t steps = 0;
        for (auto _ : st) {
            st.PauseTiming();
            f.btnStartClick();
            f.FTotalSecs = 3600;
            st.ResumeTiming();
            while (f.FSimT < f.FTotalSecs) f.StepSim(1 << 20);
            steps += int64_t(std::llround(f.FTotalSecs / f.FDtSim));
        }
        st.SetItemsProcessed(steps);
        f.FormDestroy();
    }
    Application().SetHost(nullptr);
}
static void BM_HeadlessSession(benchmark::State& st) { HeadlessHour(st, false); }
BENCHMARK(BM_HeadlessSession)->Unit(benchmark::kMillisecond);
static void BM_HeadlessSessionFollowCurve(benchmark::State& st) { HeadlessHour(st, true); }
BENCHMARK(BM_HeadlessSessionFollowCurve)->Unit(benchmark::kMillisecond);

// "Export Run CSV" after a 1-hour session at 1 ms steps: the command as the user gives it
// (the save dialog answers at once), building the table from the run's trace and writing the
// file atomically.
static void BM_ExportRunCsv(benchmark::State& st) {
    BenchHost host;
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        SetUpHourRun(f);
        f.btnStartClick();
        f.FTotalSecs = 3600;
        while (f.FSimT < f.FTotalSecs) f.StepSim(1 << 20);
        const std::string file = host.Root + "/run.csv";
        for (auto _ : st) {
            host.SaveReplies.push_back(file);
            f.btnExportRunCsvClick();
        }
        st.counters["points"] = f.FSessionCount;
        st.counters["bytes"] = double(std::filesystem::file_size(file));
        f.FormDestroy();
    }
    Application().SetHost(nullptr);
}
BENCHMARK(BM_ExportRunCsv)->Unit(benchmark::kMillisecond);

// One target-current evaluation through the window, per pattern tab, settings unchanged
// (the parsed settings come from the cache).
static void BM_CurrentAtTime(benchmark::State& st, const char* tab) {
    BenchHost host;
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        f.PcParams->SetActivePage(f.Find<TTabSheet>(tab));
        f.FTotalSecs = 3600;
        f.FrefAvgA = 2.5;
        double t = 0;
        for (auto _ : st) {
            benchmark::DoNotOptimize(f.CurrentAtTime(t));
            t += 0.02;
            if (t > 3000) t = 0;
        }
        f.FormDestroy();
    }
    Application().SetHost(nullptr);
}
BENCHMARK_CAPTURE(BM_CurrentAtTime, sine, "TsSine");
BENCHMARK_CAPTURE(BM_CurrentAtTime, superpulse, "TsSuper");
BENCHMARK_CAPTURE(BM_CurrentAtTime, tangential, "TsTang");
BENCHMARK_CAPTURE(BM_CurrentAtTime, parabola, "TsParab");
BENCHMARK_CAPTURE(BM_CurrentAtTime, bezier, "TsBezier");
BENCHMARK_CAPTURE(BM_CurrentAtTime, triangle, "TsTri");
BENCHMARK_CAPTURE(BM_CurrentAtTime, trapezoid, "TsTrap");
BENCHMARK_CAPTURE(BM_CurrentAtTime, sigmoid, "TsSigmoid");
BENCHMARK_CAPTURE(BM_CurrentAtTime, gaussian, "TsGaussian");
BENCHMARK_CAPTURE(BM_CurrentAtTime, damped_sine, "TsDamped");
BENCHMARK_CAPTURE(BM_CurrentAtTime, exponential, "TsExp");
BENCHMARK_CAPTURE(BM_CurrentAtTime, custom_lut, "TsCustom");
BENCHMARK_CAPTURE(BM_CurrentAtTime, cc_cv, "CC_CV");
