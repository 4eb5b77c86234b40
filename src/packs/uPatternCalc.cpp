#include "packs/uPatternCalc.h"

#include <algorithm>

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "packs/uCalcLimits.h"

namespace {

// Trapezoid-like row: fractions of D for rise (= fall), top and base.
TChemPattern Pulse(const char* type, double D, double iMinFrac, double iPeak, double rise, double top,
                   double base) {
    return {type, 1000 / D, iMinFrac * iPeak, iPeak, rise * D, top * D, rise * D, base * D};
}

}  // namespace

TChemPattern ChemPatternFor(const std::string& chemHint, double D, double iPeak, double iPerPS, double i1C) {
    const std::string h = UpperCase(chemHint);
    if (h == "LFP" || h == "LFP-BL") return Pulse("Superpulse", D, 0.12, iPeak, 0.05, 0.68, 0.22);
    if (h == "NCA" || h == "NCMA") return {"Sinusoidal", 1000 / D, 0.64 * iPeak, iPeak, 0, 0, 0, 0};
    if (h == "NMC" || h == "NMC811" || h == "NMC622") return Pulse("Trapezoid", D, 0.10, iPeak, 0.10, 0.63, 0.17);
    if (h == "LTO" || h == "LMO") return Pulse("Superpulse", D, 0.08, iPeak, 0.04, 0.72, 0.20);
    if (h == "NMC-NCMA") return {"Sinusoidal", 8, 0.15 * iPerPS, std::min(4.5 * i1C, 0.92 * iPerPS), 0, 0, 0, 0};
    return Pulse("Trapezoid", D, 0.10, iPeak, 0.12, 0.60, 0.16);
}

std::array<double, 4> ModePhaseOffsets(int mode) {
    switch (mode) {
        case 1: return {0, 25, 50, 75};  // grid decoupling: the sources take turns
        case 2: return {0, 0, 0, 0};     // aggressive: all in step
        default: return {0, 5, 10, 15};
    }
}

std::string ModeReportName(int mode) {
    if (mode == 0) return "WQC Pulsed";
    if (mode == 1) return "Grid Decoupling";
    return "Mega Charge Aggressive";
}

TPatternCalcResult CalcPattern(const TPatternCalcInput& in) {
    TPatternCalcResult r;
    const TVehiclePack& p = in.Pack;
    const int nPS = in.NPS > 0 ? std::min(in.NPS, 4) : 4;

    const double v = LimitInput(p.NominalV);
    r.vNom = v > 0 ? v : 400;
    r.iPackMax = LimitInput(p.EstMaxKW) * 1000 / r.vNom;
    r.i1C = LimitInput(p.UsableKWh) * 1000 / r.vNom;
    r.iPerPS = r.iPackMax / nPS;

    const double cycleMs = LimitInput(in.ChemCycleMs);
    r.D = EditOr(in.LutDurMs, 0);
    if (r.D <= 0) r.D = cycleMs > 0 ? cycleMs : 1000;

    // BMS limits of the pack, with the conservative defaults.
    const double tau = LimitInput(p.BmsTauMs), safe = LimitInput(p.WqcSafePeriodMs), maxC = LimitInput(p.BmsMaxCRate);
    r.tau = tau > 0 ? tau : 250;
    r.safe = safe > 0 ? safe : 3 * r.tau;
    r.maxC = maxC > 0 ? maxC : 1.2;
    const double megaC = LimitInput(in.MegaCRate);
    // A pulse shorter than the BMS's safe period is seen as DC: the C-rate is held at its maximum.
    r.bmsLimited = r.D < r.safe;
    r.effC = r.bmsLimited ? r.maxC : megaC;

    const double imax = LimitInput(in.ChemImax), iLimit = LimitInput(in.ChemILimitMaxA);
    r.iCC = imax > 0 ? imax : r.iPerPS;
    r.iPeak = r.iCC * r.effC;
    if (iLimit > 0 && r.iPeak > iLimit) r.iPeak = iLimit;

    r.Pattern = ChemPatternFor(p.ChemHint, r.D, r.iPeak, r.iPerPS, r.i1C);
    r.periodMs = 1000 / std::max(r.Pattern.FreqHz, 0.001);
    r.PhasesPct = ModePhaseOffsets(in.Mode);

    const auto& ph = r.PhasesPct;
    r.Status = Format("%s -> %s  I: %.0f-%.0f A  f=%.0f Hz\r\nPhase offsets: %s\r\nPeriod: %.0f ms | Mode: %s",
                      p.ChemHint, r.Pattern.PatType, r.Pattern.IMin, r.Pattern.IMax, r.Pattern.FreqHz,
                      Format("PS1=%.0f%% PS2=%.0f%% PS3=%.0f%% PS4=%.0f%%", ph[0], ph[1], ph[2], ph[3]), r.periodMs,
                      ModeReportName(in.Mode));
    if (r.bmsLimited)
        r.Status += "\r\n\r\n" + Format("! BMS WARNING: Duration %.0fms < safe %.0fms (tau=%.0fms)\r\nC-rate %.1f -> "
                                        "%.1fC limited. Safe: Duration >= %.0fms",
                                        r.D, r.safe, r.tau, megaC, r.effC, r.safe);
    else if (megaC > r.maxC)
        r.Status += "\r\n\r\n" + Format("! BMS WARNING: %.1fC > max %.1fC -- BMS may see peak current!\r\nSafe C-rate: "
                                        "<= %.1fC  |  Source: %s",
                                        megaC, r.maxC, r.maxC, p.BmsSource);
    else
        r.Status += "\r\n" + Format("OK BMS OK: %.1fC <= %.1fC, period %.0fms >= %.0fms", r.effC, r.maxC, r.D, r.safe);
    return r;
}
