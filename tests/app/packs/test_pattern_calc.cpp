// "Calc Pattern": chemistry table, BMS limits, phase offsets and what the window shows.
#include <gtest/gtest.h>

#include <array>

#include "common/NumFormat.h"
#include "packs/ChargeCalcTestUtil.h"
#include "packs/uPatternCalc.h"
#include "support/PackWindowFixture.h"

namespace {

// Pairs a chemistry hint with the TChemPattern that ChemPatternFor must return for it.
struct RowCase {
    const char* hint;
    TChemPattern expected;
};

// A window fixture that sets up a pack directly and then drives the Calc Pattern button.
class PatternCalcWindow : public PackWindow {
protected:
    // Installs Pack77 as the active pack without going through Apply Pack and sets the charging
    // mode index; -1 leaves no mode selected.
    void UsePack77(int mode) {
        f->FActivePack = Pack77();
        f->FPackLoaded = true;
        f->cbWQCMode->SetItemIndex(mode);
    }
    // The four phase edits as text, in source order PS1 to PS4.
    std::array<std::string, 4> Phases() const {
        return {f->edPS1Phase->Text(), f->edPS2Phase->Text(), f->edPS3Phase->Text(), f->edPS4Phase->Text()};
    }
};

}  // namespace

// Calls ChemPatternFor directly, with no window; rows are given as PatType, FreqHz, IMin, IMax,
// RiseMs, TopMs, FallMs, BaseMs.
TEST(PatternCalc, ChemistryTableByHint) {
    // D 200 ms, peak 100 A, 90 A per source, 1C 200 A.
    const RowCase cases[] = {
        {"LFP", {"Superpulse", 5, 12, 100, 10, 136, 10, 44}},
        {"lfp-bl", {"Superpulse", 5, 12, 100, 10, 136, 10, 44}},
        {"NCA", {"Sinusoidal", 5, 64, 100, 0, 0, 0, 0}},
        {"ncma", {"Sinusoidal", 5, 64, 100, 0, 0, 0, 0}},
        {"Nmc", {"Trapezoid", 5, 10, 100, 20, 126, 20, 34}},
        {"NMC811", {"Trapezoid", 5, 10, 100, 20, 126, 20, 34}},
        {"NMC622", {"Trapezoid", 5, 10, 100, 20, 126, 20, 34}},
        {"LTO", {"Superpulse", 5, 8, 100, 8, 144, 8, 40}},
        {"lmo", {"Superpulse", 5, 8, 100, 8, 144, 8, 40}},
        {"NMC-NCMA", {"Sinusoidal", 8, 13.5, 82.8, 0, 0, 0, 0}},  // 0.15 x 90, min(900, 0.92 x 90)
        {"LMFP", {"Trapezoid", 5, 10, 100, 24, 120, 24, 32}},
        {" LFP", {"Trapezoid", 5, 10, 100, 24, 120, 24, 32}},  // compared exactly
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.hint);
        // Every hint gets the same inputs, so the rows differ only by the hint.
        const TChemPattern p = ChemPatternFor(c.hint, 200, 100, 90, 200);
        const TChemPattern& e = c.expected;
        EXPECT_EQ(p.PatType, e.PatType);
        // The numeric fields are compared with a tolerance because they are computed as doubles.
        for (auto [got, want] : {std::pair{p.FreqHz, e.FreqHz}, {p.IMin, e.IMin}, {p.IMax, e.IMax},
                                 {p.RiseMs, e.RiseMs}, {p.TopMs, e.TopMs}, {p.FallMs, e.FallMs}, {p.BaseMs, e.BaseMs}})
            EXPECT_NEAR(got, want, 1e-9);
        // The timings of a pulse row fill the period.
        if (e.RiseMs > 0) {
            // Sinusoidal rows carry zero timings and are skipped; for example, the LFP row gives
            // 10 + 136 + 10 + 44 = 200.
            EXPECT_NEAR(p.RiseMs + p.TopMs + p.FallMs + p.BaseMs, 200, 1e-9);
        }
    }
    // A small pack: the 1C current bounds the peak of the NMC-NCMA sinusoid.
    EXPECT_DOUBLE_EQ(ChemPatternFor("NMC-NCMA", 200, 100, 90, 10).IMax, 45);
}

