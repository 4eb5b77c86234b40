// The hand-worked examples of the charge-time and pattern calculators, figure by figure, in
// one table: the 77 kWh / 150 kW / 400 V NMC pack charged 20 -> 80 % (and -> 90 %), the
// BMS-limited pattern for it, and the small cases beside them. Any change to the
// calculators' verdicts must leave every row as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/Locale.h"
#include "common/NumFormat.h"
#include "packs/ChargeCalcTestUtil.h"
#include "packs/uChargeCalc.h"
#include "packs/uPatternCalc.h"
#include "support/PackWindowFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Matches whole lines exactly, so the spacing and rounding in each expected string must equal the
// calculator's output character for character.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One numeric check: got must lie within tol of want, so a tol of 0 demands the exact value, as
// for psi_MC 1.2 or the 375 A CC current.
struct Figure {
    const char* what;
    double got, want, tol;
};
struct Text {
    const char* what;
    bool got;  // the line is there (or, for a Has/!Has pair, absent as wanted)
};

// Reference input: the 77 kWh pack marked as loaded and charged to targetPct under mode. The cases
// below vary only the target, the mode or the pack's EstMaxKW.
TChargeCalcInput Example(double targetPct = 80, int mode = 0) {
    TChargeCalcInput in;
    in.Pack = Pack77();
    in.PackLoaded = true;
    in.TargetSOCPct = targetPct;
    in.Mode = mode;
    return in;
}

}  // namespace

