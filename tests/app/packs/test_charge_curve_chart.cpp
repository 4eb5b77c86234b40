// The charge-curve chart: the applied pack's curve, its SOC window as a band, the caption
// with the curve's time for the window, and the run's power point.
#include <gtest/gtest.h>

#include <numeric>

#include "common/NumFormat.h"
#include "packs/uChargeCurveModel.h"
#include "support/PackWindowFixture.h"

namespace {
class CurveChart : public PackWindow {
protected:
    std::string Catalogue() override { return "curve_packs.json"; }
    // Typed windows pass the range check; an empty one can only come from the program (a
    // loaded session), which writes the edits as they are.
    void SetWindow(const char* from, const char* to, bool typed) {
        if (typed) {
            f->edInitSOC->UserSetText(from);
            f->edTargetSOC->UserSetText(to);
        } else {
            f->edInitSOC->SetText(from);
            f->edTargetSOC->SetText(to);
        }
    }
    std::string Caption() const { return f->lblChargeCurve->Caption(); }
    static std::vector<std::pair<double, double>> Points(const TChartSeries* s) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < s->Count(); ++i) p.emplace_back(s->XValue(i), s->YValue(i));
        return p;
    }
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            host.NowMs += 30;
            f->tmPlay->Fire();
        }
    }
};
using XY = std::vector<std::pair<double, double>>;
}  // namespace

TEST_F(CurveChart, WithoutAPackTheChartIsEmptyAndSaysWhy) {
    EXPECT_EQ(f->chChargeCurve->Title(), "Charge curve");
    EXPECT_EQ(Caption(), "Charge curve: apply a pack to see it");
    for (const TChartSeries* s : {f->serCurveKW, f->serCurveWindow, f->serCurveWindowBase, f->serCurveLive})
        EXPECT_EQ(s->Count(), 0) << s->Name();
}

TEST_F(CurveChart, PublishedCurveWindowBandAndCaption) {
    // Flat 100 kW between 10 and 90 % (flat beyond), 50 kWh: 20 -> 80 % is 30 kWh in 18 min.
    ApplyById("zeta_flat_test");
    EXPECT_EQ(Points(f->serCurveKW), (XY{{0, 100}, {10, 100}, {90, 100}, {100, 100}}));
    EXPECT_EQ(Points(f->serCurveWindow), (XY{{20, 100}, {80, 100}}));
    EXPECT_EQ(Points(f->serCurveWindowBase), (XY{{20, 0}, {80, 0}}));
    EXPECT_EQ(f->serCurveWindow->FillTo, f->serCurveWindowBase);
    EXPECT_EQ(Caption(), "Charge curve (published test): 20 \u2192 80\u00A0% in 18\u00A0min, avg 100\u00A0kW");
    EXPECT_EQ(f->lblChargeCurve->Hint(), "Measured: Fixture test bench, 2024, 23 C");
    EXPECT_DOUBLE_EQ(f->chChargeCurve->LeftAxis().Maximum, 110);
    EXPECT_DOUBLE_EQ(f->chChargeCurve->BottomAxis().Maximum, 100);

    // A knee: 150 kW up to 50 %, then linear to 30 kW at 100 %; 60 kWh. By hand:
    // 20..50 % is 18 kWh at 150 kW = 7.2 min; 50..80 % is 0.6 kWh/% x ln(150/78)/2.4 h = 9.81 min.
    ApplyById("zeta_knee_test");
    EXPECT_EQ(Points(f->serCurveWindow), (XY{{20, 150}, {50, 150}, {80, 78}}));
    EXPECT_EQ(Caption(), "Charge curve (published test): 20 \u2192 80\u00A0% in 17\u00A0min, avg 127\u00A0kW");
}

