#include "packs/uChargeCalc.h"

#include <algorithm>
#include <cmath>

#include "packs/uCalcLimits.h"

namespace {

constexpr double kCcEndSOC = 80;        // the constant-current phase ends here
constexpr double kCvPowerFactor = 0.45;  // mean power of the CV phase / peak power
constexpr double kFallbackCurrentA = 82;
constexpr double kGridKW = 100;          // fixed grid draw of the WQC station
constexpr double kWqcToCcCurrent = 0.65;
constexpr double kPeakThreshold = 0.5;
constexpr double kCO2KgPerKWh = 0.3;
constexpr double kSessionsPerYear = 730;
constexpr double kMatchTolerance = 1.05;
const Fixed4 kR0(0.005);                 // ohmic resistance, ohm

double VoltageOr400(const TVehiclePack& p) {
    const double v = LimitInput(p.NominalV);
    return v > 0 ? v : 400;
}

// Table values are normalised currents; anything outside 0..1 is brought back.
double TableValue(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0; }

Fixed4 TableSum(std::span<const double> lut) {
    Fixed4 sum;
    for (double v : lut) sum += Fixed4(TableValue(v));
    return sum;
}

// Scale maximum of the table, held below the run's upper limit when there is one.
double CappedScaleMax(const TChargeCalcInput& in) {
    double scMax = EditOr(in.LutMaxA, in.ChemImax);
    const double lim = LimitMagnitude(in.ImaxLim);
    if (lim > 1e-9 && scMax > lim) scMax = lim;
    return scMax;
}

// Pulse duration for the cycle analysis and the BMS check: the edit, else the template's.
double TemplateDurationMs(const TChargeCalcInput& in) {
    const double cyc = LimitInput(in.ChemCycleMs);
    const double d = EditOr(in.LutDurMs, cyc);
    return d > 0 ? d : cyc;
}

bool HasTable(const TChargeCalcInput& in) { return in.ChemValid && in.ChemLUT.size() > 1; }

// Speed ratio of the cycle model: CC/CV time over the time the pattern needs to move the charge.
double CycleModelPsi(const TChargeCalcInput& in, const TChargeCalcResult& r) {
    const double vNom = VoltageOr400(in.Pack);
    double durMs = EditOr(in.LutDurMs, 0);
    if (durMs <= 0) durMs = LimitInput(in.ChemCycleMs);
    if (durMs <= 0) durMs = 1000;
    const double tCycle_s = durMs / 1000;
    const double scMin = EditOr(in.LutMinA, in.ChemImin);
    const double scMax = EditOr(in.LutMaxA, in.ChemImax);
    double wAvgPerPS;
    if (HasTable(in)) {
        wAvgPerPS = scMin + TableSum(in.ChemLUT).ToDouble() / double(in.ChemLUT.size()) * (scMax - scMin);
    } else {
        const double ref = LimitMagnitude(in.RefAvgA);
        wAvgPerPS = ref > 1e-9 ? ref : 0.358 * scMax;
    }
    const double qPerCycle_As = wAvgPerPS * in.NActive * tCycle_s;
    const double qNeeded_As = r.kWhNeeded * 1000 / vNom * 3600;
    const double nCycles = qPerCycle_As > 0 ? qNeeded_As / qPerCycle_As : 0;
    const double tWQC_s = nCycles * tCycle_s;
    return tWQC_s > 0 ? r.tStd_min / (tWQC_s / 60) : 1;
}

TCycleAnalysis CycleAnalysis(const TChargeCalcInput& in, const TChargeCalcResult& r) {
    TCycleAnalysis c;
    c.Shown = true;
    const double vNom = VoltageOr400(in.Pack);
    c.NAct = in.NActive;
    c.ScMin = EditOr(in.LutMinA, in.ChemImin);
    c.ScMax = CappedScaleMax(in);
    c.N = int(in.ChemLUT.size());
    c.LutAvg = TableSum(in.ChemLUT) / Fixed4(c.N);
    c.WAvgPerPS = Fixed4(c.ScMin + c.LutAvg.ToDouble() * (c.ScMax - c.ScMin));
    c.DurMs = TemplateDurationMs(in);
    const double tCyc = c.DurMs / 1000;
    c.QPerCycle_As = Fixed4(c.WAvgPerPS.ToDouble() * c.NAct * tCyc);
    c.QNeeded_As = r.kWhNeeded * 1000 / vNom * 3600;
    c.NCycles = c.QPerCycle_As > Fixed4() ? c.QNeeded_As / c.QPerCycle_As.ToDouble() : 0;
    c.TotalAvgA = Fixed4(c.WAvgPerPS.ToDouble() * c.NAct);
    c.AvgPowerKW = c.WAvgPerPS.ToDouble() * c.NAct * vNom / 1000;
    c.Time_min = c.NCycles * tCyc / 60;
    if (c.Time_min > kMatchTolerance * r.tStd_min) {
        c.SlowerThanCcCv = true;
        c.WAvgNeeded = r.maxKW * 1000 / (c.NAct * vNom);
        const double lutAvg = c.LutAvg.ToDouble();
        c.ScMaxNeeded = lutAvg > 0 ? c.ScMin + (c.WAvgNeeded - c.ScMin) / lutAvg : c.ScMin + c.WAvgNeeded;
        // A template without a current limit has nothing to exceed.
        const double limit = LimitInput(in.ChemILimitMaxA);
        c.ExceedsILimit = limit > 0 && c.ScMaxNeeded > limit;
    }
    return c;
}

// How long the last run charged. A run that reaches the target SOC ends with its clock set to
// the planned session length, so the time of its last recorded sample is the measured time.
double MeasuredChargeSeconds(const TChargeCalcInput& in) {
    if (in.SessionCount >= 1 && in.SessionT.size() >= size_t(in.SessionCount))
        return LimitMagnitude(in.SessionT[size_t(in.SessionCount) - 1]);
    return LimitMagnitude(in.SimT);
}

// The measured session: its length, mean and peak current and the energy it delivered.
void MeasuredRun(const TChargeCalcInput& in, TChargeCalcResult& r) {
    const double simT = LimitMagnitude(in.SimT);
    r.hasRealData = in.SessionCount >= 10 && simT > 10;
    r.realSimSec = r.hasRealData ? MeasuredChargeSeconds(in) : simT;
    r.realSimMin = r.realSimSec / 60;
    if (!r.hasRealData) return;

    const size_t n = std::min(size_t(in.SessionCount), in.SessionI.size());
    Fixed4 sum, peak;
    for (size_t i = 0; i < n; ++i) {
        const Fixed4 v(LimitMagnitude(in.SessionI[i]));
        sum += v;
        peak = std::max(peak, v);
    }
    r.realAvgI = n > 0 ? sum / Fixed4(int(n)) : Fixed4();
    r.realPeakI = peak;
    r.deltaSOC = std::clamp(LimitMagnitude(in.SimSOC) - LimitMagnitude(in.InitSOCPct) / 100, 0.0, 1.0);
    r.realEnergyKWh = Fixed4(r.realAvgI.ToDouble() * VoltageOr400(in.Pack) * r.realSimSec / 3600000);
    if (r.realEnergyKWh <= Fixed4()) r.realEnergyKWh = Fixed4(r.deltaSOC * r.usableKWh);
}

// Ageing by the I2t of the charge: the CC current for the CC time against the pulse peaks
// of the table (or the WQC mean current) for the WQC time.
void SeiGrowth(const TChargeCalcInput& in, TChargeCalcResult& r) {
    r.sei_CC = r.iAvgCC * r.iAvgCC * r.tCC_sec;
    const Fixed4 iWqcSq = r.iAvgWQC * r.iAvgWQC;
    if (HasTable(in)) {
        const double scMin2 = EditOr(in.LutMinA, in.ChemImin);
        const double scMax2 = CappedScaleMax(in);
        Fixed4 peakI2Sum;
        int peaks = 0;
        for (double raw : in.ChemLUT) {
            const double v = TableValue(raw);
            if (v <= kPeakThreshold) continue;
            const double i = scMin2 + v * (scMax2 - scMin2);
            peakI2Sum += Fixed4(i * i);
            ++peaks;
        }
        const double peakFrac = double(peaks) / double(in.ChemLUT.size());
        const double peakI2Avg = peaks > 0 ? peakI2Sum.ToDouble() / peaks : iWqcSq.ToDouble();
        r.sei_WQC = Fixed4(peakI2Avg * peakFrac * r.tWQC_sec);
    } else {
        r.sei_WQC = Fixed4(iWqcSq.ToDouble() * r.tWQC_sec);
    }
    r.seiReductionPct = Fixed4((1 - r.sei_WQC.ToDouble() / std::max(r.sei_CC, 1.0)) * 100);
    r.seiLess = r.seiReductionPct >= Fixed4();
    const double red = std::fabs(r.seiReductionPct.ToDouble());
    const double gain = red / std::max(100 - red, 1.0) * 100;
    r.cycleGainPct = r.seiLess ? gain : -gain;
}

void BusinessCase(const TChargeCalcInput& in, TChargeCalcResult& r) {
    MeasuredRun(in, r);
    // The run's measured figures stand as they are; only a run that scores is the WQC side
    // of the comparison.
    const bool runBasis = r.hasRealData && r.runScored;

    r.iAvgCC = r.maxKW * 1000 / VoltageOr400(in.Pack);
    const double ref = LimitMagnitude(in.RefAvgA);
    if (runBasis && r.realAvgI > Fixed4()) r.iAvgWQC = r.realAvgI;
    else if (ref > 1e-9) r.iAvgWQC = Fixed4(ref * in.NActive);
    else r.iAvgWQC = Fixed4(kWqcToCcCurrent * r.iAvgCC);
    r.tWQC_sec = runBasis ? r.realSimSec : r.tMC_min * 60;
    r.tCC_sec = r.tCC_min * 60;

    // Ohmic heat and what it costs in efficiency and CO2.
    r.heatCC_kJ = r.iAvgCC * r.iAvgCC * kR0.ToDouble() * r.tCC_sec / 1000;
    r.heatWQC_kJ = (r.iAvgWQC * r.iAvgWQC * kR0).ToDouble() * r.tWQC_sec / 1000;
    r.heatSavingPct = (1 - r.heatWQC_kJ / std::max(r.heatCC_kJ, 1.0)) * 100;
    const double energyInCC = r.kWhNeeded + r.heatCC_kJ / 3600;
    const double energyInWQC = r.kWhNeeded + r.heatWQC_kJ / 3600;
    r.etaCC = r.kWhNeeded / std::max(energyInCC, 0.001);
    r.etaWQC = r.kWhNeeded / std::max(energyInWQC, 0.001);
    r.energySavedKWh = std::max(0.0, energyInCC - energyInWQC);
    r.co2SavedKg = kCO2KgPerKWh * r.energySavedKWh;

    // The grid gives its fixed draw for the session; the storage covers the rest.
    const double tForBESS = runBasis ? r.realSimMin : r.tMC_min;
    r.gridKWhReal = kGridKW * tForBESS / 60;
    r.bessKWhReal = std::max(0.0, r.kWhNeeded - r.gridKWhReal);
    r.gridShareKWh = std::min(r.gridKWhReal, r.kWhNeeded);

    SeiGrowth(in, r);

    r.gridPeakDirect = r.maxKW;
    r.gridPeakWQC = kGridKW;
    r.gridPeakSavingPct = std::max(0.0, (1 - kGridKW / r.maxKW) * 100);

    r.tSim_min = runBasis ? r.realSimMin : r.tMC_min;
    r.timeSavedMin = std::max(0.0, r.tStd_min - r.tSim_min);
    r.timeSavedYearHr = r.timeSavedMin * kSessionsPerYear / 60;
    r.timeLostMin = std::max(0.0, r.tSim_min - r.tStd_min);
    r.timeLostYearHr = r.timeLostMin * kSessionsPerYear / 60;
    r.vsStdPct = std::fabs(1 - r.tSim_min / std::max(r.tStd_min, 0.001)) * 100;
    r.vsStdFaster = r.tStd_min >= r.tSim_min;

    r.nPS = in.NActive;
    r.perPSAvgI = r.realAvgI / Fixed4(r.nPS);
    r.perPSPeakI = r.realPeakI / Fixed4(r.nPS);

    if (in.ChemValid && in.PackLoaded) r.bmsWarning = in.Pack.BmsWarning(TemplateDurationMs(in), LimitInput(in.MegaCRate));
}

}  // namespace

