// Chart routines several features share: the window's own live series, the time axes and
// their labels, and chart invalidation.
#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"

namespace {
// Makes sure `ser` is a fast line series on `chart` with the given style, creating or moving
// it as needed.
void MakeFast(TChart* chart, TChartSeries*& ser, const std::string& name, const std::string& title, TColor color,
              int width, TAxisKind axis) {
    if (!chart) return;
    if (!ser) {
        ser = chart->AddSeries(name, TSeriesKind::FastLine);
        ser->XSorted = false;
        ser->DrawAllPoints = false;
    } else if (ser->ParentChart() != chart) {
        chart->AdoptSeries(ser);
    }
    ser->Title = title;
    ser->Color = color;
    ser->PenWidth = width;
    ser->VertAxis = axis;
    ser->Changed();
}
}  // namespace

void TFormPreview::EnsureSeries() {
    if (FSeriesReady) return;
    MakeFast(chWave, FSerWaveRef, "FSerWaveRef", "Ref", clRed, 2, TAxisKind::Left);
    MakeFast(chWave, FSerWave, "FSerWave", "Wave", clGreen, 2, TAxisKind::Left);
    MakeFast(chT, FSerT, "FSerT", "Temp (C)", clLime, 2, TAxisKind::Left);
    FSeriesReady = true;
}

void TFormPreview::EnsureTempChart() {
    if (!chT) return;
    chT->View3D = false;
    chT->LegendVisible = false;
    chT->SetTitle("Temperature (degC)");
    if (serTemp) {
        serTemp->Title = "TempC";
        serTemp->ShowInLegend = false;
        serTemp->XSorted = false;
        serTemp->PenWidth = 2;
        serTemp->Changed();
    }
}

void TFormPreview::SetupAxes(double /*totalSecs*/) {
    if (chTotal) {
        TChartAxis& b = chTotal->BottomAxis();
        b.SetMinMax(0, 30);
        b.Increment = 5;
        b.GridVisible = true;
        b.MinorTicksVisible = false;
        b.Title = "Time (s)";
        chTotal->LeftAxis().Automatic = true;
        chTotal->RightAxis().Automatic = true;
    }
    ConfigureTimeAxis(chTotal);
    ConfigureTimeAxis(chT);
}

void TFormPreview::ConfigureTimeAxis(TChart* ch) {
    if (!ch) return;
    TChartAxis& b = ch->BottomAxis();
    b.SetMinMax(0, 30);
    b.Increment = 5;
    b.GridCentered = false;
}

void TFormPreview::AxisTimeGetLabel(double /*value*/, std::string& labelText) {
    double v = 0;
    if (!TryStrToFloat(labelText, v, '.')) v = 0;
    labelText = FormatFloat("0", v + FWindowBaseSec);
}

void TFormPreview::InvalidateCharts() {
    DrawReferenceWave();
    for (TChart* ch : {chWave, chTotal, chOCV, chT})
        if (ch) ch->Repaint();
}

void TFormPreview::chkInterpClick() {
    chkInterp->SetCaption(chkInterp->Checked() ? "Linear" : "ZOH");
    DrawReferenceWave();
}

void TFormPreview::PcParamsChange() {
    DrawReferenceWave();
    InvalidateCharts();
}
