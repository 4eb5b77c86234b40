#pragma once
// A started window with the helpers run tests share: timer ticks on the host's clock, a run
// driven to its end, and a small pack applied by hand.
#include <string>

#include "support/FormFixture.h"

class RunFixture : public FormFixture {
protected:
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            host.NowMs += 30;
            f->tmPlay->Fire();
        }
    }
    // Ticks until the run ends (bounded).
    int RunToEnd(int maxTicks = 100000) {
        int n = 0;
        while (f->FIsRunning && n < maxTicks) {
            Tick();
            ++n;
        }
        return n;
    }
    void ApplySmallPack(double kwh, double estMaxKW = 120) {
        TVehiclePack p;
        p.Make = "Test";
        p.ModelName = "Cell";
        p.ChemHint = "NMC";
        p.UsableKWh = kwh;
        p.NominalV = 400;
        p.EstMaxKW = estMaxKW;
        f->FActivePack = p;
        f->FPackLoaded = true;
    }
};
