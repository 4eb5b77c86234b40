#include "reports/ReportMetrics.h"

#include <algorithm>
#include <cmath>

#include "common/Fixed4.h"
#include "common/NumFormat.h"

using namespace report_model;

TReportRun ReportRunFigures(const TReportInputs& in, double packKWh) {
    TReportRun r;
    const int n = in.SessionCount;
    r.HasRealSim = n >= 10 && in.SimT > 10;
    double simSec = in.SimT;
    if (r.HasRealSim && in.SessionT.size() >= size_t(n)) simSec = in.SessionT[size_t(n - 1)];
    r.SimMin = simSec / 60;
    if (!r.HasRealSim) return r;
    double sum = 0, peak = 0;
    const size_t count = std::min(size_t(n), in.SessionI.size());
    for (size_t k = 0; k < count; ++k) {
        sum += in.SessionI[k];
        peak = std::max(peak, in.SessionI[k]);
    }
    r.RealAvgI = sum / n;
    r.RealPeakI = peak;
    r.RealEnergyKWh = std::clamp(in.SimSOC - in.InitSOC / 100, 0.0, 1.0) * packKWh;
    return r;
}

TReportTimes ReportChargeTimes(double kWhNeeded, double maxKW, double megaCRate, const TReportRun& run) {
    TReportTimes t;
    t.tStd_min = maxKW > 0 ? kWhNeeded / maxKW * 60 : kStdMinWithoutPower;
    const double m = megaCRate > 1 ? megaCRate : 1;
    t.tWQC_min = run.HasRealSim ? run.SimMin : t.tStd_min / m;
    t.psiMC = t.tWQC_min > 0 ? t.tStd_min / t.tWQC_min : 1;
    t.TimeSavedMin = std::max(t.tStd_min - t.tWQC_min, 0.0);
    t.AnnualHrs = t.TimeSavedMin * kSessionsPerYear / 60;
    t.TimeLostMin = std::max(t.tWQC_min - t.tStd_min, 0.0);
    t.AnnualLostHrs = t.TimeLostMin * kSessionsPerYear / 60;
    return t;
}

TReportOhmic ReportOhmicModel(double maxKW, double packV, double kWhNeeded, const TReportTimes& t,
                              const TReportRun& run) {
    TReportOhmic o;
    const double iCC = maxKW * 1000 / packV;
    const double iWQC = run.HasRealSim && run.RealAvgI > 0 ? run.RealAvgI : kWqcCurrentRatio * iCC;
    o.HeatCC_kJ = t.tStd_min * 60 * iCC * iCC * kR0Ohm / 1000;
    o.HeatWQC_kJ = t.tWQC_min * 60 * iWQC * iWQC * kR0Ohm / 1000;
    auto eta = [kWhNeeded](double heatKJ) {
        double drawn = heatKJ / 3600 + kWhNeeded;
        if (drawn <= 0.001) drawn = 0.001;
        return kWhNeeded / drawn;
    };
    o.EtaCC = eta(o.HeatCC_kJ);
    o.EtaWQC = eta(o.HeatWQC_kJ);
    const double aCC = iCC * iCC * t.tStd_min * 60;
    const double aWQC = iWQC * iWQC * t.tWQC_min * 60;
    o.SEIReduction = (1 - aWQC / (aCC > 1 ? aCC : 1)) * 100;
    auto floor1 = [](double v) { return v > 1 ? v : 1.0; };
    o.CycleGain = o.SEIReduction >= 0 ? o.SEIReduction / floor1(100 - o.SEIReduction) * 100
                                      : o.SEIReduction / floor1(o.SEIReduction + 100) * 100;
    return o;
}

