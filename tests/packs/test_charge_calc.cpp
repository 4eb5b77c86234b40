// The charge-time and business-case calculation on its own: inputs in, figures and memo lines out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/Locale.h"
#include "packs/ChargeCalcTestUtil.h"
#include "packs/uChargeCalc.h"

namespace {

using Lines = std::vector<std::string>;

class ChargeCalc : public ::testing::Test {
protected:
    ChargeCalc() {
        in.Pack = Pack77();
        in.PackLoaded = true;
        in.LutDurMs = 200;
        in.LutMinA = 2;
        in.LutMaxA = 5;
    }
    TChargeCalcResult Calc() { return CalcChargeTime(in); }
    TChargeCalcText Text() { return ChargeCalcText(in, CalcChargeTime(in)); }
    // A template table with its scale and cycle, as the chemistry import leaves them.
    void UseTable(std::vector<double> lut, double durMs, double lo, double hi) {
        table = std::move(lut);
        in.ChemValid = true;
        in.ChemLUT = table;
        in.ChemCycleMs = durMs;
        in.LutDurMs = durMs;
        in.LutMinA = lo;
        in.LutMaxA = hi;
    }
    // A recorded run of n samples over simT seconds with a constant total current, over the
    // calculator's 20 -> 80 % window with its pack; it reached its target when it got there.
    void UseRun(int n, double simT, double soc, double current = 250) {
        in.Run = TRunScope{true, in.Pack, 20, 80, soc >= 0.8};
        runT.assign(size_t(n), 0.0);
        runI.assign(size_t(n), current);
        for (int i = 0; i < n; ++i) runT[size_t(i)] = simT * (i + 1) / n;
        in.SessionCount = n;
        in.SessionT = runT;
        in.SessionI = runI;
        in.SimT = simT;
        in.SimSOC = soc;
    }

    ScopedDecimalSeparator point{'.'};
    TChargeCalcInput in;
    std::vector<double> table, runT, runI;
};

}  // namespace

TEST_F(ChargeCalc, WorkedExampleTo80PercentInModeZero) {
    const TChargeCalcResult r = Calc();
    ASSERT_EQ(r.Status, TChargeCalcStatus::Ok);
    EXPECT_DOUBLE_EQ(r.kWhNeeded, 46.2);
    EXPECT_DOUBLE_EQ(r.cvKWh, 0);
    EXPECT_DOUBLE_EQ(r.psi_MC, 1.2);
    EXPECT_DOUBLE_EQ(r.sessionMinutes, r.tMC_min);
    EXPECT_NEAR(r.tMC_min, 15.4, 1e-12);

    const Lines expected = {
        "=== Test EV ===",
        "LR  |  77 kWh  [NMC]",
        "Max rate: 150 kW",
        "",
        "SOC: 20% -> 80%  (46.2 kWh needed)",
        "",
        "--- Conventional CC/CV ---",
        "CC phase (->80%):  150 kW  ->  18 min",
        "Total:  18 min  (avg 150 kW)",
        "",
        "--- Ondrix Mega Charge (DPS) ---",
        "Mode: WQC Pulsed (Mega Charge) -- battery sees sine wave",
        "psi_MC = 1.20  ->  17% faster (estimate)",
        "WQC time: 15 min  (estimate | vs 18 min CC/CV)",
        "-> Run simulation for actual WQC time",
        "Time saved: 3 min per session",
        "",
        "--- Stress Analysis (Paper S2) ---",
        "S = 2.75  (limit 3.5)  OK SAFE",
        "",
    };
    EXPECT_EQ(Text().Calc, expected);
}

TEST_F(ChargeCalc, WorkedExampleTo90PercentAddsTheCvPhase) {
    in.TargetSOCPct = 90;
    const Lines calc = Text().Calc;
    ASSERT_GE(calc.size(), 10u);
    EXPECT_EQ(calc[7], "CC phase (->80%):  150 kW  ->  18 min");
    // 0.45 x 150 = 67.5 kW, shown to whole kW with ties to even.
    EXPECT_EQ(calc[8], "CV phase (80%->):  68 kW avg  ->  7 min");
    EXPECT_EQ(calc[9], "Total:  25 min  (avg 128 kW)");
    EXPECT_DOUBLE_EQ(Calc().cvKW, 67.5);
}

