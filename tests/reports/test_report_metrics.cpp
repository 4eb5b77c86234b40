// The report's figures: the worked examples, what counts as a finished run, the guards
// that keep every field finite, and the cycle analysis of a chemistry template.
#include <gtest/gtest.h>

#include <cmath>

#include "common/Locale.h"
#include "reports/ReportMetrics.h"

namespace {
TReportInputs Example(int mode, double cRate) {
    TReportInputs in;
    in.PackLoaded = true;
    in.Pack.Make = "Test";
    in.Pack.UsableKWh = 60;
    in.Pack.NominalV = 400;
    in.Pack.EstMaxKW = 150;
    in.WQCMode = mode;
    in.MegaCRate = cRate;
    return in;
}

std::vector<double> Numbers(const TDistPdfMetrics& m) {
    return {m.PackKWh,     m.NominalV,     m.MaxKW,      m.KWhNeeded,    m.GridSavingPct,  m.tStd_min,
            m.tWQC_min,    m.psiMC,        m.SEIReduction, m.CycleGain,  m.EtaCC,          m.EtaWQC,
            m.HeatCC_kJ,   m.HeatWQC_kJ,   m.BessKWh,    m.GridKWh,      m.Co2Saved_g,     m.EnergySavedKWh,
            m.TimeSavedMin, m.AnnualHrs,   m.RealAvgI,   m.RealPeakI,    m.RealEnergyKWh,  m.StressS};
}
}  // namespace

TEST(ReportMetrics, WorkedExamples) {
    const TDistPdfMetrics m0 = ComputeReportMetrics(Example(0, 1));
    EXPECT_DOUBLE_EQ(m0.KWhNeeded, 36);
    EXPECT_DOUBLE_EQ(m0.tStd_min, 14.4);
    EXPECT_DOUBLE_EQ(m0.tCC_min, 14.4);
    EXPECT_DOUBLE_EQ(m0.tWQC_min, 14.4);
    EXPECT_NEAR(m0.GridSavingPct, 33.333, 1e-3);
    EXPECT_DOUBLE_EQ(m0.BessKWh, 12);
    EXPECT_EQ(m0.TimeSavedMin, 0);
    EXPECT_EQ(m0.AnnualHrs, 0);
    EXPECT_DOUBLE_EQ(m0.psiMC, 1);
    EXPECT_FALSE(m0.HasRealSim);
    // I_CC 375 A, I_WQC 0.82 x 375 = 307.5 A over the same 14.4 min.
    EXPECT_NEAR(m0.HeatCC_kJ, 14.4 * 60 * 375.0 * 375 * 0.005 / 1000, 1e-9);
    EXPECT_NEAR(m0.HeatWQC_kJ, 14.4 * 60 * 307.5 * 307.5 * 0.005 / 1000, 1e-9);
    EXPECT_NEAR(m0.EtaCC, 36 / (36 + m0.HeatCC_kJ / 3600), 1e-12);
    EXPECT_NEAR(m0.SEIReduction, (1 - 0.82 * 0.82) * 100, 1e-9);
    EXPECT_NEAR(m0.CycleGain, m0.SEIReduction / (100 - m0.SEIReduction) * 100, 1e-9);
    EXPECT_NEAR(m0.GridKWh, std::min(36 / 0.9, 24.0), 1e-12);  // efficiency floor 0.9, then the grid's 24 kWh
    EXPECT_NEAR(m0.Co2Saved_g, (m0.EtaWQC - m0.EtaCC) * 36 * 300, 1e-9);
    EXPECT_NEAR(m0.EnergySavedKWh, 36 / m0.EtaCC - 36 / m0.EtaWQC, 1e-9);
    EXPECT_EQ(m0.GridDrawKW, 100);
    EXPECT_EQ(m0.VehicleRcvKW, 150);
    EXPECT_EQ(m0.StressS, 2.75);

    const TDistPdfMetrics m2 = ComputeReportMetrics(Example(2, 1.6));
    EXPECT_DOUBLE_EQ(m2.tWQC_min, 9);
    EXPECT_NEAR(m2.TimeSavedMin, 5.4, 1e-12);
    EXPECT_NEAR(m2.AnnualHrs, 65.7, 1e-9);
    EXPECT_DOUBLE_EQ(m2.psiMC, 1.6);
    EXPECT_DOUBLE_EQ(m2.BessKWh, 21);
    EXPECT_EQ(m2.CRate, 1.6);
    // A C-rate multiplier of 1 or less does not speed anything up.
    EXPECT_DOUBLE_EQ(ComputeReportMetrics(Example(2, 0.5)).tWQC_min, 14.4);
}

