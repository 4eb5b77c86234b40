// Live charts: thinning, the total's moving average, axes and titles, the session overview,
// the OCV live point and the temperature chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/NumFormat.h"
#include "power/LiveChartMath.h"
#include "support/AllocCounter.h"
#include "support/FormFixture.h"

// Per these cases, the live step is the sample count divided by 3000 in whole numbers (35000 gives
// 11, 90000 gives 30). The total's step follows it up to 10 and stays there (35000 and 90000 both
// give 10).
TEST(LiveChartMath, ThinningSteps) {
    const std::tuple<size_t, int, int> cases[] = {
        {2, 1, 1}, {3000, 1, 1}, {5999, 1, 1}, {9000, 3, 3}, {30001, 10, 10}, {35000, 11, 10}, {90000, 30, 10}};
    for (auto [n, live, total] : cases) {
        EXPECT_EQ(LiveThinStep(n), live) << n;
        EXPECT_EQ(TotalThinStep(n), total) << n;
    }
}

// Each mean is checked against a brute-force mean of the samples within 100 either side of every
// step-th point, so the test expects TOTAL_AVG_HALF to be 100.
TEST(LiveChartMath, RunningMeanMatchesThePerPointMean) {
    std::vector<double> y(1234);
    // A sine plus a sawtooth of period 17 makes neighbouring windows differ, so a mean that slides
    // off by one sample would fail.
    for (size_t k = 0; k < y.size(); ++k) y[k] = 100 * std::sin(0.37 * double(k)) + double(k % 17);
    std::vector<double> got;
    // Steps of 150 and 250 are wider than the 201-sample window, and 2000 is longer than the whole
    // signal, leaving only the point at 0.
    for (int step : {1, 3, 10, 150, 250, 2000}) {
        CentredMeansAtSteps(y, step, TOTAL_AVG_HALF, got);
        size_t k = 0;
        for (long j = 0; j < long(y.size()); j += step, ++k) {
            // Windows are cut at both ends. At j = 0 the mean covers samples 0..100, which is 101
            // values, not 201.
            const long lo = std::max(0L, j - 100), hi = std::min(long(y.size()) - 1, j + 100);
            double s = 0;
            for (long m = lo; m <= hi; ++m) s += y[size_t(m)];
            ASSERT_LT(k, got.size());
            ASSERT_NEAR(got[k], s / double(hi - lo + 1), 1e-9) << "step " << step << " j " << j;
        }
        // One mean per visited point, and no more. For example, step 3 over 1234 samples gives
        // 412.
        EXPECT_EQ(got.size(), k);
    }
    // Every window covers all three points, so each mean is (1 + 2 + 3) / 3 = 2.
    CentredMeansAtSteps(std::vector<double>{1, 2, 3}, 1, 100, got);  // shorter than the window
    EXPECT_EQ(got, (std::vector<double>{2, 2, 2}));
}

// At 400 V nominal the voltage is 0.8 x 400 + o x (1.02 x 400 - 0.8 x 400) = 320 + 88 o. Chemistry
// names match regardless of case, and an empty name starts from 0.78 at zero charge.
TEST(LiveChartMath, LiveOcvCurves) {
    struct Case { const char* chem; double s; double o; };
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {"LFP", 0.02, 0.86},  {"lfp", 0.5, 0.95},   {"LFP-BL", 0.95, 0.988}, {"LFP", 0.9, 0.976},
        {"NCA", 0.5, 0.75 + 0.125 + 0.02}, {"ncma", 0.25, 0.75 + 0.0625 + 0.02 * std::sin(pi * 0.25)},
        {"LTO", 0, 0.87},     {"LTO", 1, 0.89},     {"NMC", 0.5, 0.78 + 0.11 + 0.03}, {"", 0, 0.78},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LiveOcvVoltage(c.chem, c.s, 400), 320 + c.o * 88, 1e-9) << c.chem << " " << c.s;
    // A state of charge of 1.7 is limited to 1, and a nominal voltage of 0 is read as 400 V.
    EXPECT_DOUBLE_EQ(LiveOcvVoltage("LTO", 1.7, 0), LiveOcvVoltage("LTO", 1, 400));  // clamped, 400 V
}

namespace {
class LiveCharts : public FormFixture {
protected:
    // An engine with `steps` samples at 1 ms whose target fraction sweeps a 0.2 s cycle.
    void Run(int steps) {
        f->FPSEngine = std::make_unique<TPSEngine>();
        const auto cfg = f->ReadPSConfigFromUI();
        f->FPSEngine->Init(0.2, 0.001, cfg, 35);
        // The target rises from 0 to 1 over each 0.2 s cycle and then drops back, a sawtooth.
        for (int k = 0; k < steps; ++k) f->FPSEngine->Step([](double t) { return std::fmod(t, 0.2) / 0.2; });
    }
};
}  // namespace