TEST_F(ChargeCalc, WorkedBusinessCaseWithoutRunOrTable) {
    const TChargeCalcResult r = Calc();
    EXPECT_DOUBLE_EQ(r.iAvgCC, 375);
    EXPECT_EQ(r.iAvgWQC.Raw(), 2437500);  // 243.75 A
    EXPECT_NEAR(r.timeSavedYearHr, 37.473, 1e-3);

    const Lines expected = {
        "=== WQC vs CC/CV -- Business Case (estimated) ===",
        "",
        "! SPEED",
        "  Charge time:   18 min -> 15 min  (17% faster)",
        "  Time saved:    3 min per session",
        "  Annual saving: 37.5 hours/year  (2 sessions/day)",
        "",
        "[BAT] BATTERY HEALTH",
        "  SEI reduction:  ~65% less growth vs CC/CV  (I2t basis)",
        "  Cycle life:     +184% more cycles expected",
        "  Ohmic heat:     274 kJ (WQC) vs 780 kJ (CC/CV)  ->  65% less",
        "  Stress factor:  S=2.75  (CC/CV: S=1.00)  -> safer pulse profile",
        "",
        "[PWR] GRID & INFRASTRUCTURE",
        "  Grid peak:      100 kW (WQC) vs 150 kW (direct)  ->  33% reduction",
        "  BESS buffer:    20.5 kWh needed",
        "  Grid energy:    25.7 kWh from grid  (20.5 kWh from BESS)",
        "",
        "[ECO] EFFICIENCY & CO2",
        "  Charge eff.:    99.8% (WQC) vs 99.5% (CC/CV)",
        "  Ohmic heat:     274 kJ (WQC) vs 780 kJ (CC/CV)  ->  65% less",
        "  Energy saved:   0.140 kWh per session (efficiency gain)",
        "  CO2 saved:      42 g per session  (EU grid: 300g/kWh)",
        "",
        "--- WQC Grid / BESS Budget ---",
        "Grid:  100 kW fixed  (33% saved vs 150 kW direct)",
        "BESS:  20.5 kWh needed  (grid supplies 25.7 kWh)",
        ">> Estimated: 15 min WQC | 18 min CC/CV baseline",
    };
    EXPECT_EQ(Text().Gain, expected);
}