TEST(ReportMetrics, FinishedRunNeedsTenSamplesAndTenSeconds) {
    const std::vector<double> t = {60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720};
    const std::vector<double> i = {100, 300, 200, 200, 200, 200, 200, 200, 200, 200, 50, 50};
    TReportInputs in = Example(0, 1);
    in.SessionT = t;
    in.SessionI = i;
    in.SimT = 900;
    in.SimSOC = 0.8;
    in.Run = TRunScope{true, in.Pack, 20, 80, true};  // it reached its target over this window

    in.SessionCount = 9;  // however long it lasted
    TDistPdfMetrics m = ComputeReportMetrics(in);
    EXPECT_FALSE(m.HasRealSim);
    EXPECT_DOUBLE_EQ(m.tWQC_min, 14.4);
    EXPECT_EQ(m.RealAvgI, 0);
    EXPECT_EQ(m.RealEnergyKWh, 0);

    in.SessionCount = 10;
    m = ComputeReportMetrics(in);
    EXPECT_TRUE(m.HasRealSim);
    EXPECT_DOUBLE_EQ(m.tWQC_min, 10);  // the last recorded sample, not the run's end
    EXPECT_DOUBLE_EQ(m.RealAvgI, 2000.0 / 10);
    EXPECT_DOUBLE_EQ(m.RealPeakI, 300);
    EXPECT_NEAR(m.RealEnergyKWh, 0.6 * 60, 1e-12);
    EXPECT_NEAR(m.HeatWQC_kJ, 10 * 60 * 200.0 * 200 * 0.005 / 1000, 1e-9);  // the run's mean current
    EXPECT_NEAR(m.TimeSavedMin, 4.4, 1e-12);

    // More samples counted than recorded: the missing ones add nothing, the time is FSimT.
    in.SessionCount = 15;
    m = ComputeReportMetrics(in);
    EXPECT_DOUBLE_EQ(m.RealAvgI, 2100.0 / 15);
    EXPECT_DOUBLE_EQ(m.tWQC_min, 15);

    in.SessionCount = 10;
    in.SimT = 10;  // not more than 10 s
    EXPECT_FALSE(ComputeReportMetrics(in).HasRealSim);

    // All currents negative: the peak is 0; a state of charge below the start gives no energy.
    const std::vector<double> neg(10, -5.0);
    in.SimT = 100;
    in.SessionI = neg;
    in.SimSOC = 0.1;
    m = ComputeReportMetrics(in);
    EXPECT_EQ(m.RealPeakI, 0);
    EXPECT_EQ(m.RealEnergyKWh, 0);
    EXPECT_NEAR(m.HeatWQC_kJ, m.tWQC_min * 60 * (0.82 * 375) * (0.82 * 375) * 0.005 / 1000, 1e-9);
}