// A series filled by hand survives both calls: with no engine, and with a one-sample engine, the
// charts are left as they were.
TEST_F(LiveCharts, NothingWithoutAnEngineOrWithASingleSample) {
    f->serPS1_I->AddXY(1, 2);
    f->UpdatePSCharts();
    EXPECT_EQ(f->serPS1_I->Count(), 1);
    Run(1);
    f->UpdatePSCharts();
    EXPECT_EQ(f->serPS1_I->Count(), 1);
    EXPECT_EQ(f->chTotal->Title(), "TOTAL Output (Sum vs Target)");
}

TEST_F(LiveCharts, SourceChartsThinToAboutThreeThousandPoints) {
    Run(3000);
    f->UpdatePSCharts();
    EXPECT_EQ(f->serPS2_I->Count(), 3000);
    // A new engine replaces the previous one. Its 9000 samples at a step of 3 give the 3000 points
    // checked below.
    Run(9000);
    f->UpdatePSCharts();
    for (auto* s : f->FSerPS_I) EXPECT_EQ(s->Count(), 3000);
    EXPECT_EQ(f->serPS3_V->Count(), 3000);
    std::vector<double> t, i, v;
    f->FPSEngine->GetWindow(2, 30, t, i, v);
    // Point 1 of the thinned series is sample 3, and point 2 is sample 6.
    EXPECT_EQ(f->serPS3_I->XValue(1), t[3]);  // every third sample
    EXPECT_EQ(f->serPS3_I->YValue(1), i[3]);
    EXPECT_EQ(f->serPS3_V->YValue(2), v[6]);
    EXPECT_DOUBLE_EQ(f->chPS3->BottomAxis().Minimum, 0);
    // 9000 samples at 1 ms span 0 to 9 s on the bottom axis.
    EXPECT_NEAR(f->chPS3->BottomAxis().Maximum, 9, 1e-9);
    EXPECT_TRUE(f->chPS3->LeftAxis().Automatic);
}

TEST_F(LiveCharts, TotalChartAveragesTitlesAndFixesItsAxes) {
    f->cbPS1Enable->SetChecked(true);
    f->cbPS2Enable->SetChecked(true);
    f->ImaxLim = 10;
    Run(35000);
    f->UpdatePSCharts();
    std::vector<double> t, i, v;
    f->FPSEngine->GetTotalWindow(30, t, i, v);
    ASSERT_GT(t.size(), 29000u);
    // Above 30000 samples the total's step is 10, which equals size / 3000 here.
    const size_t step = size_t(TotalThinStep(t.size()));
    EXPECT_EQ(step, t.size() / 3000);
    // The series holds one point per step, rounded up.
    EXPECT_EQ(f->serTotal_I->Count(), int((t.size() + step - 1) / step));
    // Point 50 sits at sample 500, far enough in that its ±100 window is never cut.
    const size_t j = 50 * step;
    double s = 0;
    for (size_t m = j - 100; m <= j + 100; ++m) s += i[m];
    EXPECT_NEAR(f->serTotal_I->YValue(50), s / 201, 1e-9);
    EXPECT_EQ(f->serTotal_I->XValue(50), t[j]);
    EXPECT_EQ(f->serTotal_V->YValue(50), v[j]);

    const auto [lo, hi] = std::minmax_element(i.begin(), i.end());
    // The title reports the midpoint between the lowest and highest raw total current, not the
    // averaged trace.
    EXPECT_EQ(f->chTotal->Title(), Format("TOTAL Output (1-cycle avg) -- %.0f A", (*lo + *hi) / 2));
    const TChartAxis& b = f->chTotal->BottomAxis();
    // The 30 s window of a 35 s run starts at 5 s.
    EXPECT_NEAR(b.Minimum, 5, 1e-9);
    EXPECT_NEAR(b.Maximum, 35, 1e-9);
    EXPECT_EQ(b.Increment, 5);
    // The left axis tops out at ImaxLim times the enabled sources plus 50: 10 x 2 + 50 = 70.
    EXPECT_EQ(f->chTotal->LeftAxis().Maximum, 10 * 2 + 50);
    // Without a pack the right axis spans 0.925 x 400 = 370 to 1.025 x 400 = 410.
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Minimum, 370);
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Maximum, 410);

    f->ImaxLim = 0;
    f->UpdatePSCharts();
    EXPECT_EQ(f->chTotal->LeftAxis().Maximum, 700);
    f->ImaxLim = 10;
    for (auto* cb : f->cbPSEnable) cb->SetChecked(false);
    f->UpdatePSCharts();
    // With no source enabled, the axis counts all four.
    EXPECT_EQ(f->chTotal->LeftAxis().Maximum, 10 * 4 + 50);
}

