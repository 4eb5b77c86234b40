#include <gtest/gtest.h>

#include <cmath>

#include "support/AllocCounter.h"
#include "support/RunFixture.h"

namespace {
class RunController : public RunFixture {};
}  // namespace

TEST_F(RunController, StartSetsUpTheDefaultTimeBaseAndTheTimer) {
    // The form's start value; the seed session restored at start-up sets a 1 ms tick.
    f->edtFs->SetText("1000");
    f->btnStart->Click();
    EXPECT_TRUE(f->FIsRunning);
    EXPECT_TRUE(f->tmPlay->Enabled());
    EXPECT_DOUBLE_EQ(f->FTotalSecs, 3600);
    EXPECT_DOUBLE_EQ(f->FDtSim, 0.02);
    EXPECT_NEAR(f->FAlphaI, 1 - std::exp(-0.02), 1e-12);
    ASSERT_NE(f->FPSEngine, nullptr);
    Tick();
    // 30 ms x speed 100 / 0.02 s = 150 steps = 3 s of simulated time.
    EXPECT_NEAR(f->FSimT, 3.0, 1e-9);
    EXPECT_EQ(f->lblDbg->Caption(), "SimT=0.0 PSt=0.0 dt=0.020 steps=150 Phase2=5");
    Tick();
    EXPECT_EQ(f->lblDbg->Caption(), "SimT=3.0 PSt=3.0 dt=0.020 steps=150 Phase2=5");
    EXPECT_GT(f->FSessionCount, 0);
}

TEST_F(RunController, RunEndsWhenTheSessionTimeIsUsedUp) {
    f->EdTotalMs->SetText("0.1");  // 6 s
    f->btnStart->Click();
    RunToEnd();
    EXPECT_FALSE(f->FIsRunning);
    EXPECT_FALSE(f->tmPlay->Enabled());
    EXPECT_GE(f->FSimT, 6.0);
    EXPECT_LT(f->FSimT, 6.0 + 0.02 + 1e-9);
    // The trace holds at most 3000 points evenly spread over the session.
    EXPECT_LE(f->FSessionCount, 3000);
    EXPECT_DOUBLE_EQ(f->FSessionT[0], 0.0);
}

TEST_F(RunController, RunEndsAtTheTargetStateOfChargeWithoutIntegratingPastIt) {
    ApplySmallPack(0.05);  // a tiny pack so the run reaches 80 % within a few steps
    f->EdClampMax->SetText("100");
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("0,400");  // 100 A per source from the first step
    f->btnStart->Click();
    const double total = f->FTotalSecs;
    RunToEnd();
    EXPECT_FALSE(f->FIsRunning);
    EXPECT_DOUBLE_EQ(f->FSimT, total);
    EXPECT_GE(f->FSimSOC, 0.8);
    // One step adds at most I x dt / Q; the run stops at the step that crosses the target.
    const double Q = 0.05 * 1000 / 400 * 3600;
    const double maxStep = 4 * 100.0 * f->FDtSim / Q;
    EXPECT_LT(f->FSimSOC - 0.8, maxStep);
}

TEST_F(RunController, SessionEstimateWithAPack) {
    ApplySmallPack(60);
    f->edInitSOC->SetText("90");
    f->edTargetSOC->SetText("10");  // negative window: the 60 s minimum
    f->btnStart->Click();
    EXPECT_DOUBLE_EQ(f->FTotalSecs, 60);
    EXPECT_EQ(f->EdTotalMs->Text(), "1");
    // EdClampMax below 1: the per-source maximum of the pack (x C-rate in the aggressive mode).
    f->EdClampMax->SetText("");
    f->btnStart->Click();
    EXPECT_DOUBLE_EQ(f->ImaxLim, 120 * 1000.0 / 400 / 4);
}

TEST_F(RunController, StopWritesTheStatusLineAndStartDuringARunRestarts) {
    f->btnStart->Click();
    Tick(2);
    f->btnStop->Click();
    EXPECT_FALSE(f->FIsRunning);
    EXPECT_FALSE(f->tmPlay->Enabled());
    EXPECT_EQ(f->MemoAIStatus->Text(), "Stopped at 6.0 sn (SOC: 20%)\r\n");
    const double t = f->FSimT;
    Tick();
    EXPECT_DOUBLE_EQ(f->FSimT, t);  // a stopped run does not step

    f->btnStart->Click();
    Tick();
    f->btnStart->Click();  // during a run: discard and start over
    EXPECT_DOUBLE_EQ(f->FSimT, 0);
    EXPECT_TRUE(f->FIsRunning);
    f->btnReset->Click();
    EXPECT_FALSE(f->FIsRunning);
    EXPECT_EQ(f->FSessionCount, 0);
}

TEST_F(RunController, ReentrantTickIsDroppedAndTheGuardIsReleased) {
    f->btnStart->Click();
    f->FInTimer = true;
    Tick();
    EXPECT_DOUBLE_EQ(f->FSimT, 0);
    f->FInTimer = false;
    Tick();
    EXPECT_GT(f->FSimT, 0);
    EXPECT_FALSE(f->FInTimer);
}

