// The run's power-source configuration from the panel, taken once at Start.
#include "app/TFormPreview.h"
#include "common/Fixed4.h"
#include "common/NumParse.h"

namespace {
constexpr double IDLE_SHARE = 10;  // share given to a disabled source
}

std::array<TPSConfig, MAX_PS> TFormPreview::ReadPSConfigFromUI() {
    std::array<TPSConfig, MAX_PS> cfg{};
    bool active[MAX_PS];
    bool any = false;
    for (int i = 0; i < MAX_PS; ++i) {
        active[i] = cbPSEnable[i] && cbPSEnable[i]->Checked();
        any = any || active[i];
    }
    if (!any)
        for (bool& a : active) a = true;

    static const double defaultPhase[MAX_PS] = {0, 25, 50, 75};
    auto parse = [](const TEdit* e, double def) { return e ? SafeStrToF(e->Text(), def) : def; };
    for (int i = 0; i < MAX_PS; ++i) {
        TPSConfig& c = cfg[size_t(i)];
        c.Enabled = true;
        c.PhasePct = parse(edPSPhase[i], defaultPhase[i]);
        c.SharePct = active[i] ? parse(edPSShare[i], 25) : IDLE_SHARE;
        c.VmaxV = FPackLoaded ? FActivePack.NominalV : parse(edPSVMax[i], 400);
        c.RespMs = parse(edPSResp[i], 1);
        c.IminA = IminLim > 1e-9 ? IminLim : 0;
        // Four decimals, as the panel has always computed it.
        Fixed4 imax = parse(edPSIMax[i], 0);
        if (imax < Fixed4(1)) imax = ImaxLim > 1 ? Fixed4(ImaxLim) : Fixed4(100);
        if (ImaxLim > 1 && imax > Fixed4(ImaxLim)) imax = Fixed4(ImaxLim);
        c.ImaxA = imax.ToDouble();
        c.R0_Ohm = 0.01;
    }
    return cfg;
}
