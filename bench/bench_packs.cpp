// The charge-time calculation through its window handler. It reruns whenever one of the
// three Custom LUT edits loses the focus, so it must stay far below a frame.
#include <benchmark/benchmark.h>

#include "app/TFormPreview.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

// The heaviest case: the aggressive mode with a 1000-value template (cycle analysis, pulse
// peaks of the SEI) after a run that recorded a full 3000-sample trace but missed its target
// (estimate in the technical memo, measured business case).
static void BM_CalcCharge(benchmark::State& st) {
    THeadlessHost host;
    Application().SetHost(&host);
    {
        TFormPreview f;
        TVehiclePack p;
        p.Make = "Bench";
        p.ModelName = "Pack";
        p.ChemHint = "NMC";
        p.UsableKWh = 77;
        p.EstMaxKW = 150;
        p.NominalV = 400;
        p.BmsTauMs = 250;
        p.WqcSafePeriodMs = 750;
        p.BmsMaxCRate = 1.2;
        f.FActivePack = p;
        f.FPackLoaded = true;
        f.cbWQCMode->SetItemIndex(2);
        f.FChemValid = true;
        f.FChemLUT.resize(1000);
        for (size_t i = 0; i < f.FChemLUT.size(); ++i) f.FChemLUT[i] = double(i % 100) / 99;
        f.FChemImin = 5;
        f.FChemImax = 120;
        f.FChemCycleMs = 200;
        f.FChemILimitMaxA = 150;
        const int n = TFormPreview::SESSION_TRACE_LEN;
        f.FSessionT.resize(size_t(n));
        f.FSessionI.resize(size_t(n));
        for (int k = 0; k < n; ++k) {
            f.FSessionT[size_t(k)] = k * 0.6;
            f.FSessionI[size_t(k)] = 200 + (k % 7) * 10;
        }
        f.FSessionCount = n;
        f.FSimT = (n - 1) * 0.6;
        f.FSimSOC = 0.5;
        f.btnCalcChargeClick();
        if (f.MemoChargeCalc->Lines().Count() < 30 || f.MemoChargeGain->Lines().Count() < 30)
            st.SkipWithError("calculation did not run its full path");
        for (auto _ : st) {
            f.btnCalcChargeClick();
            benchmark::DoNotOptimize(f.MemoChargeGain->Lines().Count());
        }
    }
    Application().SetHost(nullptr);
}
BENCHMARK(BM_CalcCharge)->Unit(benchmark::kMicrosecond);
