// Pattern preview: windows, captions, the preview's own variants of the shapes, point lists
// that leave the preview unchanged, and the chemistry-template branch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "power/PreviewMath.h"
#include "sim/PatternShapes.h"
#include "support/FormFixture.h"

namespace {
class Preview : public FormFixture {
protected:
    void Select(TTabSheet* tab) { f->PcParams->UserSelectPage(tab->PageIndex()); }
    const TChartSeries& Ref() const { return *f->FSerWaveRef; }
    const TChartAxis& Bottom() const { return f->chWave->BottomAxis(); }
    const TChartAxis& Left() const { return f->chWave->LeftAxis(); }
    double MeanOfRef() const {
        double s = 0;
        for (double v : Ref().YValues()) s += v;
        return s / Ref().Count();
    }
};
}  // namespace

TEST(PreviewMath, WindowFromPeriod) {
    const std::pair<double, double> cases[] = {{-1, 1},  {0, 1},     {0.22, 1},  {0.999, 1},  {1, 10},
                                               {9.9, 10}, {10, 100}, {99, 100}, {100, 199}, {150, 199}};
    for (auto [p, w] : cases) EXPECT_EQ(PreviewTotalSecFromPeriod(p), w) << p;
    EXPECT_EQ(PreviewSampleCount(1), 1000);
    EXPECT_EQ(PreviewSampleCount(199), 199000);
    EXPECT_EQ(PreviewSampleCount(0), 2);
}

