#include <benchmark/benchmark.h>

#include "app/TFormPreview.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

// 5000 simulation steps (one full tick at the step cap) with the default settings and a pack.
static void BM_StepSim(benchmark::State& st) {
    THeadlessHost host;
    host.ProgDir = host.DataDir = host.ConfigDir = host.Home = host.Documents = "/tmp";
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        TVehiclePack p;
        p.Make = "Bench";
        p.UsableKWh = 80;
        p.NominalV = 400;
        p.EstMaxKW = 150;
        f.FActivePack = p;
        f.FPackLoaded = true;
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
