// The small "OCV vs SOC" chart: the active pack's open-circuit curve, or the OCV table of
// the chemistry parameters when no pack is applied. Its second series is the live
// state-of-charge marker that the run's chart refresh moves.
#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "power/LiveChartStyle.h"

namespace {

bool ChartHolds(const TChart& ch, const TChartSeries* s) {
    if (!s) return false;
    // Compares addresses only: `s` may already have been freed with the chart's series.
    for (int i = 0; i < ch.SeriesCount(); ++i)
        if (ch.Series(i) == s) return true;
    return false;
}

void StyleOcvChart(TChart& ch) {
    StyleDarkChart(ch, true);
    ch.BackWallVisible = true;
    TChartAxis& b = ch.BottomAxis();
    b.Title = "SOC [%]";
    b.AxisColor = b.LabelsColor = clSilver;
    TChartAxis& l = ch.LeftAxis();
    l.Title = "V (V)";
    l.SetColors(clYellow);
}

}  // namespace

void TFormPreview::SetupOCVChart() {
    if (!chOCV) return;
    chOCV->BeginUpdate();
    StyleOcvChart(*chOCV);
    chOCV->BottomAxis().Automatic = true;
    chOCV->LeftAxis().Automatic = true;

    // Other code may have hung series on this chart; start from a clean slate and keep
    // no pointer to what is freed.
    chOCV->FreeAllSeries();
    FSerOCV = serOCVLine = nullptr;

    TChartSeries* curve = chOCV->AddSeries("serOCVLine", TSeriesKind::Line);
    curve->Title = "OCV";
    curve->Color = clYellow;
    curve->PenWidth = 2;
    curve->Pointer.Visible = false;
    curve->XSorted = true;
    curve->Changed();

    TChartSeries* marker = chOCV->AddSeries("serOCVSoc", TSeriesKind::Point);
    marker->Title = "SOC";
    marker->LineVisible = false;
    marker->Pointer.Visible = true;
    marker->Pointer.Style = TPointerStyle::Diamond;
    marker->Pointer.Size = 6;
    marker->Pointer.Color = clAqua;
    marker->Pointer.OutlineColor = clWhite;
    marker->Changed();

    FSerOCV = serOCVLine = curve;
    chOCV->EndUpdate();
}

void TFormPreview::RefreshOCVChart() {
    if (!chOCV) return;
    if (!ChartHolds(*chOCV, FSerOCV)) SetupOCVChart();
    serOCVLine = FSerOCV;

    chOCV->BeginUpdate();
    FSerOCV->Clear();
    if (FPackLoaded) {
        const double vN = PackVoltageOr400(FActivePack);
        for (const TPointD& p : PackOcvCurve(FActivePack.ChemHint, vN)) FSerOCV->AddXY(p.x, p.y);
        chOCV->BottomAxis().SetMinMax(0, 100);
        chOCV->LeftAxis().SetMinMax(0.78 * vN, 1.04 * vN);
        chOCV->SetTitle(Format("OCV vs SOC -- %s (%s)", FActivePack.ChemHint, FActivePack.ModelName));
        FSerOCV->Color = clYellow;
        FSerOCV->PenWidth = 2;
        FSerOCV->Pointer.Visible = true;
        FSerOCV->Pointer.Style = TPointerStyle::SmallDot;
        FSerOCV->Pointer.Color = clYellow;
        FSerOCV->Changed();
        StyleOcvChart(*chOCV);
    } else {
        for (const TPointD& p : FChemP.OCV) FSerOCV->AddXY(100 * p.x, p.y);
    }
    chOCV->EndUpdate();
}