// A 200 ms duration with Pack77 makes CalcPattern limit the requested 1.6 C.
TEST(PatternCalc, BmsLimitsAndTheirFallbacks) {
    TPatternCalcInput in;
    in.Pack = Pack77();
    in.LutDurMs = 200;
    in.MegaCRate = 1.6;
    TPatternCalcResult r = CalcPattern(in);
    EXPECT_TRUE(r.bmsLimited);
    EXPECT_DOUBLE_EQ(r.effC, 1.2);
    // The peak is the per-source current times the effective C-rate: 93.75 x 1.2 = 112.5.
    EXPECT_DOUBLE_EQ(r.iPerPS, 93.75);
    EXPECT_DOUBLE_EQ(r.iPeak, 112.5);

    // A 1000 ms duration is not limited, so the requested C-rate stays and the peak is 93.75 x 1.6
    // = 150.
    in.LutDurMs = 1000;
    r = CalcPattern(in);
    EXPECT_FALSE(r.bmsLimited);
    EXPECT_DOUBLE_EQ(r.effC, 1.6);
    EXPECT_DOUBLE_EQ(r.iPeak, 150);

    // The template's current replaces the pack's per-source current; its limit caps the peak.
    in.ChemImax = 50;
    // The template current replaces 93.75, giving 50 x 1.6 = 80.
    EXPECT_DOUBLE_EQ(CalcPattern(in).iPeak, 80);
    // A template limit of 70 A is below 80, so it becomes the peak.
    in.ChemILimitMaxA = 70;
    EXPECT_DOUBLE_EQ(CalcPattern(in).iPeak, 70);

    // A pack without BMS figures: 250 ms, 3 x tau, 1.2 C. No duration: the template's cycle, else 1 s.
    in = {};
    in.Pack = Pack77();
    // Zeroed BMS figures and a zero nominal voltage make CalcPattern use its defaults; vNom
    // becomes 400.
    in.Pack.BmsTauMs = in.Pack.WqcSafePeriodMs = in.Pack.BmsMaxCRate = 0;
    in.Pack.NominalV = 0;
    in.LutDurMs = std::nullopt;
    r = CalcPattern(in);
    EXPECT_DOUBLE_EQ(r.tau, 250);
    EXPECT_DOUBLE_EQ(r.safe, 750);
    EXPECT_DOUBLE_EQ(r.maxC, 1.2);
    EXPECT_DOUBLE_EQ(r.D, 1000);
    EXPECT_DOUBLE_EQ(r.vNom, 400);
    in.ChemCycleMs = 400;
    // A negative duration counts as none, so D falls back to the template cycle of 400 ms.
    in.LutDurMs = -3;
    EXPECT_DOUBLE_EQ(CalcPattern(in).D, 400);
    in.Pack.BmsTauMs = 100;
    // The safe period is three times tau: 100 ms gives 300.
    EXPECT_DOUBLE_EQ(CalcPattern(in).safe, 300);
}

// Mode 0 is the WQC Pulsed mode, as the status text shows.
TEST_F(PatternCalcWindow, BmsLimitedNmcPackGetsATrapezoidAndTheDurationWarning) {
    UsePack77(0);
    f->FMegaCRate = 1;
    f->EdLUTDur->SetText("200");
    f->btnCalcPattern->Click();

    EXPECT_EQ(f->PcParams->ActivePage(), f->TsTrap);
    const std::array<std::string, 6> trap = {f->EdTrapBaseA->Text(), f->EdTrapTopA->Text(), f->EdTrapRise->Text(),
                                             f->EdTrapTopMs->Text(), f->EdTrapFall->Text(), f->EdTrapBottomMs->Text()};
    // The base is 10 % of the 112.5 A top, and 20 + 126 + 20 + 34 fills the 200 ms period.
    EXPECT_EQ(trap, (std::array<std::string, 6>{"11.25", "112.5", "20", "126", "20", "34"}));
    EXPECT_EQ(f->EdClampMax->Text(), "112.5");
    EXPECT_EQ(f->EdClampMin->Text(), "11.2");  // 11.25, ties to even
    // WQC Pulsed spreads the sources 5 % apart.
    EXPECT_EQ(Phases(), (std::array<std::string, 4>{"0", "5", "10", "15"}));
    EXPECT_EQ(f->MemoAIStatus->Text(),
              "NMC -> Trapezoid  I: 11-112 A  f=5 Hz\r\n"
              "Phase offsets: PS1=0% PS2=5% PS3=10% PS4=15%\r\n"
              "Period: 200 ms | Mode: WQC Pulsed\r\n"
              "\r\n"
              "! BMS WARNING: Duration 200ms < safe 750ms (tau=250ms)\r\n"
              "C-rate 1.0 -> 1.2C limited. Safe: Duration >= 750ms\r\n");
    // The charge-time calculation followed.
    ASSERT_FALSE(Lines(f->MemoChargeCalc).empty());
    // Calc Pattern also runs the charge-time calculation, whose memo starts with the pack's name.
    EXPECT_EQ(Lines(f->MemoChargeCalc)[0], "=== Test EV ===");
}

// The template current is 93.75 A per source at 1.0 C, because 1000 ms is not BMS-limited.
TEST_F(PatternCalcWindow, LongPulseIsNotLimitedAndReportsTheCRate) {
    UsePack77(0);
    f->EdLUTDur->SetText("1000");
    f->FMegaCRate = 1;
    f->btnCalcPattern->Click();
    EXPECT_EQ(f->EdTrapTopA->Text(), "93.75");
    EXPECT_EQ(Lines(f->MemoAIStatus).back(), "OK BMS OK: 1.0C <= 1.2C, period 1000ms >= 750ms");

    // At 1.6 C the long pulse keeps the full 150 A top but the status still warns that the rate
    // exceeds the 1.2 C maximum.
    f->FMegaCRate = 1.6;
    f->btnCalcPattern->Click();
    EXPECT_EQ(f->EdTrapTopA->Text(), "150");
    const auto status = Lines(f->MemoAIStatus);
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[2], "Period: 1000 ms | Mode: WQC Pulsed");
    EXPECT_EQ(status[4], "! BMS WARNING: 1.6C > max 1.2C -- BMS may see peak current!");
    EXPECT_EQ(status[5], "Safe C-rate: <= 1.2C  |  Source: conservative default");
}

