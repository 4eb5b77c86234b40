// The status line of a run (what limits it, how it ended), the envelope of the session
// trace, and what Reset puts back.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/NumFormat.h"
#include "sim/RunStatus.h"
#include "support/RunFixture.h"

TEST(RunStatusText, LimitAndEndTexts) {
    struct Case {
        TRunLimits limits;
        const char* text;
    };
    const Case cases[] = {
        {{10, true, 156.25, -1, 0}, "Limited by I Limit Max (A) 10 A per source; the pack allows 156 A"},
        {{10, false, 0, -1, 0}, "Limited by I Limit Max (A) 10 A per source; no pack applied"},
        {{0.5, false, 0, -1, 0}, "Limited by I Limit Max (A) 0.5 A per source; no pack applied"},
        {{156.25, true, 156.25, -1, 0}, "Up to 156 A per source; the pack allows 156 A"},
        {{250, true, 156.25, -1, 0}, "Up to 250 A per source; the pack allows 156 A"},
        {{100, true, 0, -1, 0}, "Up to 100 A per source"},
        {{100, true, 156.25, 1, 40}, "Limited by PS2 I max (clamp) 40 A; the pack allows 156 A"},
        // The edit holds the pack's figure to 0.1 A: rounded either way, it is no limit.
        {{156.3, true, 156.25, -1, 0}, "Up to 156 A per source; the pack allows 156 A"},
        {{100, true, 100.04, -1, 0}, "Up to 100 A per source; the pack allows 100 A"},
        {{99.9, true, 100.04, -1, 0}, "Limited by I Limit Max (A) 100 A per source; the pack allows 100 A"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunLimitText(c.limits), c.text);
    EXPECT_EQ(CurveLimitText(152.4, 0.583), "Limited by the vehicle's charge curve: 152 kW at 58 % SOC");
    EXPECT_EQ(CurveShareText(0.85), "; the vehicle's charge curve limited 85 % of it");
    EXPECT_EQ(CurveShareText(0.001), "; the vehicle's charge curve limited 1 % of it");  // some, however little
    EXPECT_EQ(CurveShareText(0), "");

    EXPECT_EQ(RunEndText(TRunEnd::SessionTime, true, 0.26, 0.8, 600), "Session time reached at SOC 26 % (target 80 %)");
    EXPECT_EQ(RunEndText(TRunEnd::SessionTime, false, 0.2, 0.8, 660), "Session time reached after 11.0 min");
    EXPECT_EQ(RunEndText(TRunEnd::TargetSoc, true, 0.8, 0.8, 1104), "Target SOC 80 % reached after 18.4 min");
    EXPECT_EQ(RunEndText(TRunEnd::Stopped, true, 0.3, 0.8, 12), "Stopped by the user");
}

namespace {
class RunStatus : public RunFixture {};
}  // namespace

TEST_F(RunStatus, StartSaysWhatLimitsTheRunAndTheEndWhy) {
    // A 250 kW pack on four sources allows 156 A each; the start-up clamp of 10 A holds it.
    ApplySmallPack(60, 250);
    f->EdClampMax->SetText("10");
    f->EdTotalMs->SetText("0.1");
    f->btnStart->Click();
    EXPECT_EQ(f->StatusBar->SimpleText(), "Limited by I Limit Max (A) 10 A per source; the pack allows 156 A");

    // A source's own lower clamp is what holds the run back then.
    f->cbPSEnable[0]->SetChecked(true);
    f->cbPSEnable[2]->SetChecked(true);
    f->edPSIMax[2]->SetText("4");
    f->btnStart->Click();
    EXPECT_EQ(f->StatusBar->SimpleText(), "Limited by PS3 I max (clamp) 4 A; the pack allows 312 A");

    // The session time runs out (the big pack is nowhere near its target).
    RunToEnd();
    EXPECT_EQ(f->StatusBar->SimpleText(),
              Format("Session time reached at SOC %.0f %% (target 80 %%)", f->FSimSOC * 100));

    // Stop keeps the memo's own line and says who ended the run; on a finished run it changes nothing.
    f->btnStart->Click();
    Tick(2);
    f->btnStop->Click();
    EXPECT_EQ(f->StatusBar->SimpleText(), "Stopped by the user");
    EXPECT_EQ(f->MemoAIStatus->Lines()[0].rfind("Stopped at ", 0), 0u);
    f->btnStart->Click();
    RunToEnd();
    const std::string ended = f->StatusBar->SimpleText();
    f->btnStop->Click();
    EXPECT_EQ(f->StatusBar->SimpleText(), ended);
}

TEST_F(RunStatus, ReachingTheTargetSaysWhen) {
    ApplySmallPack(0.05);
    f->EdClampMax->SetText("100");
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("0,400");
    f->btnStart->Click();
    RunToEnd();
    ASSERT_GT(f->FTargetReachedT, 0);
    EXPECT_LT(f->FTargetReachedT, f->FTotalSecs);
    EXPECT_EQ(f->StatusBar->SimpleText(), Format("Target SOC 80 %% reached after %.1f min", f->FTargetReachedT / 60));
    // The OCV chart's marker rests where the run ended, not where the last timed refresh saw it.
    const TChartSeries* marker = f->chOCV->Series(1);
    ASSERT_EQ(marker->Count(), 1);
    EXPECT_DOUBLE_EQ(marker->XValue(0), 100 * f->FSimSOC);
    EXPECT_NE(f->chOCV->Title().find("SOC:80%"), std::string::npos) << f->chOCV->Title();
    // Without a pack there is no state of charge to report.
    f->FPackLoaded = false;
    f->EdTotalMs->SetText("0.1");
    f->btnStart->Click();
    RunToEnd();
    EXPECT_EQ(f->StatusBar->SimpleText(), "Session time reached after 0.1 min");
}

TEST_F(RunStatus, EnvelopeShowsAPulseTheTraceAliases) {
    // A 5 Hz sine over 10 minutes: the trace takes a point every 0.201 s, one period and a
    // little, so it sweeps slowly through the phase and draws a few slow false beats where
    // the current crosses its middle 6000 times.
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("");
    f->edtFs->SetText("0");
    f->PcParams->SetActivePage(f->TsSine);
    f->EdSineMin->SetText("0");
    f->EdSineMax->SetText("10");
    f->EdSineF->SetText("5");
    f->EdClampMax->SetText("10");
    f->EdTotalMs->SetText("10");
    f->tbSpeed->SetPosition(150);
    for (TEdit* e : f->edPSPhase) e->SetText("0");  // in step, so the total pulses too
    f->btnStart->Click();
    RunToEnd();
    const int n = f->FSessionCount;
    ASSERT_GT(n, 2900);
    const double amplitude = 4 * 10.0;  // four sources in step at up to 10 A
    double narrowest = 1e9;
    int crossings = 0;
    for (int k = 100; k < n - 1; ++k) {  // past the start-up of filter and engine
        const size_t j = size_t(k);
        ASSERT_LE(f->FSessionIMin[j], f->FSessionI[j]) << k;
        ASSERT_GE(f->FSessionIMax[j], f->FSessionI[j]) << k;
        narrowest = std::min(narrowest, f->FSessionIMax[j] - f->FSessionIMin[j]);
        if ((f->FSessionI[j] - amplitude / 2) * (f->FSessionI[j - 1] - amplitude / 2) < 0) ++crossings;
    }
    EXPECT_LT(crossings, 100);                // the trace alone draws slow beats
    EXPECT_GT(narrowest, 0.9 * amplitude);    // every band interval holds the whole swing

    // The overview draws the band from the envelope, point for point with the trace.
    ASSERT_EQ(f->serSimIMin->Count(), n);
    ASSERT_EQ(f->serSimIMax->Count(), n);
    EXPECT_EQ(f->serSimIMax->FillTo, f->serSimIMin);
    EXPECT_DOUBLE_EQ(f->serSimIMax->YValue(500), f->FSessionIMax[500]);
    EXPECT_DOUBLE_EQ(f->serSimIMin->XValue(500), f->FSessionT[500]);
}

TEST_F(RunStatus, ResetPutsEveryLiveViewBack) {
    const std::string ocvTitle = [&] {
        ApplySmallPack(60, 250);
        f->RefreshOCVChart();
        return f->chOCV->Title();
    }();
    f->EdTotalMs->SetText("0.5");
    f->btnStart->Click();
    Tick(20);
    f->UpdatePSCharts();
    ASSERT_GT(f->serTemp->Count(), 0);
    ASSERT_NE(f->chTotal->Title(), "TOTAL Output (Sum vs Target)");
    ASSERT_FALSE(f->chPS1->BottomAxis().Automatic);
    ASSERT_NE(f->chOCV->Title(), ocvTitle);
    ASSERT_EQ(f->chOCV->Series(1)->Count(), 1);

    f->btnReset->Click();
    EXPECT_EQ(f->serTemp->Count(), 0);
    EXPECT_EQ(f->chTotal->Title(), "TOTAL Output (Sum vs Target)");
    for (TChart* ch : {f->chPS1, f->chPS2, f->chPS3, f->chPS4, f->chSim}) EXPECT_TRUE(ch->BottomAxis().Automatic);
    EXPECT_FALSE(f->chSim->RightAxis().Visible);
    EXPECT_TRUE(f->chT->LeftAxis().Automatic);
    EXPECT_EQ(f->chT->LeftAxis().Title, "T (C)");
    EXPECT_EQ(f->chTotal->BottomAxis().Minimum, 0);
    EXPECT_EQ(f->chTotal->BottomAxis().Maximum, 30);
    EXPECT_EQ(f->chOCV->Title(), ocvTitle);
    EXPECT_EQ(f->chOCV->Series(1)->Count(), 0);
    for (TChartSeries* s : {f->serSimI, f->serSimIMin, f->serSimIMax, f->serPS1_I, f->serTotal_I})
        EXPECT_EQ(s->Count(), 0) << s->Name();
    EXPECT_EQ(f->StatusBar->SimpleText(), "");
}
