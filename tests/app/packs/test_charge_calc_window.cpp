// "Calc Charge Time" in the window: what it reads, what it writes, and who runs it.
#include <gtest/gtest.h>

#include "common/NumFormat.h"
#include "packs/ChargeCalcTestUtil.h"
#include "packs/uChargeCalc.h"
#include "reports/ReportMetrics.h"
#include "support/PackWindowFixture.h"

namespace {

class ChargeCalcWindow : public PackWindow {
protected:
    void UsePack77() {
        f->FActivePack = Pack77();
        f->FPackLoaded = true;
        f->FrefAvgA = 0;  // no preview mean: the business case of the worked example
        f->cbWQCMode->SetItemIndex(0);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            host.NowMs += 30;
            f->tmPlay->Fire();
        }
    }
    std::vector<std::string> Calc() const { return Lines(f->MemoChargeCalc); }
    std::vector<std::string> Gain() const { return Lines(f->MemoChargeGain); }
};

}  // namespace

TEST_F(ChargeCalcWindow, ButtonWritesBothMemosAndTheSessionLength) {
    UsePack77();
    f->btnCalcCharge->Click();
    ASSERT_EQ(Calc().size(), 20u);
    EXPECT_EQ(Calc()[0], "=== Test EV ===");
    EXPECT_EQ(Calc()[13], "WQC time: 15 min  (estimate | vs 18 min CC/CV)");
    EXPECT_EQ(Gain()[9], "  Cycle life:     +184% more cycles expected");
    EXPECT_EQ(f->EdTotalMs->Text(), "15");

    // With the CC/CV pattern shown the session lasts the CC/CV time.
    f->PcParams->SetActivePage(f->CC_CV);
    f->btnCalcCharge->Click();
    EXPECT_EQ(f->EdTotalMs->Text(), "18");
}

TEST_F(ChargeCalcWindow, FailureLeavesTheBusinessCaseAndSessionLengthAlone) {
    UsePack77();
    f->btnCalcCharge->Click();
    const auto gain = Gain();
    f->edTargetSOC->SetText("15");
    f->btnCalcCharge->Click();
    EXPECT_EQ(Calc(), std::vector<std::string>{"! Target SOC must be > Init SOC."});
    EXPECT_EQ(Gain(), gain);
    EXPECT_EQ(f->EdTotalMs->Text(), "15");
}

TEST_F(ChargeCalcWindow, WithoutAPackItAppliesTheSelectedOneFirst) {
    f->btnCalcCharge->Click();
    EXPECT_EQ(Calc(), (std::vector<std::string>{"! Apply a pack first.",
                                                "Select: Make -> Model -> Variant -> Apply Pack"}));
    EXPECT_FALSE(f->FPackLoaded);

    f->edPackId->SetText("zeta_hauler_std");
    f->btnCalcCharge->Click();
    EXPECT_TRUE(f->FPackLoaded);
    EXPECT_EQ(Calc()[0], "=== Zeta Hauler ===");
    EXPECT_EQ(Calc()[1], "Std  |  60 kWh  [NMC]");
}

TEST_F(ChargeCalcWindow, LeavingACustomLutEditRecalculates) {
    UsePack77();
    for (TEdit* e : {f->EdLUTDur, f->EdLUTMin, f->EdLUTMax}) {
        SCOPED_TRACE(e->Name());
        f->MemoChargeCalc->Lines().Clear();
        e->UserExit();
        ASSERT_FALSE(Calc().empty());
        EXPECT_EQ(Calc()[0], "=== Test EV ===");
    }
}