TEST_F(LiveCharts, SessionOverviewTemperatureAndLiveOcvPoint) {
    Run(10);
    f->FSessionT = {0, 1, 2};
    f->FSessionI = {5, 6, 7};
    f->FSessionV = {400, 401, 402};
    f->FSessionTemp = {24, 24.5, 25};
    f->FSessionCount = 3;
    f->FTotalSecs = 100;
    f->FSimT = 2;
    f->FActivePack.ChemHint = "lfp";
    f->FActivePack.NominalV = 355;
    f->FPackLoaded = true;
    f->FSimSOC = 0.5;
    ASSERT_GE(f->chOCV->SeriesCount(), 2);  // the curve and the live point
    TChartSeries* live = f->chOCV->Series(1);
    live->Clear();

    f->FSessionCount = 0;
    // A session count of zero with no run in progress shows no live point, and the title stays
    // plain.
    f->UpdatePSCharts();  // neither running nor a run to show: no live point
    EXPECT_EQ(live->Count(), 0);
    EXPECT_EQ(f->chOCV->Title(), "OCV vs SOC");
    f->FSessionCount = 3;
    f->UpdatePSCharts();  // a run that has ended: the point rests at its final state of charge
    ASSERT_EQ(live->Count(), 1);
    // The x position is the state of charge as a percentage: 0.5 becomes 50.
    EXPECT_EQ(live->XValue(0), 50);
    live->Clear();
    EXPECT_EQ(f->serSimI->Count(), 3);
    EXPECT_EQ(f->serSimV->YValue(2), 402);
    EXPECT_EQ(f->serSimI->Color, clAqua);
    // The axis end is the larger of FSimT (2) and 5 % of the 100 s session (5).
    EXPECT_EQ(f->chSim->BottomAxis().Maximum, 5);  // max(FSimT, 5 % of the session)
    EXPECT_DOUBLE_EQ(f->chSim->RightAxis().Minimum, 0.85 * 355);
    EXPECT_DOUBLE_EQ(f->chSim->RightAxis().Maximum, 1.1 * 355);
    EXPECT_EQ(f->serTemp->Count(), 3);
    EXPECT_EQ(f->chT->LeftAxis().Minimum, 22);  // edTempC 24
    EXPECT_EQ(f->chT->LeftAxis().Maximum, 57);  // edTempmax 55
    EXPECT_EQ(f->chT->BottomAxis().Maximum, 100);
    EXPECT_EQ(f->chT->LeftAxis().Title, "T (degC)");

    f->FIsRunning = true;
    f->UpdatePSCharts();
    ASSERT_EQ(live->Count(), 1);
    // LFP at 0.5 gives 0.95, so 0.8 x 355 + 0.95 x 0.22 x 355 = 358.195, which the title shows as
    // 358.2V.
    const double v = 0.8 * 355 + 0.95 * (1.02 * 355 - 0.8 * 355);
    EXPECT_EQ(live->XValue(0), 50);
    EXPECT_NEAR(live->YValue(0), v, 1e-9);
    EXPECT_EQ(f->chOCV->Title(), "lfp  SOC:50%  358.2V");
}

TEST_F(LiveCharts, RefreshReusesItsBuffers) {
    Run(35000);
    f->UpdatePSCharts();  // grows the window buffers and the series once
    // Counting starts only after the first refresh, which has already grown every buffer.
    AllocationCounter counter;
    f->UpdatePSCharts();
    // Only the title texts are new; any regrown 30 000-sample buffer would add dozens.
    EXPECT_LE(counter.Count(), 8);
}

TEST_F(LiveCharts, EditsAfterARunKeepThePackVoltageOnTheTotalChart) {
    f->FActivePack.NominalV = 355;
    f->FPackLoaded = true;
    Run(35000);
    f->UpdatePSCharts();
    const TChartAxis& r = f->chTotal->RightAxis();
    ASSERT_FALSE(r.Automatic);
    // The axis is fixed at 0.925 x 355 = 328.375 and 1.025 x 355 = 363.875.
    ASSERT_DOUBLE_EQ(r.Minimum, 0.925 * 355);
    ASSERT_DOUBLE_EQ(r.Maximum, 1.025 * 355);
    ASSERT_GT(f->serTotal_V->Count(), 0);

    // Whatever the user edits once the run has stopped, the voltage trace stays on the axis.
    const std::pair<TEdit*, const char*> edits[] = {
        {f->EdClampMax, "200"}, {f->EdClampMax, ""}, {f->EdClampMin, "5"}, {f->edtFs, "2"},
        {f->EdSineMax, "3"},    {f->edInitSOC, "30"}, {f->edTempmax, "50"}};
    for (const auto& [edit, text] : edits) {
        // UserSetText fires each edit's change handler, as a user edit would.
        edit->UserSetText(text);
        SCOPED_TRACE(edit->Name() + " = '" + text + "'");
        EXPECT_FALSE(r.Automatic);
        EXPECT_DOUBLE_EQ(r.Minimum, 0.925 * 355);
        EXPECT_DOUBLE_EQ(r.Maximum, 1.025 * 355);
        for (double v : f->serTotal_V->YValues()) {
            ASSERT_GE(v, r.Minimum);
            ASSERT_LE(v, r.Maximum);
        }
    }
    // Without a pack the axis spans the 400 V the charts assume.
    f->FPackLoaded = false;
    // This edit triggers the axis to be recomputed, now without the pack.
    f->EdClampMax->UserSetText("50");
    EXPECT_DOUBLE_EQ(r.Minimum, 0.925 * 400);
    EXPECT_DOUBLE_EQ(r.Maximum, 1.025 * 400);
}
