// The OCV chart: the applied pack's curve, the chemistry table without a pack, and the
// series it owns.
#include <gtest/gtest.h>

#include "sim/UChemModel.h"
#include "support/PackWindowFixture.h"

// Start-up builds exactly two chart series with the curve first, and FSerOCV and serOCVLine both
// point at that same curve object.
TEST_F(PackWindow, StartUpLeavesACurveAndAMarkerSeries) {
    ASSERT_EQ(f->chOCV->SeriesCount(), 2);
    EXPECT_EQ(f->FSerOCV, f->chOCV->Series(0));
    EXPECT_EQ(f->serOCVLine, f->FSerOCV);
}

TEST_F(PackWindow, AppliedNmcPackShowsItsCurveAndReplacesForeignSeries) {
    // A series the window did not create; applying a pack rebuilds the chart so that only its own
    // curve and marker remain.
    f->chOCV->AddSeries("stray", TSeriesKind::Line)->AddXY(1, 1);
    ApplyById("zeta_city_2023");  // NMC by default, 400 V by default

    ASSERT_EQ(f->chOCV->SeriesCount(), 2);
    EXPECT_EQ(f->chOCV->FindSeries("stray"), nullptr);
    TChartSeries* curve = f->chOCV->Series(0);
    EXPECT_EQ(f->FSerOCV, curve);
    EXPECT_EQ(f->serOCVLine, curve);
    // 21 points spread over 0 to 100 % give 5 % steps, so point 7 sits at 35 %.
    ASSERT_EQ(curve->Count(), 21);
    EXPECT_DOUBLE_EQ(curve->XValue(0), 0);
    EXPECT_NEAR(curve->YValue(0), 388.64, 1e-9);  // 320 V + 0.78 x 88 V
    EXPECT_DOUBLE_EQ(curve->XValue(20), 100);
    EXPECT_NEAR(curve->YValue(20), 408, 1e-9);
    EXPECT_DOUBLE_EQ(curve->XValue(7), 35);
    EXPECT_EQ(curve->Title, "OCV");
    EXPECT_EQ(curve->Color, clYellow);
    EXPECT_EQ(curve->PenWidth, 2);
    EXPECT_TRUE(curve->Pointer.Visible);
    EXPECT_EQ(curve->Pointer.Style, TPointerStyle::SmallDot);

    // The second series is the SOC marker: it starts empty and draws only its diamond pointer,
    // with no line.
    const TChartSeries* marker = f->chOCV->Series(1);
    EXPECT_EQ(marker->Title, "SOC");
    EXPECT_EQ(marker->Count(), 0);
    EXPECT_FALSE(marker->LineVisible);
    EXPECT_TRUE(marker->Pointer.Visible);
    EXPECT_EQ(marker->Pointer.Style, TPointerStyle::Diamond);
    EXPECT_EQ(marker->Pointer.Size, 6);
    EXPECT_EQ(marker->Pointer.Color, clAqua);
    EXPECT_EQ(marker->Pointer.OutlineColor, clWhite);

    // Both axes are fixed rather than automatic, so the chart keeps its range whatever the curve
    // holds.
    const TChart& ch = *f->chOCV;
    EXPECT_EQ(ch.Title(), "OCV vs SOC -- NMC (City)");
    EXPECT_FALSE(ch.LeftAxis().Automatic);
    EXPECT_DOUBLE_EQ(ch.LeftAxis().Minimum, 312);
    EXPECT_DOUBLE_EQ(ch.LeftAxis().Maximum, 416);
    EXPECT_FALSE(ch.BottomAxis().Automatic);
    EXPECT_DOUBLE_EQ(ch.BottomAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(ch.BottomAxis().Maximum, 100);
    EXPECT_EQ(ch.BottomAxis().Title, "SOC [%]");
    EXPECT_EQ(ch.BottomAxis().LabelsColor, clSilver);
    EXPECT_EQ(ch.LeftAxis().Title, "V (V)");
    EXPECT_EQ(ch.LeftAxis().TitleColor, clYellow);
    EXPECT_EQ(ch.BackColor, clBlack);
    EXPECT_FALSE(ch.LegendVisible);
    EXPECT_FALSE(ch.View3D);
}

TEST_F(PackWindow, WithoutAPackTheChartShowsTheChemistryTable) {
    // With FPackLoaded cleared, the chart draws the chemistry table in FChemP (here the LFP
    // default) instead of a pack's curve.
    f->FPackLoaded = false;
    DefaultChem_LFP(f->FChemP);
    ASSERT_FALSE(f->FChemP.OCV.empty());
    // Series freed behind the window's back are recreated, not dereferenced.
    f->chOCV->FreeAllSeries();
    f->RefreshOCVChart();
    ASSERT_EQ(f->chOCV->SeriesCount(), 2);
    EXPECT_EQ(f->FSerOCV, f->chOCV->Series(0));
    EXPECT_EQ(f->serOCVLine, f->FSerOCV);
    ASSERT_EQ(f->FSerOCV->Count(), int(f->FChemP.OCV.size()));
    for (int i = 0; i < f->FSerOCV->Count(); ++i) {
        // The table stores SOC as a fraction and the chart plots it as a percentage, so x is
        // multiplied by 100.
        EXPECT_DOUBLE_EQ(f->FSerOCV->XValue(i), 100 * f->FChemP.OCV[size_t(i)].x);
        EXPECT_DOUBLE_EQ(f->FSerOCV->YValue(i), f->FChemP.OCV[size_t(i)].y);
    }

    // An empty table still leaves the curve series in place; it just has no points.
    f->FChemP.OCV.clear();
    f->RefreshOCVChart();
    EXPECT_EQ(f->FSerOCV->Count(), 0);
}