TChargeCalcResult CalcChargeTime(const TChargeCalcInput& inRaw) {
    TChargeCalcInput in = inRaw;
    in.NActive = in.NActive > 0 ? std::min(in.NActive, 4) : 4;
    TChargeCalcResult r;

    // A. Preconditions.
    if (!in.PackLoaded) {
        r.Status = TChargeCalcStatus::NoPack;
        return r;
    }
    r.usableKWh = LimitInput(in.Pack.UsableKWh);
    r.maxKW = LimitInput(in.Pack.EstMaxKW);
    if (r.maxKW <= 0) {
        const double vN0 = VoltageOr400(in.Pack);
        const double imax = LimitInput(in.ChemImax);
        const double iCC0 = imax > 0 ? imax : kFallbackCurrentA;
        r.maxKW = iCC0 * 4 * vN0 / 1000;
    }
    if (r.usableKWh <= 0) {
        r.Status = TChargeCalcStatus::NoPackKWh;
        return r;
    }
    r.initSOC = std::clamp(LimitMagnitude(in.InitSOCPct), 0.0, 99.0);
    r.targetSOC = std::clamp(LimitMagnitude(in.TargetSOCPct), 1.0, 100.0);
    if (r.targetSOC <= r.initSOC) {
        r.Status = TChargeCalcStatus::TargetNotAboveInit;
        return r;
    }
    r.Status = TChargeCalcStatus::Ok;

    // B. Conventional CC/CV baseline.
    r.kWhNeeded = (r.targetSOC - r.initSOC) / 100 * r.usableKWh;
    const double ccEndSOC = std::min(r.targetSOC, kCcEndSOC);
    const double cvEndSOC = std::max(r.targetSOC, kCcEndSOC);
    r.ccKWh = std::max(0.0, (ccEndSOC - r.initSOC) / 100 * r.usableKWh);
    r.cvKWh = std::max(0.0, (cvEndSOC - ccEndSOC) / 100 * r.usableKWh);
    r.cvKW = kCvPowerFactor * r.maxKW;
    r.tCC_min = r.ccKWh / r.maxKW * 60;
    r.tCV_min = r.cvKWh / r.cvKW * 60;
    r.tStd_min = r.tCC_min + r.tCV_min;
    r.avgCC_CV_kW = r.tStd_min > 0 ? r.kWhNeeded / r.tStd_min * 60 : r.maxKW;

    // C. Speed ratio by charging mode.
    switch (in.Mode) {
        case 0: r.psi_MC = r.usableKWh <= 50 ? 1.3 : (r.usableKWh <= 100 ? 1.2 : 1.5); break;
        case 1: r.psi_MC = 1.0; break;
        case 2: r.psi_MC = CycleModelPsi(in, r); break;
        default: r.psi_MC = 1.2; break;
    }

    // D. WQC time; a run that reached the target replaces the estimate.
    const double simT = LimitMagnitude(in.SimT);
    const double simSOC = LimitMagnitude(in.SimSOC);
    const double chargeSec = MeasuredChargeSeconds(in);
    const bool simSOCReached = simSOC * 100 >= r.targetSOC - 1;
    const double psiEstimate = r.psi_MC;
    const double tEstimate_min = r.psi_MC > 0 ? r.tStd_min / r.psi_MC : r.tStd_min;
    r.hasRealSim = in.SessionCount >= 100 && simT > 60 && simSOCReached;
    if (r.hasRealSim) r.tMC_min = std::max(chargeSec / 60, 0.1);
    else r.tMC_min = tEstimate_min;
    if (r.hasRealSim && r.tMC_min > 0) r.psi_MC = r.tStd_min / r.tMC_min;
    r.runScored = RunScores(in.Run, in.Pack, r.initSOC, r.targetSOC);
    r.runReason = RunScopeReason(in.Run, in.Pack, r.initSOC, r.targetSOC, simSOC * 100);

    // E. Pulse stress: RMS ratio^1.4 times the mode, slew, phase and thermal factors.
    r.stressS = std::pow(2.5, 1.4) * 0.93 * 0.97 * 0.94 * 0.9;
    r.sMax = 3.5;
    r.gridKW = kGridKW;

    // F. Session length for the next run.
    r.sessionMinutes = in.CcCvPageShown ? r.tStd_min : r.tMC_min;
    // A run that came close but did not reach its target over this window sets the session
    // length, but its time is no charge time to compare: the speed stays the estimate.
    if (!r.runScored) {
        r.tMC_min = tEstimate_min;
        r.psi_MC = psiEstimate;
    }

    // H. Second run check and the WQC section: only a run that reached its target over this
    // window shows its own time.
    const double targSOC2 = LimitMagnitude(in.TargetSOCPct) / 100;
    r.hasActualSim = in.SessionCount >= 50 && simT > 30 && simSOC >= 0.95 * targSOC2 && r.runScored;
    if (r.hasActualSim) {
        r.tMC_min = chargeSec / 60;
        r.psi_MC = r.tMC_min > 0 ? r.tStd_min / r.tMC_min : 1;
    }
    r.speedPct = r.psi_MC > 0 ? std::fabs(1 - 1 / r.psi_MC) * 100 : 0;
    r.faster = r.psi_MC >= 1;
    if (r.hasActualSim && r.psi_MC < 1) {
        r.slowerThanCcCv = true;
        const double vNm = VoltageOr400(in.Pack);
        const double ref = LimitMagnitude(in.RefAvgA);
        r.wqcAvgKW = ref > 0 ? ref * 4 * vNm / 1000 : 0;
        r.equivalentTotalA = r.maxKW * 1000 / vNm;
    }
    if (!r.hasActualSim && in.Mode == 2 && HasTable(in)) r.Cycle = CycleAnalysis(in, r);
    r.wqcTimeSaved_min = std::max(0.0, r.tStd_min - r.tMC_min);
    r.wqcTimeLost_min = std::max(0.0, r.tMC_min - r.tStd_min);

    // J. Business case.
    BusinessCase(in, r);
    return r;
}

std::string MinToStr(double min) {
    // Whole minutes; far beyond any charge the text is only kept finite.
    if (!std::isfinite(min)) min = 0;
    min = std::clamp(min, -1e15, 1e15);
    const long long h = static_cast<long long>(min / 60);
    const long long rounded = static_cast<long long>(std::nearbyint(min));
    if (h <= 0) return std::to_string(rounded) + " min";
    // 119.6 min rounds to 120: that is 2 h 00 min, not 1 h 00 min.
    long long hours = h, mins = rounded - 60 * h;
    if (mins >= 60) {
        hours += mins / 60;
        mins %= 60;
    }
    std::string m = std::to_string(mins);
    if (m.size() < 2) m = "0" + m;
    return std::to_string(hours) + " h " + m + " min";
}