TEST_F(ChargeCalcWindow, UnreadableEditsFallBackAndNothingPrintsAsANonNumber) {
    UsePack77();
    f->cbWQCMode->SetItemIndex(2);
    f->FChemValid = true;
    f->FChemLUT = {0, 0.4, 0.9, 1};
    f->FChemCycleMs = 250;
    for (const char* text : {"abc", "", "nan", "inf", "-5", "1e308", "-1e308", "1e-300", " 7 "}) {
        SCOPED_TRACE(text);
        for (TEdit* e : {f->edInitSOC, f->edTargetSOC, f->EdLUTDur, f->EdLUTMin, f->EdLUTMax}) e->SetText(text);
        f->btnCalcCharge->Click();
        ASSERT_FALSE(Calc().empty());
        ExpectNoNonNumbers(Calc());
        ExpectNoNonNumbers(Gain());
        ExpectNoNonNumbers({f->EdTotalMs->Text()});
    }
    // Letters in the SOC edits read as 20 % and 80 %.
    f->edInitSOC->SetText("x");
    f->edTargetSOC->SetText("y");
    f->btnCalcCharge->Click();
    EXPECT_EQ(Calc()[4], "SOC: 20% -> 80%  (46.2 kWh needed)");
}

TEST_F(ChargeCalcWindow, ARunToTheTargetSwitchesBothMemosToTheMeasuredFigures) {
    // 10 kWh at 400 A: 20 % -> 80 % in about 135 s.
    TVehiclePack p = Pack77();
    p.UsableKWh = 10;
    p.EstMaxKW = 120;
    f->FActivePack = p;
    f->FPackLoaded = true;
    f->EdClampMax->SetText("100");
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("0,400");
    f->btnCalcCharge->Click();
    EXPECT_EQ(Gain()[0], "=== WQC vs CC/CV -- Business Case (estimated) ===");

    f->btnStart->Click();
    for (int i = 0; i < 100000 && f->FIsRunning; ++i) Tick();
    ASSERT_FALSE(f->FIsRunning);
    ASSERT_GE(f->FSimSOC, 0.8);
    EXPECT_GE(f->FSessionCount, 100);
    EXPECT_EQ(Gain()[0], "=== WQC vs CC/CV -- POST-SIM Results ===");
    // The run's clock stops at the planned length; the charge itself ended at the last
    // recorded sample, and that length, in whole minutes, is the next session's length.
    const double charged = f->FSessionT[size_t(f->FSessionCount - 1)];
    EXPECT_LT(charged, f->FSimT);
    EXPECT_EQ(f->EdTotalMs->Text(), FormatFloat("0", charged / 60));
    // (after the line of the charging mode a first start applies)
    EXPECT_EQ(Calc()[13], "WQC time: " + MinToStr(charged / 60) + "  (actual sim | vs 3 min CC/CV)");
    EXPECT_EQ(Gain()[4].rfind("  Actual WQC time: ", 0), 0u) << Gain()[4];

    // Another pack applied since (as a chemistry template does): the run is not this pack's,
    // so neither the memos nor the report score it against this pack.
    TVehiclePack other = p;
    other.UsableKWh = 56;
    f->FActivePack = other;
    f->btnCalcCharge->Click();
    EXPECT_EQ(Gain()[0], "=== WQC vs CC/CV -- Business Case (estimated) ===");
    EXPECT_NE(Calc()[13].find("(estimate |"), std::string::npos) << Calc()[13];
    EXPECT_FALSE(ComputeReportMetrics(f->GatherReportInputs()).HasRealSim);
    // Back to the pack it ran with: the run scores again.
    f->FActivePack = p;
    f->btnCalcCharge->Click();
    EXPECT_EQ(Gain()[0], "=== WQC vs CC/CV -- POST-SIM Results ===");
    EXPECT_TRUE(ComputeReportMetrics(f->GatherReportInputs()).RunScored);
}

TEST_F(ChargeCalcWindow, StopShowsTheMeasuredBusinessCaseOfAnUnfinishedRun) {
    UsePack77();
    f->btnStart->Click();
    Tick(10);  // 30 s of simulated time, far from the target
    f->btnStop->Click();
    ASSERT_GE(f->FSessionCount, 10);
    EXPECT_EQ(Gain()[0], "=== WQC vs CC/CV -- POST-SIM Results ===");
    EXPECT_NE(Calc()[13].find("(estimate |"), std::string::npos) << Calc()[13];
    // Stopped short of its target: measured, but no speed claim from it.
    EXPECT_EQ(Gain()[3].rfind("  Actual run:    ", 0), 0u) << Gain()[3];
    EXPECT_NE(Gain()[3].find("short of 80%"), std::string::npos) << Gain()[3];
}