TReportGrid ReportGridStorage(double kWhNeeded, double tWQC_min, double etaCC, double etaWQC) {
    TReportGrid g;
    const double eGrid = tWQC_min / 60 * kGridKW;
    g.BessKWh = std::max(kWhNeeded - eGrid, 0.0);
    g.GridKWh = eGrid > 0 ? std::min(kWhNeeded / (etaWQC > 0.9 ? etaWQC : 0.9), eGrid) : kWhNeeded;
    g.Co2Saved_g = std::max(etaWQC - etaCC, 0.0) * kWhNeeded * kCo2GPerKWh;
    // Without an energy need both efficiencies are 0 and nothing is saved.
    if (etaCC > 0 && etaWQC > 0) g.EnergySavedKWh = std::max(kWhNeeded / etaCC - kWhNeeded / etaWQC, 0.0);
    return g;
}

double ReportGridSavingPct(double maxKW) { return maxKW > 0 ? (1 - kGridKW / maxKW) * 100 : 0; }

std::string ReportCycleAnalysis(const TCycleAnalysisInputs& in, double& dur) {
    double scMax = in.ScMax;
    if (in.ImaxLim > 1e-9 && scMax > in.ImaxLim) scMax = in.ImaxLim;
    const int n = int(in.Lut.size());
    Fixed4 lSum;
    for (double v : in.Lut) lSum += Fixed4(v);
    const Fixed4 lutAvg = n > 0 ? lSum / Fixed4(n) : Fixed4();
    const Fixed4 wAvg = in.ScMin + lutAvg.ToDouble() * (scMax - in.ScMin);
    dur = in.Dur > 0 ? in.Dur : in.ChemCycleMs;
    const double qNeed = in.KWhNeeded * 1000 / in.PackV * 3600;
    const Fixed4 qPer = wAvg.ToDouble() * in.NActive * dur / 1000;
    const double nCyc = qPer.ToDouble() < 0.0001 ? 0 : qNeed / qPer.ToDouble();
    const double tChg = nCyc * dur / 60000;
    const Fixed4 totalA = wAvg.ToDouble() * in.NActive;
    const Fixed4 totalKW = wAvg.ToDouble() * in.NActive * in.PackV / 1000;

    std::string s = "--- WQC Cycle Analysis ---\r\n";
    s += Format("LUT avg ratio:   %.4f  (sum(%d pts)/N)", lutAvg, n) + "\r\n";
    s += Format("Per-PS avg:      %.1f A  (Scale: %.0f..%.0f A)", wAvg, in.ScMin, scMax) + "\r\n";
    s += Format("Total avg:       %.1f A  =  %.1f kW", totalA, totalKW) + "\r\n";
    s += Format("Cycle period:    %.0f ms", dur) + "\r\n";
    s += Format("Q per cycle:     %.3f As", qPer) + "\r\n";
    s += Format("Cycles to full:  %.0f", nCyc) + "\r\n";
    s += Format("-> Charge time:  %.1f min  (%.0f x %.0f ms)", tChg, nCyc, dur);
    if (in.HasRealSim && in.tWQC_min > 0 && std::fabs(tChg - in.tWQC_min) > 0.5)
        s += "\r\n" + Format("   Actual sim: %.1f min  /  Cycle est: %.1f min", in.tWQC_min, tChg);
    return s;
}