TEST(ReportMetrics, OpenCasesStayFinite) {
    // A pack without peak power: CC/CV 11 min, no defined grid saving (printed as 0).
    TReportInputs noPower = Example(0, 1);
    noPower.Pack.EstMaxKW = 0;
    noPower.Pack.NominalV = 0;
    TDistPdfMetrics m = ComputeReportMetrics(noPower);
    EXPECT_EQ(m.tStd_min, 11);
    EXPECT_EQ(m.GridSavingPct, 0);
    EXPECT_EQ(m.NominalV, 400);
    EXPECT_EQ(m.HeatCC_kJ, 0);
    for (double v : Numbers(m)) EXPECT_TRUE(std::isfinite(v));

    // No energy to charge: both efficiencies 0, nothing saved.
    TReportInputs none = Example(0, 1);
    none.TargetSOC = none.InitSOC;
    m = ComputeReportMetrics(none);
    EXPECT_EQ(m.KWhNeeded, 0);
    EXPECT_EQ(m.EtaCC, 0);
    EXPECT_EQ(m.EnergySavedKWh, 0);
    for (double v : Numbers(m)) EXPECT_TRUE(std::isfinite(v));

    // A pack below the grid draw gives a negative reduction, as the formula says.
    EXPECT_NEAR(ReportGridSavingPct(80), -25, 1e-12);
}

TEST(ReportMetrics, ReadsLimitsAndFallsBackToTheTemplateScale) {
    TReportInputs in = Example(0, 1);
    in.ImaxLim = 0;
    in.IminLim = 0;
    in.LUTMin = 12;
    in.LUTMax = 180;
    TDistPdfMetrics m = ComputeReportMetrics(in);
    EXPECT_EQ(m.IMinA, 12);
    EXPECT_EQ(m.IMaxA, 180);
    in.ImaxLim = 156;
    in.IminLim = 3;
    m = ComputeReportMetrics(in);
    EXPECT_EQ(m.IMinA, 3);
    EXPECT_EQ(m.IMaxA, 156);
}

TEST(ReportMetrics, CycleAnalysisOfTheTemplate) {
    ScopedDecimalSeparator point('.');
    const std::vector<double> lut = {0, 0.5, 1, 0.25};
    TReportInputs in = Example(2, 1.6);
    in.Pack.BmsTauMs = 400;  // a BMS that sees pulses below 400 ms
    in.ChemValid = true;
    in.ChemLUT = lut;
    in.LUTMin = 10;
    in.LUTMax = 200;
    in.ImaxLim = 150;  // lowers the scale maximum
    in.LUTDur = 0;     // not positive: the template's cycle
    in.ChemCycleMs = 1000;
    TDistPdfMetrics m = ComputeReportMetrics(in);
    // lutAvg 0.4375; wAvg 10 + 0.4375 x 140 = 71.25 A; Q 285 As per cycle; 324000 As needed.
    EXPECT_EQ(m.CycleAnalysis,
              "--- WQC Cycle Analysis ---\r\n"
              "LUT avg ratio:   0.4375  (sum(4 pts)/N)\r\n"
              "Per-PS avg:      71.2 A  (Scale: 10..150 A)\r\n"
              "Total avg:       285.0 A  =  114.0 kW\r\n"
              "Cycle period:    1000 ms\r\n"
              "Q per cycle:     285.000 As\r\n"
              "Cycles to full:  1137\r\n"
              "-> Charge time:  18.9 min  (1137 x 1000 ms)");
    EXPECT_FALSE(m.BmsWarningText.empty());
    EXPECT_EQ(m.BmsWarningText, in.Pack.BmsWarning(1000, 1.6));

    // A finished run far from the cycle estimate adds the comparison line, once it reached its
    // target over this window; a run that stopped short is no charge time to compare.
    const std::vector<double> t(10, 300), i(10, 100);
    in.SessionCount = 10;
    in.SessionT = t;
    in.SessionI = i;
    in.SimT = 300;
    in.SimSOC = 0.3;
    in.Run = TRunScope{true, in.Pack, 20, 80, false};
    EXPECT_EQ(ComputeReportMetrics(in).CycleAnalysis.find("Actual sim"), std::string::npos);
    in.SimSOC = 0.8;
    in.Run.ReachedTarget = true;
    m = ComputeReportMetrics(in);
    EXPECT_NE(m.CycleAnalysis.find("\r\n   Actual sim: 5.0 min  /  Cycle est: 18.9 min"), std::string::npos);

    // Regional numbers.
    {
        ScopedDecimalSeparator comma(',');
        EXPECT_NE(ComputeReportMetrics(in).CycleAnalysis.find("LUT avg ratio:   0,4375"), std::string::npos);
    }

    // Only in mode 2, only with a valid table of at least two points.
    for (int variant = 0; variant < 3; ++variant) {
        TReportInputs other = in;
        if (variant == 0) other.WQCMode = 0;
        if (variant == 1) other.ChemValid = false;
        if (variant == 2) other.ChemLUT = std::span<const double>(lut).first(1);
        const TDistPdfMetrics o = ComputeReportMetrics(other);
        EXPECT_EQ(o.CycleAnalysis, "") << variant;
        EXPECT_EQ(o.BmsWarningText, "") << variant;
    }
}

