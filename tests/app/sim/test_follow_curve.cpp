// "Follow the vehicle's charge curve": the run keeps to the applied pack's curve, says so in
// the status line, and is exactly the run it was when the box is left unchecked.
#include <gtest/gtest.h>

#include "common/NumFormat.h"
#include "packs/uChargeCurveModel.h"
#include "support/RunFixture.h"

namespace {
class FollowCurve : public RunFixture {
protected:
    // A 10 kWh / 40 kW pack whose sources could give far more than its curve allows.
    void Prepare(bool follow) {
        ApplySmallPack(10, 40);
        f->chkFollowCurve->SetChecked(follow);
        f->EdClampMax->SetText("100");
        f->edtIStep->SetText("0,400");
        f->edInitSOC->SetText("20");
        f->edTargetSOC->SetText("80");
    }
    double CurveSeconds() const {
        return CurveTime(PackChargeCurve(f->FActivePack).Points, 10, 20, 80).Minutes * 60;
    }
};
}  // namespace

TEST_F(FollowCurve, TheRunKeepsToTheCurveAndSaysSo) {
    EXPECT_FALSE(f->chkFollowCurve->Checked());  // off unless asked for
    Prepare(true);
    f->btnStart->Click();
    // The session is planned long enough to follow the curve.
    EXPECT_GE(f->FTotalSecs, 1.5 * CurveSeconds() - 1e-6);
    Tick(400);  // past the ramp: the sources would give more than the curve
    ASSERT_TRUE(f->FIsRunning);
    EXPECT_EQ(f->StatusBar->SimpleText().rfind("Limited by the vehicle's charge curve: ", 0), 0u)
        << f->StatusBar->SimpleText();
    RunToEnd();
    ASSERT_GE(f->FTargetReachedT, 0);
    EXPECT_GE(f->FTargetReachedT, 0.98 * CurveSeconds());
    EXPECT_NE(f->StatusBar->SimpleText().find("; the vehicle's charge curve limited "), std::string::npos)
        << f->StatusBar->SimpleText();
}

TEST_F(FollowCurve, UncheckedTheRunIsTheRunWithoutACurve) {
    Prepare(false);
    f->btnStart->Click();
    const std::string limits = f->StatusBar->SimpleText();
    RunToEnd();
    ASSERT_GE(f->FTargetReachedT, 0);
    EXPECT_FALSE(f->FRunEngine.CurveLimit().On());
    EXPECT_EQ(f->FCurveCutSteps, 0);
    EXPECT_LT(f->FTargetReachedT, 0.9 * CurveSeconds());  // far quicker than the curve allows
    EXPECT_EQ(f->StatusBar->SimpleText().find("charge curve"), std::string::npos);
    EXPECT_EQ(limits.rfind("Up to 100 A per source", 0), 0u) << limits;
}

TEST_F(FollowCurve, TheRunChargesThePackItStartedWith) {
    // A pack applied during the run (a template, another pack) does not change what it charges.
    Prepare(true);
    f->btnStart->Click();
    Tick(100);
    const double soc = f->FSimSOC;
    TVehiclePack bigger = f->FActivePack;
    bigger.UsableKWh = 1000;
    f->FActivePack = bigger;
    f->edTempC->SetText("26");  // any edit: the engine re-reads its settings
    Tick(100);
    EXPECT_GT(f->FSimSOC - soc, 0.01);  // still the 10 kWh pack's pace
    EXPECT_EQ(f->FRunScope.Pack.UsableKWh, 10);
}