// Each hint replaces the chemistry of the same pack in mode 0 with a 200 ms duration.
TEST_F(PatternCalcWindow, HintsPickTheirRowInTheWindow) {
    struct Case {
        const char* hint;
        TTabSheet* TFormPreview::*page;
        const char* firstLine;
    } cases[] = {
        {"lfp", &TFormPreview::TsSuper, "lfp -> Superpulse  I: 14-112 A  f=5 Hz"},
        {"NCMA", &TFormPreview::TsSine, "NCMA -> Sinusoidal  I: 72-112 A  f=5 Hz"},
        {"NMC-NCMA", &TFormPreview::TsSine, "NMC-NCMA -> Sinusoidal  I: 14-86 A  f=8 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        UsePack77(0);
        f->FActivePack.ChemHint = c.hint;
        f->EdLUTDur->SetText("200");
        f->btnCalcPattern->Click();
        // The member pointer picks the tab sheet that this hint's pattern must bring forward.
        EXPECT_EQ(f->PcParams->ActivePage(), (*f).*c.page);
        EXPECT_EQ(Lines(f->MemoAIStatus)[0], c.firstLine);
    }
    // The 8 Hz sinusoid lands in the sine page; its period is 125 ms.
    EXPECT_EQ(f->EdSineF->Text(), "8");
    EXPECT_EQ(Lines(f->MemoAIStatus)[2], "Period: 125 ms | Mode: WQC Pulsed");
}

// The phase offsets depend only on the mode, whatever source is enabled.
TEST_F(PatternCalcWindow, PhaseOffsetsFollowTheMode) {
    struct Case {
        int mode;
        std::array<std::string, 4> phases;
        const char* name;
    } cases[] = {{1, {"0", "25", "50", "75"}, "Grid Decoupling"},
                 {2, {"0", "0", "0", "0"}, "Mega Charge Aggressive"},
                 {0, {"0", "5", "10", "15"}, "WQC Pulsed"},
                 {-1, {"0", "5", "10", "15"}, "Mega Charge Aggressive"}};
    // Mode -1 writes the same offsets as WQC Pulsed, but the status names the aggressive mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UsePack77(c.mode);
        f->cbPS3Enable->SetChecked(false);  // disabled sources get their offset too
        f->btnCalcPattern->Click();
        EXPECT_EQ(Phases(), c.phases);
        EXPECT_NE(Lines(f->MemoAIStatus)[2].find(std::string("| Mode: ") + c.name), std::string::npos);
    }
}

// With the custom LUT page active, only the table's scale and the step schedule change.
TEST_F(PatternCalcWindow, CustomLutPageKeepsTheTableAndSetsItsScale) {
    UsePack77(0);
    f->FChemValid = true;
    f->FChemLUT = {0, 0.5, 1};
    f->FChemImin = 3;
    f->FChemCycleMs = 1000;
    // Tells the window about the template fields set above before the pattern is calculated.
    f->ChemTemplateChanged();
    f->PcParams->SetActivePage(f->TsCustom);
    f->EdLUTDur->SetText("1000");
    f->FMegaCRate = 1;
    const std::string trapTop = f->EdTrapTopA->Text(), clampMax = f->EdClampMax->Text();
    f->btnCalcPattern->Click();
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsCustom);
    EXPECT_EQ(f->EdLUTMax->Text(), "93.8");  // 93.75 per source x 1.0 C
    EXPECT_EQ(f->EdLUTMin->Text(), "3");
    // The schedule is written with a point as separator, for the active source count.
    EXPECT_EQ(f->edtIStep->Text(), FormatInv("0,0; 0.3,%.0f", f->CalcIStepTotal(f->ActivePSCount())));
    // The trapezoid and clamp edits keep the values they had before the calculation.
    EXPECT_EQ(f->EdTrapTopA->Text(), trapTop);
    EXPECT_EQ(f->EdClampMax->Text(), clampMax);
}

// No pack is applied, so Calc Pattern must leave the phases, the clamp and the charge-time memo as
// they were.
TEST_F(PatternCalcWindow, WithoutAPackOnlyTheStatusSpeaks) {
    const auto phases = Phases();
    const std::string clampMax = f->EdClampMax->Text();
    f->MemoChargeCalc->Lines().Clear();
    f->btnCalcPattern->Click();
    EXPECT_EQ(f->MemoAIStatus->Text(), "! Apply a pack first.\r\n");
    EXPECT_EQ(Phases(), phases);
    EXPECT_EQ(f->EdClampMax->Text(), clampMax);
    // The charge-time calculation did not run, so its memo stays empty.
    EXPECT_TRUE(Lines(f->MemoChargeCalc).empty());
}