TEST(ReportMetrics, ARunScoresOnlyWhenItReachedItsTargetOverThisWindow) {
    // 30 samples of a 5-minute run at 13 A that took the 60 kWh pack from 20 to 20.6 %.
    const std::vector<double> t = [] {
        std::vector<double> v;
        for (int k = 1; k <= 30; ++k) v.push_back(10.0 * k);
        return v;
    }();
    const std::vector<double> i(30, 13);
    TReportInputs in = Example(0, 1.6);
    in.MegaCRate = 1.6;
    in.SessionCount = 30;
    in.SessionT = t;
    in.SessionI = i;
    in.SimT = 300;
    in.SimSOC = 0.206;
    in.Run = TRunScope{true, in.Pack, 20, 80, false};
    const TDistPdfMetrics est = ComputeReportMetrics(Example(0, 1.6));  // the same window, no run
    const TDistPdfMetrics m = ComputeReportMetrics(in);
    EXPECT_TRUE(m.HasRealSim);
    EXPECT_FALSE(m.RunScored);
    // The measured figures stand; every comparison is the estimate's.
    EXPECT_DOUBLE_EQ(m.RealAvgI, 13);
    EXPECT_NEAR(m.RealEnergyKWh, 0.006 * 60, 1e-9);
    for (auto [got, want] : {std::pair{m.tWQC_min, est.tWQC_min}, {m.psiMC, est.psiMC}, {m.TimeSavedMin, est.TimeSavedMin},
                             {m.SEIReduction, est.SEIReduction}, {m.CycleGain, est.CycleGain},
                             {m.HeatWQC_kJ, est.HeatWQC_kJ}, {m.BessKWh, est.BessKWh}})
        EXPECT_DOUBLE_EQ(got, want);
    EXPECT_LT(m.CycleGain, 1000);  // not the +9998 % a 13 A run over 5 minutes would claim

    // The same run had it reached its target: its own time, and time lost when it is slower.
    in.SimSOC = 0.8;
    in.Run.ReachedTarget = true;
    const TDistPdfMetrics won = ComputeReportMetrics(in);
    EXPECT_TRUE(won.RunScored);
    EXPECT_DOUBLE_EQ(won.tWQC_min, 5);
    const std::vector<double> slowT(30, 1800);
    in.SessionT = slowT;
    in.SimT = 1800;
    const TDistPdfMetrics slow = ComputeReportMetrics(in);
    EXPECT_DOUBLE_EQ(slow.TimeSavedMin, 0);
    EXPECT_NEAR(slow.TimeLostMin, 30 - 14.4, 1e-12);
    EXPECT_NEAR(slow.AnnualLostHrs, (30 - 14.4) * 730 / 60, 1e-9);
    // A run of another window or another pack does not score either.
    in.Run.InitSOCPct = 10;
    EXPECT_FALSE(ComputeReportMetrics(in).RunScored);
    in.Run.InitSOCPct = 20;
    in.Run.Pack.UsableKWh = 77;
    EXPECT_FALSE(ComputeReportMetrics(in).RunScored);
}