TEST(WorkedExamples, ChargeTimeAndPatternCalculatorFigures) {
    // Fixes '.' as the decimal separator for the whole test, so texts such as "psi_MC = 1.20" and
    // "0.140 kWh" compare the same under any locale.
    ScopedDecimalSeparator point('.');
    const TChargeCalcInput in80 = Example();
    const TChargeCalcResult r80 = CalcChargeTime(in80);
    const TChargeCalcText t80 = ChargeCalcText(in80, r80);
    // To 90 %, the extra 7.7 kWh (0.1 x 77) go at 0.45 x 150 = 67.5 kW and take 6.84 min. The 53.9
    // kWh over 25.33 min average about 127.7 kW, which shows as 25 min and 128 kW.
    const TChargeCalcInput in90 = Example(90);
    const TChargeCalcResult r90 = CalcChargeTime(in90);
    const TChargeCalcText t90 = ChargeCalcText(in90, r90);
    const TChargeCalcInput inGrid = Example(80, 1);
    const TChargeCalcText tGrid = ChargeCalcText(inGrid, CalcChargeTime(inGrid));
    TChargeCalcInput in80kW = Example();
    // An 80 kW peak is below the WQC grid peak of 100 kW. Here (80 - 100) / 80 would be -25 %, and
    // the verdict must show it as 0.
    in80kW.Pack.EstMaxKW = 80;
    const TChargeCalcResult r80kW = CalcChargeTime(in80kW);
    const TChargeCalcText t80kW = ChargeCalcText(in80kW, r80kW);

    TPatternCalcInput pin;
    pin.Pack = Pack77();
    pin.LutDurMs = 200;
    pin.MegaCRate = 1.6;
    // The same input runs at two durations. At 200 ms, below the 750 ms safe duration in the
    // status text, 1.6 C is cut to 1.2 C. At 1000 ms it keeps 1.6 C.
    const TPatternCalcResult p200 = CalcPattern(pin);
    pin.LutDurMs = 1000;
    const TPatternCalcResult p1000 = CalcPattern(pin);
    // Lower-case "lfp" still finds the LFP row, and "NCMA" falls on the NCA sinusoid at 5 Hz.
    // "NMC-NCMA" gets a sinusoid at 8 Hz instead.
    const TChemPattern lfp = ChemPatternFor("lfp", 200, 100, 90, 200);
    const TChemPattern ncma = ChemPatternFor("NCMA", 200, 100, 90, 200);
    const TChemPattern nmcNcma = ChemPatternFor("NMC-NCMA", 200, 100, 90, 200);

    // Worked chain for 20 -> 80 %: 0.6 x 77 = 46.2 kWh, and at 150 kW that takes 46.2 / 150 x 60 =
    // 18.48 min. Dividing by psi_MC 1.2 gives 15.4 min, saving 3.08 min, and 730 sessions a year
    // give 37.5 h. 375 A is 150 kW / 400 V. Heat is I^2 x 0.005 ohm x seconds: 375 A for 1108.8 s
    // is about 780 kJ, and 243.75 A for 924 s is about 274 kJ. The grid share is 100 kW for 15.4
    // min = 25.667 kWh, the BESS supplies the rest of the 46.2 kWh, and the peak saving is (150 -
    // 100) / 150.
    const Figure figures[] = {
        // Charge-time calculator: 20 -> 80 %, mode 0, no run.
        {"kWh needed", r80.kWhNeeded, 46.2, 1e-12},
        {"no CV energy", r80.cvKWh, 0, 0},
        {"CC/CV total, min", r80.tStd_min, 18.48, 1e-12},
        {"CC/CV average kW", r80.avgCC_CV_kW, 150, 1e-12},
        {"psi_MC", r80.psi_MC, 1.2, 0},
        {"WQC time, min", r80.tMC_min, 15.4, 1e-12},
        {"session length, min", r80.sessionMinutes, 15.4, 1e-12},
        {"time saved, min", r80.timeSavedMin, 3.08, 1e-12},
        {"annual saving, h", r80.timeSavedYearHr, 3.08 * 730 / 60, 1e-9},
        // The business case of that example.
        {"CC current, A", r80.iAvgCC, 375, 0},
        {"WQC current, A", r80.iAvgWQC.ToDouble(), 243.75, 0},
        {"CC heat, kJ", r80.heatCC_kJ, 375.0 * 375 * 0.005 * 18.48 * 60 / 1000, 1e-9},
        {"WQC heat, kJ", r80.heatWQC_kJ, 243.75 * 243.75 * 0.005 * 15.4 * 60 / 1000, 1e-4},  // I2 R0 held to four decimals,
        {"grid energy, kWh", r80.gridShareKWh, 25.667, 1e-3},
        {"BESS energy, kWh", r80.bessKWhReal, 20.533, 1e-3},
        {"grid peak reduction, %", r80.gridPeakSavingPct, 100.0 / 3, 1e-9},
        // -> 90 %: the CV phase at 0.45 of the peak.
        {"CV power, kW", r90.cvKW, 67.5, 0},
        {"CV time, min", r90.tCV_min, 7.7 / 67.5 * 60, 1e-9},
        {"CC/CV average to 90 %, kW", r90.avgCC_CV_kW, 53.9 / (18.48 + 7.7 / 67.5 * 60) * 60, 1e-9},
        // A pack of 80 kW peak: no negative reduction.
        {"80 kW pack peak reduction, %", r80kW.gridPeakSavingPct, 0, 0},
        // Pattern calculator: D 200 ms < safe 750 ms, so BMS-limited at 1.2 C.
        {"per-source current, A", p200.iPerPS, 93.75, 0},
        {"effective C-rate", p200.effC, 1.2, 0},
        {"peak current, A", p200.iPeak, 112.5, 1e-12},
        {"frequency, Hz", p200.Pattern.FreqHz, 5, 1e-12},
        {"I min, A", p200.Pattern.IMin, 11.25, 1e-12},
        {"I max, A", p200.Pattern.IMax, 112.5, 1e-12},
        {"rise, ms", p200.Pattern.RiseMs, 20, 1e-12},
        {"top, ms", p200.Pattern.TopMs, 126, 1e-12},
        {"fall, ms", p200.Pattern.FallMs, 20, 1e-12},
        {"base, ms", p200.Pattern.BaseMs, 34, 1e-12},
        // D 1000 ms: not limited, the mode's C-rate.
        {"effective C-rate at 1000 ms", p1000.effC, 1.6, 0},
        {"lfp frequency (LFP row)", lfp.FreqHz, 5, 1e-12},
        {"lfp I min (LFP row)", lfp.IMin, 12, 1e-12},
        {"NCMA I min (NCA row)", ncma.IMin, 64, 1e-12},
        {"NMC-NCMA frequency", nmcNcma.FreqHz, 8, 0},
    };
    // Each row reports its label, and a failed row does not stop the rest, so one run lists every
    // figure that moved.
    for (const Figure& f : figures) EXPECT_NEAR(f.got, f.want, f.tol) << f.what;

    // Rounded forms checked here: 15.4 min shows as 15, 3.08 as 3, 1 - 1/1.2 as 17% faster, 0.140
    // kWh x 300 g/kWh as 42 g, and 1 - 274/780 as 65% less heat.
    const Text texts[] = {
        {"CC line", Has(t80.Calc, "CC phase (->80%):  150 kW  ->  18 min")},
        {"no CV line", !Has(t80.Calc, "CV phase (80%->):  0 kW avg  ->  0 min") && t80.Calc[8].rfind("Total:", 0) == 0},
        {"total line", Has(t80.Calc, "Total:  18 min  (avg 150 kW)")},
        {"psi line", Has(t80.Calc, "psi_MC = 1.20  ->  17% faster (estimate)")},
        {"WQC time line", Has(t80.Calc, "WQC time: 15 min  (estimate | vs 18 min CC/CV)")},
        {"session length shown", FormatFloat("0", r80.sessionMinutes) == "15"},
        {"time saved line", Has(t80.Calc, "Time saved: 3 min per session")},
        {"annual saving line", Has(t80.Gain, "  Annual saving: 37.5 hours/year  (2 sessions/day)")},
        {"heat line", Has(t80.Gain, "  Ohmic heat:     274 kJ (WQC) vs 780 kJ (CC/CV)  ->  65% less")},
        {"efficiency line", Has(t80.Gain, "  Charge eff.:    99.8% (WQC) vs 99.5% (CC/CV)")},
        {"energy saved line", Has(t80.Gain, "  Energy saved:   0.140 kWh per session (efficiency gain)")},
        {"CO2 line", Has(t80.Gain, "  CO2 saved:      42 g per session  (EU grid: 300g/kWh)")},
        {"grid energy line", Has(t80.Gain, "  Grid energy:    25.7 kWh from grid  (20.5 kWh from BESS)")},
        {"SEI line", Has(t80.Gain, "  SEI reduction:  ~65% less growth vs CC/CV  (I2t basis)")},
        {"cycle life line", Has(t80.Gain, "  Cycle life:     +184% more cycles expected")},
        {"grid peak line", Has(t80.Gain, "  Grid peak:      100 kW (WQC) vs 150 kW (direct)  ->  33% reduction")},
        {"CV line to 90 %", Has(t90.Calc, "CV phase (80%->):  68 kW avg  ->  7 min")},
        {"total line to 90 %", Has(t90.Calc, "Total:  25 min  (avg 128 kW)")},
        {"mode 1 psi line", Has(tGrid.Calc, "psi_MC = 1.00  ->  0% faster (estimate)")},
        {"MinToStr 59.6", MinToStr(59.6) == "60 min"},
        {"MinToStr 60.4", MinToStr(60.4) == "1 h 00 min"},
        {"MinToStr 125", MinToStr(125) == "2 h 05 min"},
        {"stress line", Has(t80.Calc, "S = 2.75  (limit 3.5)  OK SAFE")},
        {"80 kW grid peak line", Has(t80kW.Gain, "  Grid peak:      100 kW (WQC) vs 80 kW (direct)  ->  0% reduction")},
        {"BMS-limited at 200 ms", p200.bmsLimited},
        {"not limited at 1000 ms", !p1000.bmsLimited},
        {"NMC gets the trapezoid", p200.Pattern.PatType == "Trapezoid"},
        {"lfp gets the LFP superpulse", lfp.PatType == "Superpulse"},
        {"NCMA gets the NCA sinusoid", ncma.PatType == "Sinusoidal" && ncma.FreqHz == 5},
        {"NMC-NCMA gets the sinusoid", nmcNcma.PatType == "Sinusoidal"},
        {"status ends with the duration warning",
         p200.Status.find("! BMS WARNING: Duration 200ms < safe 750ms (tau=250ms)\r\nC-rate 1.6 -> 1.2C limited. "
                          "Safe: Duration >= 750ms") != std::string::npos},
        {"mode 2 phases", ModePhaseOffsets(2) == std::array<double, 4>{0, 0, 0, 0}},
        {"mode 1 phases", ModePhaseOffsets(1) == std::array<double, 4>{0, 25, 50, 75}},
    };
    // The MinToStr rows show that the switch to hours is decided on the unrounded value: 59.6
    // prints as "60 min", but 60.4 prints as "1 h 00 min".
    for (const Text& t : texts) EXPECT_TRUE(t.got) << t.what;
}

// The two figures that live in the window: the session length the calculator writes and the
// step total of a template table.
TEST_F(PackWindow, WorkedExamplesInTheWindow) {
    // Sets the window's pack state directly, then presses the charge button in WQC mode 0. The
    // 15.4 min session length lands in EdTotalMs as "15".
    f->FActivePack = Pack77();
    f->FPackLoaded = true;
    f->FrefAvgA = 0;
    f->cbWQCMode->SetItemIndex(0);
    f->btnCalcCharge->Click();
    EXPECT_EQ(f->EdTotalMs->Text(), "15");

    // Marks the chemistry LUT valid and sets it and the LUT range edits, since CalcIStepTotal
    // reads all of them from the window.
    f->FChemValid = true;
    f->FChemLUT = {0, 0.5, 1};
    f->EdLUTMin->SetText("2");
    f->EdLUTMax->SetText("5");
    f->ImaxLim = 10;
    EXPECT_DOUBLE_EQ(f->CalcIStepTotal(3), 10.5);  // (2 + 0.5 x 3) x 3
}