TEST(PreviewMath, LutPointsAndPlayer) {
    EXPECT_EQ(ParseLutPoints("0,5;1"), (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(ParseLutPoints(" 0.25 ;; x; -3 ;0.5,"), (std::vector<double>{0.25, 0, 0.5}));
    EXPECT_TRUE(ParseLutPoints("").empty());

    const std::vector<double> ramp = {0, 1};
    // Zero-order hold over n - 1 intervals never reaches the last point.
    for (double t : {0.0, 0.05, 0.1999}) EXPECT_DOUBLE_EQ(LutPreviewAt(ramp, 0.2, false, 2, 6, t), 2) << t;
    EXPECT_NEAR(LutPreviewAt(ramp, 0.2, true, 2, 6, 0.05), 3, 1e-12);
    EXPECT_NEAR(LutPreviewAt(ramp, 0.2, true, 2, 6, 0.15), 5, 1e-12);
    // Template tables may leave 0..1; the value is limited before scaling.
    const std::vector<double> wide = {-1, 2};
    EXPECT_DOUBLE_EQ(LutPreviewAt(wide, 1, false, 0, 10, 0.3), 0);
    EXPECT_DOUBLE_EQ(LutPreviewAt(wide, 1, true, 0, 10, 0.9), 10);
}

TEST(PreviewMath, BezierTextOfThePreview) {
    ScopedDecimalSeparator point('.');
    EXPECT_EQ(ParsePreviewBezierNumbers("[[0,0],[1,1],[0,0]]"), (std::vector<double>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(ParsePreviewBezierNumbers("[[0, 0.5], [x,1]]"), (std::vector<double>{0, 0.5, 0, 1}));
    // The regional reader only: with a comma separator "0.5" is not a number and counts as 0.
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(ParsePreviewBezierNumbers("[[0 0.5] [1 2]]"), (std::vector<double>{0, 0, 1, 2}));
}

TEST_F(Preview, SuperpulseStartTextsShowOneSecondAndItsCaption) {
    Select(f->TsSuper);
    EXPECT_EQ(Ref().Count(), 1000);
    EXPECT_DOUBLE_EQ(Bottom().Maximum, 1);
    EXPECT_DOUBLE_EQ(Bottom().Increment, 0.1);
    EXPECT_EQ(Bottom().LabelsFormat, "0.0");
    EXPECT_EQ(f->lblSuperAvgI->Caption(), "Min 1.00 A  |  Avg 2.50 A  |  Max 4.00 A");
    EXPECT_DOUBLE_EQ(Left().Minimum, 0);  // min(1 - 0.5, 0)
    EXPECT_DOUBLE_EQ(Left().Maximum, 4.5);
    EXPECT_NEAR(f->FrefAvgA, MeanOfRef(), 1e-12);
    // The preview reads Super Top A as well.
    f->edSprTopA->SetText("7");
    EXPECT_EQ(f->lblSuperAvgI->Caption(), "Min 1.00 A  |  Avg 4.00 A  |  Max 7.00 A");
}

TEST_F(Preview, SineWindowFollowsTheFrequency) {
    f->EdSineMax->SetText("2.0");  // the form's value; the seed session restored at start-up sets 120
    Select(f->TsSine);
    const std::pair<const char*, int> cases[] = {{"0.5", 10000}, {"5", 1000}, {"1", 10000}};
    for (auto [freq, n] : cases) {
        f->EdSineF->SetText(freq);  // a setting change redraws on its own
        EXPECT_EQ(Ref().Count(), n) << freq;
        EXPECT_DOUBLE_EQ(Bottom().Maximum, n / 1000.0);
        EXPECT_DOUBLE_EQ(Bottom().Increment, n == 1000 ? 0.1 : 1);
    }
    EXPECT_EQ(f->lblsineavg->Caption(), "Min 0.40 A   |   Avg 1.20 A   |   Max 2.00 A");
    // mid + amp sin(2 pi f t) at t = 0.25 s, 1 Hz: the maximum.
    EXPECT_NEAR(Ref().YValue(250), 2.0, 1e-12);
}

TEST_F(Preview, TrapezoidUsesWholeMillisecondBoundariesAndMidRangeCaption) {
    f->EdTrapRise->SetText("2");
    f->EdTrapTopMs->SetText("150");
    f->EdTrapFall->SetText("2");
    f->EdTrapBottomMs->SetText("50");
    Select(f->TsTrap);
    EXPECT_EQ(Ref().Count(), 1000);  // 0.204 s period
    EXPECT_EQ(f->lblTrapAvgI->Caption(), "Min 3.00 A   |   Avg 4.00 A   |   Max 5.00 A");
    // A 220.5 ms cycle: the preview places the phases on 220 ms, the run on 220.5 ms.
    f->EdTrapRise->SetText("10.5");
    f->EdTrapFall->SetText("10");
    TTrapezoidParams run{3, 5, 10.5, 150, 10, 50};
    bool differs = false;
    for (int i = 0; i < Ref().Count(); ++i) {
        const double t = Ref().XValue(i);
        ASSERT_NEAR(Ref().YValue(i), TrapezoidAt(run.AsPreview(), t), 1e-12) << t;
        differs = differs || std::fabs(Ref().YValue(i) - TrapezoidAt(run, t)) > 1e-9;
    }
    EXPECT_TRUE(differs);
}

TEST_F(Preview, LongPeriodGivesTheLongestWindow) {
    Select(f->TsParab);
    f->EdParaDur->SetText("150000");
    EXPECT_EQ(Ref().Count(), 199000);
    EXPECT_DOUBLE_EQ(Bottom().Maximum, 199);
    EXPECT_DOUBLE_EQ(Bottom().Increment, 1);
    EXPECT_EQ(f->lblParapAvgI->Caption(), "Min 2.00 A   |   Avg 2.50 A   |   Max 3.00 A");
}

TEST_F(Preview, DampedSineDecaysOverTheWholeWindowWithTauInSeconds) {
    Select(f->TsDamped);
    f->EdDampMin->SetText("0");
    f->EdDampMax->SetText("10");
    f->EdDampPhase->SetText("90");
    f->EdDampTau->SetText("0.1");
    EXPECT_EQ(Ref().Count(), 1000);  // 5 Hz
    // At one period the decay has run on: 5 + 5 e^-2, where the run restarts it (10 A).
    EXPECT_NEAR(Ref().YValue(200), 5 + 5 * std::exp(-2.0), 1e-9);
    f->EdDampF->SetText("0.5");
    EXPECT_EQ(Ref().Count(), 10000);
}

TEST_F(Preview, BezierPointsThatAreTooFewLeaveThePreviewUnchanged) {
    Select(f->TsBezier);
    f->EdBezPoints->SetText("[[0,0],[1,1],[0,0]]");
    ASSERT_EQ(Ref().Count(), 1000);
    // y values 0, 1, 0 -> 2 ph (1 - ph); at ph = 0.5 the curve is 0.5 of the scale (2..5 A).
    EXPECT_NEAR(Ref().YValue(100), 3.5, 1e-12);
    const double avg = f->FrefAvgA;
    const std::string caption = f->lblBezierAvgI->Caption();
    EXPECT_EQ(caption, "Min 2.00 A   |   Avg 3.50 A   |   Max 5.00 A");

    f->EdBezPoints->SetText("[[0,0],[1]]");  // three numbers
    f->EdBezDur->SetText("2000");            // would give a 10 s window
    EXPECT_EQ(Ref().Count(), 1000);
    EXPECT_EQ(f->FrefAvgA, avg);
    EXPECT_EQ(f->lblBezierAvgI->Caption(), caption);
}

TEST_F(Preview, CustomLutHoldOrRampAndAllZeroMeanFloor) {
    Select(f->TsCustom);
    f->EdLUTMin->SetText("0");
    f->EdLUTMax->SetText("4");
    f->EdLUTPoints->SetText("0;1");
    ASSERT_EQ(Ref().Count(), 1000);
    for (double y : Ref().YValues()) ASSERT_EQ(y, 0);
    EXPECT_EQ(f->FrefAvgA, 1e-12);
    EXPECT_EQ(f->lblCustomAvgI->Caption(), "Min 0.00 A   |   Avg 2.00 A   |   Max 4.00 A");

    f->chkInterp->SetChecked(true);  // "Linear"
    EXPECT_NEAR(Ref().YValue(50), 1, 1e-12);
    EXPECT_NEAR(Ref().YValue(250), 1, 1e-12);  // the ramp restarts each 200 ms cycle
    EXPECT_NEAR(f->FrefAvgA, MeanOfRef(), 1e-12);

    const double avg = f->FrefAvgA;
    f->EdLUTPoints->SetText("x;7");  // one point left: nothing to play
    EXPECT_EQ(f->FrefAvgA, avg);
    EXPECT_NEAR(Ref().YValue(50), 1, 1e-12);
}

TEST_F(Preview, CustomLutPlaysTheTemplateScaleWhenLoaded) {
    f->FChemValid = true;
    f->FChemLUT = {0, 1, 0.5};
    f->FChemImin = 10;
    f->FChemImax = 20;
    f->FChemCycleMs = 2000;
    f->EdLUTPoints->SetText("");
    Select(f->TsCustom);
    EXPECT_EQ(Ref().Count(), 10000);  // 2 s cycle
    EXPECT_DOUBLE_EQ(Ref().YValue(0), 10);
    EXPECT_DOUBLE_EQ(Ref().YValue(1500), 20);  // x = 1.5 -> point 1 held
    EXPECT_EQ(f->lblCustomAvgI->Caption(), "Min 10.00 A   |   Avg 15.00 A   |   Max 20.00 A");
}

TEST_F(Preview, CcCvSetPointBelowZeroOpensTheAxisDownwards) {
    Select(f->CC_CV);
    f->edtCC_A->SetText("-2");
    EXPECT_EQ(Ref().Count(), 10000);
    EXPECT_DOUBLE_EQ(Left().Minimum, -2.5);
    EXPECT_DOUBLE_EQ(Left().Maximum, 0.5);
    EXPECT_EQ(f->lblsineavg->Caption(), "CC -2.00 A   |   Avg -2.00 A");
    EXPECT_EQ(f->FrefAvgA, 1e-12);  // a negative mean is raised to the floor
}

TEST_F(Preview, ChemistryTemplatePlaysOnEveryTabWithoutTouchingTheMean) {
    Select(f->TsSuper);
    const double avg = f->FrefAvgA;
    f->FChemValid = true;
    f->FChemLUT = {0, 1};
    f->FChemImin = 1;
    f->FChemImax = 3;
    f->FChemCycleMs = 500;
    f->EdLUTDur->SetText("0");  // not positive: the template's cycle stays
    f->EdLUTMin->SetText("");
    f->EdLUTMax->SetText("");
    f->cbJsonType->SetItemIndex(2);
    f->DrawReferenceWave();
    EXPECT_EQ(Ref().Count(), 1000);
    EXPECT_DOUBLE_EQ(Ref().YValue(100), 1);  // first half of the 0.5 s cycle
    EXPECT_DOUBLE_EQ(Ref().YValue(300), 3);
    EXPECT_EQ(f->FWave.size(), 1000u);
    EXPECT_EQ(f->FFs, 1000);
    EXPECT_EQ(f->FrefAvgA, avg);
    EXPECT_EQ(f->lblsineavg->Caption(), "Min 1.00 A   |   Avg 2.00 A   |   Max 3.00 A");
    EXPECT_DOUBLE_EQ(Bottom().Increment, 0.1);

    f->EdLUTDur->SetText("5000");  // 5 s cycle -> 10 s window, labels every second
    EXPECT_EQ(Ref().Count(), 10000);
    EXPECT_DOUBLE_EQ(Bottom().Increment, 1);
}