TEST_F(RunController, SpeedBarSetsThePace) {
    f->tbSpeed->SetPosition(0);
    EXPECT_EQ(f->FSpeedFactor, 1);
    EXPECT_EQ(f->lblSpeed->Caption(), "Speed: 1x");
    f->tbSpeed->SetPosition(10);
    f->btnStart->Click();
    Tick();
    EXPECT_NEAR(f->FSimT, 15 * 0.02, 1e-9);  // 0.03 x 10 / 0.02 = 15 steps
}

TEST_F(RunController, TimeBaseRetimesWhileEditingAndRejectsText) {
    f->btnStart->Click();
    f->edtFs->SetText("10");
    // tau 0.01 s: dt = min(tau / 20, 1 / (f x 1024)) clamped to [1e-4, 0.02].
    EXPECT_NEAR(f->FDtSim, std::min(0.01 / 20, 1.0 / (f->FPatternHz * 1024)), 1e-12);
    const double dt = f->FDtSim;
    // Text that is not a number is marked on the edit and named in the status bar, without a
    // message box (each keystroke would raise one); the last number stays in force.
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        Application().Dispatch([&] { f->edtFs->UserSetText(typed); });
        EXPECT_TRUE(host.Messages.empty());
        EXPECT_TRUE(f->edtFs->Invalid());
        EXPECT_EQ(f->edtFs->InvalidMessage(), "'" + std::string(typed) + "' is not a valid floating point value");
        EXPECT_EQ(f->StatusBar->SimpleText(),
                  "Output Tick / PS Update (ms): '" + std::string(typed) + "' is not a valid floating point value");
        EXPECT_DOUBLE_EQ(f->FDtSim, dt);
    }
    // A Start meanwhile runs on the last valid 10 ms, not on a default.
    f->btnStart->Click();
    EXPECT_DOUBLE_EQ(f->FResponseMs, 10);
    EXPECT_TRUE(host.Messages.empty());
    // A number again clears the mark and its status line.
    f->edtFs->UserSetText("x");
    f->edtFs->UserSetText("20");
    EXPECT_FALSE(f->edtFs->Invalid());
    EXPECT_EQ(f->StatusBar->SimpleText(), "");
    EXPECT_NEAR(f->FDtSim, std::min(0.02 / 20, 1.0 / (f->FPatternHz * 1024)), 1e-12);
}

TEST_F(RunController, EditsDuringARunTakeEffectAtTheNextStep) {
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("");       // no schedule: the target is ImaxLim per source
    f->FrefAvgA = 0;                // no rescaling
    f->edtFs->SetText("0");         // no command lag
    f->PcParams->SetActivePage(f->TsSine);
    f->EdSineMin->SetText("1");
    f->EdSineMax->SetText("1");
    // Start and every pattern edit redraw the preview, which sets the mean again: clear it
    // each time so the raw level shows.
    f->btnStart->Click();
    f->FrefAvgA = 0;
    EXPECT_DOUBLE_EQ(f->CurrentAtTime(1.0), 1.0);
    f->EdSineMin->SetText("4");
    f->EdSineMax->SetText("4");
    f->FrefAvgA = 0;
    EXPECT_DOUBLE_EQ(f->CurrentAtTime(1.02), 4.0);
    f->EdSineMax->SetText("nan");   // not a number: the default 2 A
    f->EdSineMin->SetText("inf");   // default 0.4 A
    f->FrefAvgA = 0;
    const double v = f->CurrentAtTime(1.04);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.4);
    EXPECT_LE(v, 2.0);
}

TEST_F(RunController, StepsAllocateNothingAfterStart) {
    ApplySmallPack(80);
    f->btnStart->Click();
    Tick();  // first tick may warm caches
    AllocationCounter counter;
    f->StepSim(5000);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(RunController, TemplateChangesOutsideTheControlsReachTheNextStep) {
    f->PcParams->SetActivePage(f->TsCustom);
    f->EdLUTDur->SetText("0");  // the template's own cycle
    f->EdLUTMin->SetText("");
    f->EdLUTMax->SetText("");
    f->FChemValid = true;
    f->FChemImin = 0;
    f->FChemImax = 10;
    f->FChemCycleMs = 1000;
    f->FChemLUT = {0, 1};
    f->ChemTemplateChanged();
    EXPECT_DOUBLE_EQ(f->ChemLutAtTime(0.75), 10.0);
    f->FChemCycleMs = 2000;  // 0.75 s now lies in the first half of the cycle
    EXPECT_DOUBLE_EQ(f->ChemLutAtTime(0.75), 0.0);

    // A new table of the same length may reuse the old buffer: the version tells them apart.
    f->chkIRamp->SetChecked(false);
    f->edtFs->SetText("0");
    f->edtIStep->SetText("0,8");  // 2 A per source
    f->FChemLUT = {0.2, 0.2};
    f->ChemTemplateChanged();
    EXPECT_NEAR(f->CurrentAtTime(0.1), 2.0, 1e-9);
    const double* buffer = f->FChemLUT.data();
    f->FChemLUT = {0.5, 0.5};
    ASSERT_EQ(f->FChemLUT.data(), buffer);
    f->ChemTemplateChanged();
    EXPECT_NEAR(f->CurrentAtTime(0.2), 2.0, 1e-9);
}