TDistPdfMetrics ComputeReportMetrics(const TReportInputs& in) {
    TDistPdfMetrics m{};
    const TVehiclePack& p = in.Pack;
    m.VehicleMake = p.Make;
    m.VehicleModel = p.ModelName;
    m.VehicleTrim = p.Trim;
    m.PackKWh = p.UsableKWh;
    m.NominalV = PackVoltageOr400(p);
    m.MaxKW = std::max(p.EstMaxKW, 0.0);
    m.ChemHint = p.ChemHint;
    m.InitSOC = in.InitSOC;
    m.TargetSOC = in.TargetSOC;
    m.KWhNeeded = (in.TargetSOC - in.InitSOC) / 100 * m.PackKWh;
    m.WQCMode = in.WQCMode;
    m.WQCModeName = in.WQCModeName;
    m.PatternType = in.PatternType;
    m.CRate = in.MegaCRate;
    m.FreqHz = in.FreqHz;
    m.IMinA = in.IminLim > 1e-9 ? in.IminLim : in.LUTMin;
    m.IMaxA = in.ImaxLim > 1e-9 ? in.ImaxLim : in.LUTMax;
    m.PS1Phase = in.Phases[0];
    m.PS2Phase = in.Phases[1];
    m.PS3Phase = in.Phases[2];
    m.PS4Phase = in.Phases[3];
    m.PS1Share = in.Shares[0];
    m.PS2Share = in.Shares[1];
    m.PS3Share = in.Shares[2];
    m.PS4Share = in.Shares[3];
    m.GridDrawKW = kGridKW;
    m.VehicleRcvKW = m.MaxKW;
    m.GridSavingPct = ReportGridSavingPct(m.MaxKW);

    const TReportRun run = ReportRunFigures(in, m.PackKWh);
    // The comparison takes the run's time and current only from a run that scores; the
    // measured figures themselves are reported either way.
    TReportRun basis = run;
    basis.HasRealSim = run.HasRealSim && RunScores(in.Run, p, in.InitSOC, in.TargetSOC);
    const TReportTimes t = ReportChargeTimes(m.KWhNeeded, m.MaxKW, in.MegaCRate, basis);
    m.tStd_min = m.tCC_min = t.tStd_min;
    m.tWQC_min = t.tWQC_min;
    m.psiMC = t.psiMC;
    m.TimeSavedMin = t.TimeSavedMin;
    m.AnnualHrs = t.AnnualHrs;
    m.TimeLostMin = t.TimeLostMin;
    m.AnnualLostHrs = t.AnnualLostHrs;
    m.HasRealSim = run.HasRealSim;
    m.RunScored = basis.HasRealSim;
    m.RealAvgI = run.RealAvgI;
    m.RealPeakI = run.RealPeakI;
    m.RealEnergyKWh = run.RealEnergyKWh;

    const TReportOhmic o = ReportOhmicModel(m.MaxKW, m.NominalV, m.KWhNeeded, t, basis);
    m.HeatCC_kJ = o.HeatCC_kJ;
    m.HeatWQC_kJ = o.HeatWQC_kJ;
    m.EtaCC = o.EtaCC;
    m.EtaWQC = o.EtaWQC;
    m.SEIReduction = o.SEIReduction;
    m.CycleGain = o.CycleGain;

    const TReportGrid g = ReportGridStorage(m.KWhNeeded, m.tWQC_min, m.EtaCC, m.EtaWQC);
    m.BessKWh = g.BessKWh;
    m.GridKWh = g.GridKWh;
    m.Co2Saved_g = g.Co2Saved_g;
    m.EnergySavedKWh = g.EnergySavedKWh;

    m.StressS = kStressS;
    m.IStepText = in.IStepText;
    m.SimDateTime = in.Now;

    if (in.WQCMode == 2 && in.ChemValid && in.ChemLUT.size() >= 2) {
        TCycleAnalysisInputs ca;
        ca.Lut = in.ChemLUT;
        ca.ScMin = in.LUTMin;
        ca.ScMax = in.LUTMax;
        ca.ImaxLim = in.ImaxLim;
        ca.Dur = in.LUTDur;
        ca.ChemCycleMs = in.ChemCycleMs;
        ca.KWhNeeded = m.KWhNeeded;
        ca.PackV = m.NominalV;
        ca.NActive = in.NActive;
        ca.HasRealSim = basis.HasRealSim;
        ca.tWQC_min = m.tWQC_min;
        double dur = 0;
        m.CycleAnalysis = ReportCycleAnalysis(ca, dur);
        if (in.PackLoaded) m.BmsWarningText = p.BmsWarning(dur, in.MegaCRate);
    }
    return m;
}