TEST_F(CurveChart, ANewSocWindowMovesBandAndCaption) {
    ApplyById("zeta_flat_test");
    struct Case {
        const char *from, *to;
        XY band;
        std::string caption;
    };
    const Case cases[] = {
        {"10", "90", {{10, 100}, {90, 100}},
         "Charge curve (published test): 10 \u2192 90\u00A0% in 24\u00A0min, avg 100\u00A0kW"},
        {"5", "95", {{5, 100}, {10, 100}, {90, 100}, {95, 100}},
         "Charge curve (published test): 5 \u2192 95\u00A0% in 27\u00A0min, avg 100\u00A0kW"},
        {"80", "20", {}, "Charge curve (published test): no SOC window (80 \u2192 20\u00A0%)"},
        {"20", "20", {}, "Charge curve (published test): no SOC window (20 \u2192 20\u00A0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        SetWindow(c.from, c.to, !c.band.empty());
        EXPECT_EQ(Points(f->serCurveWindow), c.band);
        EXPECT_EQ(f->serCurveWindowBase->Count(), int(c.band.size()));
        EXPECT_EQ(Caption(), c.caption);
    }
}

TEST_F(CurveChart, ModelCurveAndAWindowTheCurveCannotCharge) {
    ApplyById("zeta_plain");
    const TPackChargeCurve model = PackChargeCurve(f->FActivePack);
    ASSERT_FALSE(model.Published);
    EXPECT_EQ(f->serCurveKW->Count(), int(model.Points.size()));
    const TCurveTime t = CurveTime(model.Points, 60, 20, 80);
    EXPECT_EQ(Caption(), Format("Charge curve (model): 20 \u2192 80\u00A0%% in %.0f\u00A0min, avg %.0f\u00A0kW",
                                t.Minutes, t.AvgKW));
    EXPECT_NE(f->lblChargeCurve->Hint().find("Model curve"), std::string::npos);

    ApplyById("zeta_dead");  // no power from 50 % on
    EXPECT_EQ(Caption(),
              "Charge curve (published test): 20 \u2192 80\u00A0% not reachable (0\u00A0kW inside the window)");
    SetWindow("10", "45", true);
    EXPECT_EQ(Caption(), "Charge curve (published test): 10 \u2192 45\u00A0% in 13\u00A0min, avg 95\u00A0kW");
}

TEST_F(CurveChart, TheRunsPowerMovesAlongAndStaysUntilReset) {
    ApplyById("zeta_flat_test");
    f->btnStart->Click();
    ASSERT_TRUE(f->FIsRunning);
    Tick(40);
    ASSERT_EQ(f->serCurveLive->Count(), 1);
    std::vector<double> t, i, v;
    f->FPSEngine->GetTotalWindow(30, t, i, v);
    ASSERT_GE(t.size(), 2u);
    const double meanI = std::accumulate(i.begin(), i.end(), 0.0) / double(i.size());
    // The point sits at the run's SOC; its power is the current at the pack's 800 V.
    EXPECT_NEAR(f->serCurveLive->XValue(0), 100 * f->FSimSOC, 1e-9);
    EXPECT_NEAR(f->serCurveLive->YValue(0), meanI * 800 / 1000, 1e-9);
    EXPECT_GT(f->serCurveLive->XValue(0), 20);
    EXPECT_GE(f->chChargeCurve->LeftAxis().Maximum, f->serCurveLive->YValue(0));

    f->btnStop->Click();
    EXPECT_EQ(f->serCurveLive->Count(), 1);  // the run's last point stays
    const XY last = Points(f->serCurveLive);
    SetWindow("30", "70", true);  // a new window redraws band and caption, not the run
    EXPECT_EQ(Points(f->serCurveLive), last);
    f->btnReset->Click();
    EXPECT_EQ(f->serCurveLive->Count(), 0);
    EXPECT_EQ(f->serCurveKW->Count(), 4);  // the curve itself stays

    // Another pack takes the last run's point away with the old curve.
    f->btnStart->Click();
    Tick(20);
    f->btnStop->Click();
    ASSERT_EQ(f->serCurveLive->Count(), 1);
    ApplyById("zeta_knee_test");
    EXPECT_EQ(f->serCurveLive->Count(), 0);
}
