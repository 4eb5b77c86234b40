// The lines of the two charge-time memos: the technical calculation and the business case.
#include <cmath>

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "packs/uChargeCalc.h"

namespace {

using Lines = std::vector<std::string>;

const char* FasterOrSlower(bool faster) { return faster ? "faster" : "slower"; }

// The sign between two figures as they are printed (whole units).
const char* Compared(double a, double b) {
    const double ra = std::nearbyint(a), rb = std::nearbyint(b);
    return ra < rb ? "<" : ra > rb ? ">" : "=";
}

// Time lost counts once it shows as at least a minute; less reads as nothing saved.
bool ShowsAsLost(double lostMin) { return std::nearbyint(lostMin) >= 1; }

// A claim line of a run that does not score: marked as the estimate it is.
std::string Estimated(const std::string& line) { return line + " (estimate)"; }

void FailureLines(const TChargeCalcInput& in, const TChargeCalcResult& r, Lines& out) {
    switch (r.Status) {
        case TChargeCalcStatus::NoPack:
            out = {"! Apply a pack first.", "Select: Make -> Model -> Variant -> Apply Pack"};
            break;
        case TChargeCalcStatus::NoPackKWh: {
            const double kwh = std::isfinite(in.Pack.UsableKWh) ? in.Pack.UsableKWh : 0;
            out = {"! Pack kWh unknown.",
                   "PackID: " + in.Pack.PackID,
                   "Make: " + in.Pack.Make,
                   "Model: " + in.Pack.ModelName,
                   "Trim: " + in.Pack.Trim,
                   "UsableKWh stored: " + FormatFloat("0.##", kwh),
                   std::string("FPackLoaded: ") + (in.PackLoaded ? "True" : "False")};
            break;
        }
        case TChargeCalcStatus::TargetNotAboveInit: out = {"! Target SOC must be > Init SOC."}; break;
        case TChargeCalcStatus::Ok: break;
    }
}

void CycleLines(const TCycleAnalysis& c, double tStd_min, double maxKW, double iLimitMaxA, Lines& out) {
    out.push_back("--- WQC Cycle Analysis ---");
    out.push_back(Format("LUT avg ratio:   %.4f  (sum(%d pts)/N)", c.LutAvg, c.N));
    out.push_back(Format("Per-PS avg:      %.1f A  (Scale: %.0f..%.0f A)", c.WAvgPerPS, c.ScMin, c.ScMax));
    out.push_back(Format("Total avg:       %.1f A  =  %.1f kW", c.TotalAvgA, c.AvgPowerKW));
    out.push_back(Format("Cycle period:    %.0f ms", c.DurMs));
    out.push_back(Format("Q per cycle:     %.3f As  =  %.5f Ah", c.QPerCycle_As, c.QPerCycle_As.ToDouble() / 3600));
    out.push_back(Format("Q needed:        %.0f As  =  %.2f Ah", c.QNeeded_As, c.QNeeded_As / 3600));
    out.push_back(Format("Cycles to full:  %.0f  (Q_needed / Q_per_cycle)", c.NCycles));
    out.push_back(Format("-> Charge time:   %s  (%.0f x %.0f ms)", MinToStr(c.Time_min), c.NCycles, c.DurMs));
    out.push_back("");
    if (c.SlowerThanCcCv) {
        out.push_back(Format("! To match CC/CV (%s):", MinToStr(tStd_min)));
        out.push_back(Format("   Scale Max >= %.0f A  (currently %.0f A)", c.ScMaxNeeded, c.ScMax));
        out.push_back(Format("   = %.0f A per-PS avg  x  %d PS  =  %.0f kW", c.WAvgNeeded, c.NAct, maxKW));
        if (c.ExceedsILimit) out.push_back(Format("   ! Exceeds wqsim limit (%.0fA) -- BMS may object", iLimitMaxA));
        out.push_back("");
    } else {
        out.push_back(Format("OK WQC matches or beats CC/CV (%s)", MinToStr(tStd_min)));
    }
}

Lines CalcLines(const TChargeCalcInput& in, const TChargeCalcResult& r) {
    const TVehiclePack& p = in.Pack;
    Lines out;
    out.reserve(48);
    out.push_back(Format("=== %s %s ===", p.Make, p.ModelName));
    out.push_back(Format("%s  |  %.0f kWh  [%s]", p.Trim, r.usableKWh, p.ChemHint));
    out.push_back(Format("Max rate: %.0f kW", r.maxKW));
    out.push_back("");
    out.push_back(Format("SOC: %.0f%% -> %.0f%%  (%.1f kWh needed)", r.initSOC, r.targetSOC, r.kWhNeeded));
    out.push_back("");
    out.push_back("--- Conventional CC/CV ---");
    out.push_back(Format("CC phase (->80%%):  %.0f kW  ->  %s", r.maxKW, MinToStr(r.tCC_min)));
    if (r.cvKWh > 0) out.push_back(Format("CV phase (80%%->):  %.0f kW avg  ->  %s", r.cvKW, MinToStr(r.tCV_min)));
    out.push_back(Format("Total:  %s  (avg %.0f kW)", MinToStr(r.tStd_min), r.avgCC_CV_kW));
    out.push_back("");

    out.push_back("--- Ondrix Mega Charge (DPS) ---");
    switch (in.Mode) {
        case 0: out.push_back("Mode: WQC Pulsed (Mega Charge) -- battery sees sine wave"); break;
        case 1: out.push_back("Mode: Grid Decoupling -- Total=DC flat, grid 100kW sabit"); break;
        case 2: out.push_back("Mode: Mega Charge Aggressive -- 1Hz Trapezoid, Imax=1.6xCC"); break;
        default: break;
    }
    if (r.hasActualSim) {
        out.push_back(Format("psi_MC = %.2f  ->  %.0f%% %s", r.psi_MC, r.speedPct, FasterOrSlower(r.faster)));
        out.push_back(Format("WQC time: %s  (actual sim | vs %s CC/CV)", MinToStr(r.tMC_min), MinToStr(r.tStd_min)));
        if (r.slowerThanCcCv) {
            out.push_back(Format("  -> WQC avg power: %.0f kW %s CC/CV %.0f kW", r.wqcAvgKW,
                                 Compared(r.wqcAvgKW, r.maxKW), r.maxKW));
            out.push_back(Format("  -> Increase I Step to match CC/CV speed. Equivalent: %.0f A total",
                                 r.equivalentTotalA));
        }
    } else {
        out.push_back(
            Format("psi_MC = %.2f  ->  %.0f%% %s (estimate)", r.psi_MC, r.speedPct, FasterOrSlower(r.faster)));
        out.push_back(Format("WQC time: %s  (estimate | vs %s CC/CV)", MinToStr(r.tMC_min), MinToStr(r.tStd_min)));
        out.push_back("-> Run simulation for actual WQC time");
        if (r.Cycle.Shown) CycleLines(r.Cycle, r.tStd_min, r.maxKW, in.ChemILimitMaxA, out);
    }
    if (ShowsAsLost(r.wqcTimeLost_min)) out.push_back(Format("Time lost: %s per session", MinToStr(r.wqcTimeLost_min)));
    else out.push_back(Format("Time saved: %s per session", MinToStr(r.wqcTimeSaved_min)));
    out.push_back("");
    out.push_back("--- Stress Analysis (Paper S2) ---");
    out.push_back(Format("S = %.2f  (limit %.1f)  %s", r.stressS, r.sMax, r.sMax > r.stressS ? "OK SAFE" : "! OVER LIMIT"));
    out.push_back("");
    return out;
}

Lines GainLines(const TChargeCalcResult& r) {
    Lines out;
    out.reserve(40);
    // A recorded run that does not score keeps its measured lines; its claims are estimates.
    const bool estimatedClaims = r.hasRealData && !r.runScored;
    const auto claim = [&](const std::string& line) { out.push_back(estimatedClaims ? Estimated(line) : line); };
    const bool lost = ShowsAsLost(r.timeLostMin);
    out.push_back(r.hasRealData ? "=== WQC vs CC/CV -- POST-SIM Results ==="
                                : "=== WQC vs CC/CV -- Business Case (estimated) ===");
    out.push_back("");
    out.push_back("! SPEED");
    if (r.hasRealData && r.runScored) {
        out.push_back(Format("  CC/CV baseline:  %s", MinToStr(r.tStd_min)));
        out.push_back(Format("  Actual WQC time: %s  (%.0f%% %s)", MinToStr(r.realSimMin), r.vsStdPct,
                             FasterOrSlower(r.vsStdFaster)));
        if (lost) out.push_back(Format("  Time lost:       %s per session", MinToStr(r.timeLostMin)));
        else out.push_back(Format("  Time saved:      %s per session", MinToStr(r.timeSavedMin)));
    } else {
        if (estimatedClaims)
            out.push_back(Format("  Actual run:    %s", MinToStr(r.realSimMin)) +
                          (r.runReason.empty() ? "" : "  (" + r.runReason + ")"));
        claim(Format("  Charge time:   %s -> %s  (%.0f%% %s)", MinToStr(r.tStd_min), MinToStr(r.tMC_min), r.vsStdPct,
                     FasterOrSlower(r.vsStdFaster)));
        if (lost) claim(Format("  Time lost:     %s per session", MinToStr(r.timeLostMin)));
        else claim(Format("  Time saved:    %s per session", MinToStr(r.timeSavedMin)));
    }
    if (lost) claim(Format("  Annual loss:   %.1f hours/year  (2 sessions/day)", r.timeLostYearHr));
    else claim(Format("  Annual saving: %.1f hours/year  (2 sessions/day)", r.timeSavedYearHr));
    out.push_back("");

    const std::string heatLine =
        Format("  Ohmic heat:     %.0f kJ (WQC) vs %.0f kJ (CC/CV)  ->  %.0f%% %s", r.heatWQC_kJ, r.heatCC_kJ,
               std::fabs(r.heatSavingPct), r.heatSavingPct >= 0 ? "less" : "more");
    out.push_back("[BAT] BATTERY HEALTH");
    claim(Format("  SEI reduction:  ~%.0f%% %s vs CC/CV  (I2t basis)", std::fabs(r.seiReductionPct.ToDouble()),
                 r.seiLess ? "less growth" : "more growth"));
    claim(Format("  Cycle life:     %s%.0f%% %s expected", r.cycleGainPct < 0 ? "" : "+", std::fabs(r.cycleGainPct),
                 r.seiLess ? "more cycles" : "fewer cycles"));
    if (r.hasRealData) {
        out.push_back(Format("  Total I_avg:    %.1f A  |  I_peak: %.1f A  (%d PS)", r.realAvgI, r.realPeakI, r.nPS));
        out.push_back(Format("  Per-PS avg:     %.1f A  |  Per-PS peak: %.1f A", r.perPSAvgI, r.perPSPeakI));
    } else {
        out.push_back(heatLine);
    }
    // No "safer" beside more SEI growth.
    if (r.seiLess) out.push_back(Format("  Stress factor:  S=%.2f  (CC/CV: S=1.00)  -> safer pulse profile", r.stressS));
    else out.push_back(Format("  Stress factor:  S=%.2f  (CC/CV: S=1.00)", r.stressS));
    out.push_back("");

    out.push_back("[PWR] GRID & INFRASTRUCTURE");
    out.push_back(Format("  Grid peak:      %.0f kW (WQC) vs %.0f kW (direct)  ->  %.0f%% reduction", r.gridPeakWQC,
                         r.gridPeakDirect, r.gridPeakSavingPct));
    claim(Format("  BESS buffer:    %.1f kWh needed", r.bessKWhReal));
    claim(Format("  Grid energy:    %.1f kWh from grid  (%.1f kWh from BESS)", r.gridShareKWh, r.bessKWhReal));
    out.push_back("");

    out.push_back("[ECO] EFFICIENCY & CO2");
    claim(Format("  Charge eff.:    %.1f%% (WQC) vs %.1f%% (CC/CV)", 100 * r.etaWQC, 100 * r.etaCC));
    claim(heatLine);
    if (r.hasRealData && r.realEnergyKWh > Fixed4())
        out.push_back(Format("  Energy delivered: %.2f kWh (actual sim)", r.realEnergyKWh));
    else
        out.push_back(Format("  Energy saved:   %.3f kWh per session (efficiency gain)", r.energySavedKWh));
    claim(Format("  CO2 saved:      %.0f g per session  (EU grid: 300g/kWh)", 1000 * r.co2SavedKg));
    out.push_back("");

    out.push_back("--- WQC Grid / BESS Budget ---");
    out.push_back(Format("Grid:  %.0f kW fixed  (%.0f%% saved vs %.0f kW direct)", r.gridKW, r.gridPeakSavingPct,
                         r.maxKW));
    claim(Format("BESS:  %.1f kWh needed  (grid supplies %.1f kWh)", r.bessKWhReal, r.gridShareKWh));
    if (r.hasRealData)
        out.push_back(Format(">> Actual sim: %.1f min | CC/CV baseline: %.0f min", r.realSimMin, r.tStd_min));
    else
        out.push_back(Format(">> Estimated: %.0f min WQC | %.0f min CC/CV baseline", r.tMC_min, r.tStd_min));

    if (!r.bmsWarning.empty()) {
        out.push_back("");
        for (const std::string& line : SplitLines(r.bmsWarning)) out.push_back(line);
    }
    return out;
}

}  // namespace

TChargeCalcText ChargeCalcText(const TChargeCalcInput& in, const TChargeCalcResult& r) {
    TChargeCalcText t;
    if (r.Status != TChargeCalcStatus::Ok) {
        FailureLines(in, r, t.Calc);
        return t;
    }
    t.Calc = CalcLines(in, r);
    t.Gain = GainLines(r);
    return t;
}