TEST_F(ChargeCalc, SpeedRatioByModeAndPackSize) {
    struct Case {
        int mode;
        double kwh;
        const char* psiLine;
        const char* modeLine;  // nullptr: no mode line
    } cases[] = {
        {0, 50, "psi_MC = 1.30  ->  23% faster (estimate)", "Mode: WQC Pulsed (Mega Charge) -- battery sees sine wave"},
        {0, 100, "psi_MC = 1.20  ->  17% faster (estimate)", "Mode: WQC Pulsed (Mega Charge) -- battery sees sine wave"},
        {0, 100.5, "psi_MC = 1.50  ->  33% faster (estimate)", "Mode: WQC Pulsed (Mega Charge) -- battery sees sine wave"},
        {1, 77, "psi_MC = 1.00  ->  0% faster (estimate)", "Mode: Grid Decoupling -- Total=DC flat, grid 100kW sabit"},
        {-1, 77, "psi_MC = 1.20  ->  17% faster (estimate)", nullptr},
        {5, 77, "psi_MC = 1.20  ->  17% faster (estimate)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psiLine);
        in.Mode = c.mode;
        in.Pack.UsableKWh = c.kwh;
        const Lines calc = Text().Calc;
        EXPECT_EQ(calc[11], c.modeLine ? c.modeLine : c.psiLine);
        EXPECT_EQ(calc[c.modeLine ? 12 : 11], c.psiLine);
    }
}

TEST_F(ChargeCalc, AggressiveModeUsesTheCycleModelAndShowsTheCycleAnalysis) {
    // Table mean 0.625 between 10 and 90 A: 60 A per source, 240 As per 1 s cycle for
    // 415800 As -> 1732.5 cycles = 28.875 min against 18.48 min CC/CV.
    in.Mode = 2;
    in.ChemILimitMaxA = 100;
    UseTable({0, 0.5, 1, 1}, 1000, 10, 90);
    const TChargeCalcResult r = Calc();
    EXPECT_NEAR(r.psi_MC, 0.64, 1e-12);
    EXPECT_NEAR(r.tMC_min, 28.875, 1e-9);

    const Lines calc = Text().Calc;
    const Lines tail(calc.begin() + 12, calc.end());
    const Lines expected = {
        "psi_MC = 0.64  ->  56% slower (estimate)",
        "WQC time: 29 min  (estimate | vs 18 min CC/CV)",
        "-> Run simulation for actual WQC time",
        "--- WQC Cycle Analysis ---",
        "LUT avg ratio:   0.6250  (sum(4 pts)/N)",
        "Per-PS avg:      60.0 A  (Scale: 10..90 A)",
        "Total avg:       240.0 A  =  96.0 kW",
        "Cycle period:    1000 ms",
        "Q per cycle:     240.000 As  =  0.06667 Ah",
        "Q needed:        415800 As  =  115.50 Ah",
        "Cycles to full:  1732  (Q_needed / Q_per_cycle)",  // 1732.5, ties to even
        "-> Charge time:   29 min  (1732 x 1000 ms)",
        "",
        "! To match CC/CV (18 min):",
        "   Scale Max >= 144 A  (currently 90 A)",  // 10 + (93.75 - 10) / 0.625
        "   = 94 A per-PS avg  x  4 PS  =  150 kW",
        "   ! Exceeds wqsim limit (100A) -- BMS may object",
        "",
        "Time lost: 10 min per session",  // 28.875 against 18.48 min: lost, not "0 min saved"
        "",
        "--- Stress Analysis (Paper S2) ---",
        "S = 2.75  (limit 3.5)  OK SAFE",
        "",
    };
    EXPECT_EQ(tail, expected);

    // A template without a current limit has nothing to exceed.
    in.ChemILimitMaxA = 0;
    const Lines noLimit = Text().Calc;
    EXPECT_EQ(std::count(noLimit.begin(), noLimit.end(), "   ! Exceeds wqsim limit (0A) -- BMS may object"), 0);
    EXPECT_EQ(noLimit.size(), calc.size() - 1);

    // A larger scale charges faster than CC/CV; the run's limit caps the analysed scale only.
    in.LutMaxA = 200;
    const Lines fast = Text().Calc;
    EXPECT_NE(std::find(fast.begin(), fast.end(), "OK WQC matches or beats CC/CV (18 min)"), fast.end());
    in.ImaxLim = 50;
    const TChargeCalcResult capped = Calc();
    EXPECT_DOUBLE_EQ(capped.Cycle.ScMax, 50);
    EXPECT_NEAR(capped.psi_MC, 18.48 / (415800.0 / (4 * (10 + 0.625 * 190)) / 60), 1e-9);
}

TEST_F(ChargeCalc, AggressiveModeWithoutTableUsesThePreviewMeanOrTheScale) {
    in.Mode = 2;
    in.LutDurMs = std::nullopt;  // not a number: the template's cycle, else 1 s
    in.LutMaxA = 100;
    // 0.358 x 100 A x 4 sources per second: 415800 / 143.2 s.
    EXPECT_NEAR(Calc().tMC_min, 415800 / 143.2 / 60, 1e-9);
    in.RefAvgA = 50;
    EXPECT_NEAR(Calc().tMC_min, 415800 / 200.0 / 60, 1e-9);
    in.ChemCycleMs = 500;
    EXPECT_NEAR(Calc().tMC_min, 415800 / 200.0 / 60, 1e-9);  // same charge per second
    // Nothing flows: the ratio stays 1.
    in.RefAvgA = 0;
    in.LutMaxA = 0;
    EXPECT_DOUBLE_EQ(Calc().psi_MC, 1);
    // No cycle analysis without a table.
    EXPECT_FALSE(Calc().Cycle.Shown);
}

TEST(MinToStr, WholeMinutesAndHours) {
    struct Case {
        double min;
        const char* text;
    } cases[] = {
        {59.6, "60 min"}, {60.4, "1 h 00 min"}, {125, "2 h 05 min"}, {0, "0 min"}, {0.5, "0 min"},
        {1.5, "2 min"},   {18.48, "18 min"},    {119.6, "2 h 00 min"},  // rounding up carries into the hour
        {std::numeric_limits<double>::quiet_NaN(), "0 min"},
    };
    for (const Case& c : cases) EXPECT_EQ(MinToStr(c.min), c.text) << c.min;
    EXPECT_EQ(MinToStr(1e300), "16666666666666 h 40 min");  // kept finite
}

TEST_F(ChargeCalc, RunChecksSwitchBetweenEstimateAndMeasuredFigures) {
    // The business case needs 10 samples and more than 10 s, whatever SOC was reached.
    struct Gain {
        int n;
        double t;
        bool post;
    } gains[] = {{9, 600, false}, {10, 600, true}, {10, 10, false}, {10, 10.5, true}};
    for (const Gain& g : gains) {
        UseRun(g.n, g.t, 0.3);
        EXPECT_EQ(Text().Gain[0], g.post ? "=== WQC vs CC/CV -- POST-SIM Results ==="
                                         : "=== WQC vs CC/CV -- Business Case (estimated) ===")
            << g.n << " samples, " << g.t << " s";
    }
    // The WQC section needs 50 samples, more than 30 s and a run that reached its target over
    // this window: 95 % of the target is not the target.
    struct Calc {
        int n;
        double t, soc;
        bool actual;
    } calcs[] = {{49, 600, 0.8, false}, {50, 600, 0.8, true}, {50, 30, 0.8, false},
                 {50, 30.5, 0.8, true}, {50, 600, 0.7599, false}, {50, 600, 0.7601, false}};
    for (const Calc& c : calcs) {
        UseRun(c.n, c.t, c.soc);
        const Lines calc = Text().Calc;
        EXPECT_EQ(calc[13].find("(actual sim |") != std::string::npos, c.actual) << calc[13];
    }
}

TEST_F(ChargeCalc, MeasuredRunFigures) {
    // 60 samples over 20 min at 250 A: a run slower than CC/CV that reached the target.
    UseRun(60, 1200, 0.8);
    in.RefAvgA = 70;
    const TChargeCalcResult r = Calc();
    EXPECT_TRUE(r.hasActualSim);
    EXPECT_FALSE(r.hasRealSim);  // fewer than 100 samples: the session length stays the estimate
    EXPECT_NEAR(r.sessionMinutes, 15.4, 1e-9);
    const TChargeCalcText t = Text();
    const Lines wqc(t.Calc.begin() + 12, t.Calc.begin() + 17);
    EXPECT_EQ(wqc, (Lines{"psi_MC = 0.92  ->  8% slower",
                          "WQC time: 20 min  (actual sim | vs 18 min CC/CV)",
                          "  -> WQC avg power: 112 kW < CC/CV 150 kW",  // 70 A x 4 x 400 V
                          "  -> Increase I Step to match CC/CV speed. Equivalent: 375 A total",
                          "Time lost: 2 min per session"}));  // 20 against 18.48 min

    const Lines expected = {
        "=== WQC vs CC/CV -- POST-SIM Results ===",
        "",
        "! SPEED",
        "  CC/CV baseline:  18 min",
        "  Actual WQC time: 20 min  (8% slower)",
        "  Time lost:       2 min per session",
        "  Annual loss:   18.5 hours/year  (2 sessions/day)",
        "",
        "[BAT] BATTERY HEALTH",
        "  SEI reduction:  ~52% less growth vs CC/CV  (I2t basis)",
        "  Cycle life:     +108% more cycles expected",
        "  Total I_avg:    250.0 A  |  I_peak: 250.0 A  (4 PS)",
        "  Per-PS avg:     62.5 A  |  Per-PS peak: 62.5 A",
        "  Stress factor:  S=2.75  (CC/CV: S=1.00)  -> safer pulse profile",
        "",
        "[PWR] GRID & INFRASTRUCTURE",
        "  Grid peak:      100 kW (WQC) vs 150 kW (direct)  ->  33% reduction",
        "  BESS buffer:    12.9 kWh needed",
        "  Grid energy:    33.3 kWh from grid  (12.9 kWh from BESS)",
        "",
        "[ECO] EFFICIENCY & CO2",
        "  Charge eff.:    99.8% (WQC) vs 99.5% (CC/CV)",
        "  Ohmic heat:     375 kJ (WQC) vs 780 kJ (CC/CV)  ->  52% less",
        "  Energy delivered: 33.33 kWh (actual sim)",
        "  CO2 saved:      34 g per session  (EU grid: 300g/kWh)",
        "",
        "--- WQC Grid / BESS Budget ---",
        "Grid:  100 kW fixed  (33% saved vs 150 kW direct)",
        "BESS:  12.9 kWh needed  (grid supplies 33.3 kWh)",
        ">> Actual sim: 20.0 min | CC/CV baseline: 18 min",
    };
    EXPECT_EQ(t.Gain, expected);

    // 100 samples over more than a minute at the target: the run's length becomes the session length.
    UseRun(100, 1200, 0.8);
    EXPECT_TRUE(Calc().hasRealSim);
    EXPECT_DOUBLE_EQ(Calc().sessionMinutes, 20);
    // The CC/CV page shown: the session length is the CC/CV time.
    in.CcCvPageShown = true;
    EXPECT_DOUBLE_EQ(Calc().sessionMinutes, Calc().tStd_min);
}

TEST_F(ChargeCalc, ARunThatReachedItsTargetIsTimedByItsLastSample) {
    // Reaching the target sets the run's clock to the planned 25 min; the trace ends at 11.25 min.
    UseRun(120, 675, 0.8);
    in.SimT = 1500;
    const TChargeCalcResult r = Calc();
    EXPECT_TRUE(r.hasRealSim);
    EXPECT_DOUBLE_EQ(r.tMC_min, 11.25);
    EXPECT_DOUBLE_EQ(r.sessionMinutes, 11.25);
    EXPECT_DOUBLE_EQ(r.realSimMin, 11.25);
    EXPECT_EQ(Text().Calc[13], "WQC time: 11 min  (actual sim | vs 18 min CC/CV)");
}

TEST_F(ChargeCalc, NegativeRunsFallBackToTheSOCGained) {
    UseRun(12, 600, 0.5, -40);
    const TChargeCalcResult r = Calc();
    EXPECT_EQ(r.realPeakI.Raw(), 0);
    // Energy from the SOC gained: (0.5 - 0.2) x 77 kWh.
    EXPECT_DOUBLE_EQ(r.realEnergyKWh.ToDouble(), 23.1);
    // The last recorded sample gives the session length.
    runT.back() = 540;
    EXPECT_DOUBLE_EQ(Calc().realSimSec, 540);
}

TEST_F(ChargeCalc, GridPeakReductionIsNeverNegative) {
    in.Pack.EstMaxKW = 80;
    const TChargeCalcResult r = Calc();
    EXPECT_DOUBLE_EQ(r.gridPeakSavingPct, 0);
    EXPECT_EQ(Text().Gain[14], "  Grid peak:      100 kW (WQC) vs 80 kW (direct)  ->  0% reduction");
}

TEST_F(ChargeCalc, TableRaisesTheSeiThroughItsPulsePeaks) {
    // Two of four values above 0.5 at 90 A: I2 8100 for half of the 1732.5 s WQC time.
    in.Mode = 2;
    UseTable({0, 0.5, 1, 1}, 1000, 10, 90);
    const TChargeCalcResult r = Calc();
    EXPECT_EQ(r.sei_WQC.ToDouble(), 8100 * 0.5 * 1732.5);
    // 1 - 7016625 / 155925000 = 0.955 -> 95.5 % held to four decimals.
    EXPECT_EQ(r.seiReductionPct.Raw(), 955000);
    EXPECT_EQ(Text().Gain[8], "  SEI reduction:  ~96% less growth vs CC/CV  (I2t basis)");
}

TEST_F(ChargeCalc, BmsWarningEndsTheBusinessCaseForATemplate) {
    UseTable({0.2, 0.9}, 200, 2, 5);
    in.MegaCRate = 1;
    const Lines gain = Text().Gain;
    const Lines tail(gain.end() - 5, gain.end());
    EXPECT_EQ(tail, (Lines{"",
                           "! BMS WARNING - Test (conservative default)",
                           "BMS tau ~250 ms  /  Max AC C-rate: 1.2C",
                           "! Duration 200ms < safe 750ms (3x tau) - increase period!",
                           "-> Safe operation: Duration >= 750ms, C-rate <= 1.2C"}));
    in.LutDurMs = 1000;
    EXPECT_EQ(Text().Gain.back(), ">> Estimated: 15 min WQC | 18 min CC/CV baseline");
}

TEST_F(ChargeCalc, FailuresAndFallbacks) {
    in.PackLoaded = false;
    EXPECT_EQ(Text().Calc, (Lines{"! Apply a pack first.", "Select: Make -> Model -> Variant -> Apply Pack"}));
    EXPECT_TRUE(Text().Gain.empty());

    in.PackLoaded = true;
    in.Pack.UsableKWh = 0;
    EXPECT_EQ(Text().Calc, (Lines{"! Pack kWh unknown.", "PackID: test_ev_lr", "Make: Test", "Model: EV", "Trim: LR",
                                  "UsableKWh stored: 0", "FPackLoaded: True"}));

    in.Pack.UsableKWh = 77;
    for (auto [init, target] : {std::pair{80.0, 80.0}, {90.0, 50.0}, {150.0, 99.0}, {50.0, -5.0}}) {
        in.InitSOCPct = init;
        in.TargetSOCPct = target;
        EXPECT_EQ(Text().Calc, Lines{"! Target SOC must be > Init SOC."}) << init << " -> " << target;
    }
    // Limited to 0..99 and 1..100 before the comparison.
    in.InitSOCPct = 150;
    in.TargetSOCPct = 250;
    EXPECT_EQ(Text().Calc[4], "SOC: 99% -> 100%  (0.8 kWh needed)");

    // No peak power: 4 sources of the template's current (82 A without one) at the pack voltage (400 V without one).
    in.InitSOCPct = 20;
    in.TargetSOCPct = 80;
    in.Pack.EstMaxKW = 0;
    in.Pack.NominalV = 0;
    EXPECT_EQ(Text().Calc[2], "Max rate: 131 kW");
    in.ChemImax = 100;
    in.Pack.NominalV = 800;
    EXPECT_EQ(Text().Calc[2], "Max rate: 320 kW");
}

TEST_F(ChargeCalc, BadInputNeverPrintsNonNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan, inf, -inf, -5, 0, 1e-300, 1e300, -1e300, 3};
    std::vector<double> lut = {0, 0.7, nan, 2, -1, 1};
    int checked = 0;
    for (int mode : {0, 1, 2, -1}) {
        for (double v : values) {
            for (int run = 0; run < 2; ++run) {
                TChargeCalcInput b;
                b.Pack = Pack77();
                b.PackLoaded = true;
                b.Mode = mode;
                b.ChemValid = true;
                b.ChemLUT = lut;
                b.Pack.NominalV = v;
                b.Pack.EstMaxKW = v;
                b.LutDurMs = v;
                b.LutMinA = -v;
                b.LutMaxA = v;
                b.ChemImax = v;
                b.ChemCycleMs = v;
                b.ChemILimitMaxA = v;
                b.RefAvgA = v;
                b.ImaxLim = v;
                b.MegaCRate = v;
                b.TargetSOCPct = v == 3 ? 90 : v;
                const std::vector<double> t(200, v), i(200, v);
                if (run) {
                    b.SessionCount = 200;
                    b.SessionT = t;
                    b.SessionI = i;
                    b.SimT = 1e300;
                    b.SimSOC = v;
                }
                const TChargeCalcText text = ChargeCalcText(b, CalcChargeTime(b));
                ExpectNoNonNumbers(text.Calc);
                ExpectNoNonNumbers(text.Gain);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 72);
}

TEST_F(ChargeCalc, RunClaimsNeedTheTargetReachedOverThisWindowWithThisPack) {
    // A 5-minute run that took the pack from 20 to 20.6 % cannot speak for 20 -> 80 %: its
    // measured lines stand, the comparison is the estimate and says so.
    UseRun(30, 300, 0.206, 13);
    const Lines shortRun = Text().Gain;
    const Lines speed(shortRun.begin() + 3, shortRun.begin() + 7);
    EXPECT_EQ(speed, (Lines{"  Actual run:    5 min  (ended at 20.6% SOC, short of 80%)",
                            "  Charge time:   18 min -> 15 min  (17% faster) (estimate)",
                            "  Time saved:    3 min per session (estimate)",
                            "  Annual saving: 37.5 hours/year  (2 sessions/day) (estimate)"}));
    EXPECT_EQ(shortRun[9], "  SEI reduction:  ~65% less growth vs CC/CV  (I2t basis) (estimate)");
    EXPECT_EQ(shortRun[10], "  Cycle life:     +184% more cycles expected (estimate)");
    EXPECT_EQ(shortRun[11], "  Total I_avg:    13.0 A  |  I_peak: 13.0 A  (4 PS)");  // measured, unmarked
    EXPECT_EQ(Text().Calc[12], "psi_MC = 1.20  ->  17% faster (estimate)");

    struct Case {
        const char* what;
        TRunScope run;
        const char* speedLine;
    } cases[] = {
        {"reached, this window", {true, Pack77(), 20, 80, true}, "  Actual WQC time: 20 min  (8% slower)"},
        {"reached, another window", {true, Pack77(), 10, 80, true},
         "  Actual run:    20 min  (ran 10% -> 80% SOC, not this window)"},
        {"reached, another pack", {true, [] { auto p = Pack77(); p.UsableKWh = 60; return p; }(), 20, 80, true},
         "  Actual run:    20 min  (ran with another pack)"},
        {"stopped at the target's level", {true, Pack77(), 20, 80, false},
         "  Actual run:    20 min  (ended at 80% SOC, short of 80%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseRun(60, 1200, 0.8);
        in.Run = c.run;
        const Lines gain = Text().Gain;
        EXPECT_NE(std::find(gain.begin(), gain.end(), c.speedLine), gain.end());
        EXPECT_EQ(Calc().hasActualSim, c.run.ReachedTarget && c.run.InitSOCPct == 20 && c.run.Pack == in.Pack);
    }
}

TEST_F(ChargeCalc, VerdictWordsFollowTheirFigures) {
    // A long run at a high current that reached its target: more SEI growth than CC/CV, so
    // no "safer" beside it, and time lost rather than "0 min saved".
    UseRun(60, 2400, 0.8, 600);
    const Lines gain = Text().Gain;
    EXPECT_EQ(gain[4], "  Actual WQC time: 40 min  (116% slower)");
    EXPECT_EQ(gain[5], "  Time lost:       22 min per session");
    EXPECT_EQ(gain[6], "  Annual loss:   261.8 hours/year  (2 sessions/day)");
    EXPECT_NE(gain[9].find("more growth"), std::string::npos) << gain[9];
    EXPECT_EQ(gain[10].find("+"), std::string::npos) << gain[10];
    EXPECT_EQ(gain[13], "  Stress factor:  S=2.75  (CC/CV: S=1.00)");

    // The sign between the preview's power and the peak comes from the two figures.
    struct Case {
        double refAvgA;
        const char* line;
    } cases[] = {{70, "  -> WQC avg power: 112 kW < CC/CV 150 kW"},
                 {168.75, "  -> WQC avg power: 270 kW > CC/CV 150 kW"},
                 {93.6, "  -> WQC avg power: 150 kW = CC/CV 150 kW"}};
    for (const Case& c : cases) {
        in.RefAvgA = c.refAvgA;
        EXPECT_EQ(Text().Calc[14], c.line);
    }
}
