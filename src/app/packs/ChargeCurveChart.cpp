// The small "Charge curve" chart beside the OCV chart: the applied pack's charge curve (kW
// against SOC), the session's SOC window shaded under it, the run's power as a moving point,
// and a caption with the curve's time and average power for the window.
#include <algorithm>
#include <cmath>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "packs/uChargeCurveModel.h"
#include "power/LiveChartStyle.h"
#include "ui/EditValues.h"

namespace {

constexpr TColor kCurveColor = 0xFFA000;  // orange: apart from the source colours and the OCV yellow

// The drawn curve runs over 0..100 %: flat beyond the first and last point, as the curve
// time counts it.
void FillCurve(TChartSeries& s, const TChargeCurvePoints& pts) {
    s.Clear();
    if (pts.empty()) return;
    if (pts.front().SocPct > 0) s.AddXY(0, pts.front().KW);
    for (const TCurvePoint& p : pts) s.AddXY(p.SocPct, p.KW);
    if (pts.back().SocPct < 100) s.AddXY(100, pts.back().KW);
}

// The window's band: the curve from `from` to `to` over a zero line with the same x values.
void FillWindow(TChartSeries& top, TChartSeries& base, const TChargeCurvePoints& pts, double from, double to) {
    std::vector<double> x, y;
    if (to > from) {
        x.push_back(from);
        for (const TCurvePoint& p : pts)
            if (p.SocPct > from && p.SocPct < to) x.push_back(p.SocPct);
        x.push_back(to);
        for (double s : x) y.push_back(CurveKWAt(pts, s));
    }
    base.SetData(x, std::vector<double>(x.size(), 0.0));
    top.SetData(std::move(x), std::move(y));
}

std::string Pct(double v) { return FormatFloat("0.#", v); }

// A figure and its unit stay on one line when the caption wraps.
constexpr const char* kUnitSpace = "\u00A0";

std::string CurveCaption(const TPackChargeCurve& c, double usableKWh, double from, double to) {
    const std::string head = std::string("Charge curve (") + (c.Published ? "published test" : "model") + "): ";
    const std::string window = Pct(from) + " \u2192 " + Pct(to) + kUnitSpace + "%";
    if (!(to > from)) return head + "no SOC window (" + window + ")";
    if (!(usableKWh > 0)) return head + window + ", usable energy unknown";
    const TCurveTime t = CurveTime(c.Points, usableKWh, from, to);
    if (!t.Finite()) return head + window + " not reachable (0" + kUnitSpace + "kW inside the window)";
    return head + window + " in " + FormatFloat("0", t.Minutes) + kUnitSpace + "min, avg " +
           FormatFloat("0", t.AvgKW) + kUnitSpace + "kW";
}

double PeakKW(const TChargeCurvePoints& pts) {
    double peak = 0;
    for (const TCurvePoint& p : pts) peak = std::max(peak, p.KW);
    return peak;
}

// Room above the highest of the curve and the run's point.
double PowerAxisTop(double kw) { return kw > 0 ? 1.1 * kw : 1; }

}  // namespace

void TFormPreview::SetupChargeCurveChart() {
    if (!chChargeCurve) return;
    TChart& ch = *chChargeCurve;
    ch.BeginUpdate();
    StyleDarkChart(ch, true);
    ch.SetTitle("Charge curve");
    TChartAxis& b = ch.BottomAxis();
    b.Title = "SOC [%]";
    b.AxisColor = b.LabelsColor = clSilver;
    b.SetMinMax(0, 100);
    TChartAxis& l = ch.LeftAxis();
    l.Title = "P (kW)";
    l.SetColors(kCurveColor);
    l.SetMinMax(0, 1);

    serCurveWindowBase->Color = serCurveWindow->Color = kCurveColor;
    serCurveWindow->FillTo = serCurveWindowBase;
    serCurveWindow->FillAlpha = 80;
    for (TChartSeries* s : {serCurveWindowBase, serCurveWindow}) s->ShowInLegend = false;
    serCurveKW->Color = kCurveColor;
    serCurveKW->PenWidth = 2;
    serCurveKW->XSorted = true;
    serCurveLive->LineVisible = false;
    serCurveLive->Pointer = TSeriesPointer{true, TPointerStyle::Diamond, 5, clAqua, clWhite};
    for (TChartSeries* s : {serCurveWindowBase, serCurveWindow, serCurveKW, serCurveLive}) s->Changed();
    ch.EndUpdate();

    // Called once at start-up: a new SOC window, typed or loaded, moves band and caption.
    for (TEdit* e : {edInitSOC, edTargetSOC})
        if (e) e->AddObserver([this](TControl&, TProp p) {
            if (p == TProp::Text) RefreshChargeCurveChart();
        });
}

void TFormPreview::RefreshChargeCurveChart() {
    if (!chChargeCurve) return;
    chChargeCurve->BeginUpdate();
    // The run's point belongs to the pack it ran with; a new SOC window leaves it.
    const std::string packID = FPackLoaded ? FActivePack.PackID : std::string();
    if (packID != FCurveChartPackID || !FPackLoaded) serCurveLive->Clear();
    FCurveChartPackID = packID;
    if (!FPackLoaded) {
        for (TChartSeries* s : {serCurveWindowBase, serCurveWindow, serCurveKW}) s->Clear();
        chChargeCurve->LeftAxis().SetMinMax(0, 1);
        lblChargeCurve->SetCaption("Charge curve: apply a pack to see it");
        chChargeCurve->EndUpdate();
        return;
    }
    const TPackChargeCurve curve = PackChargeCurve(FActivePack);
    const double from = EditF(edInitSOC, 20), to = EditF(edTargetSOC, 80);
    FillCurve(*serCurveKW, curve.Points);
    FillWindow(*serCurveWindow, *serCurveWindowBase, curve.Points, std::clamp(from, 0.0, 100.0),
               std::clamp(to, 0.0, 100.0));
    chChargeCurve->LeftAxis().SetMinMax(0, PowerAxisTop(PeakKW(curve.Points)));
    lblChargeCurve->SetCaption(CurveCaption(curve, FActivePack.UsableKWh, from, to));
    lblChargeCurve->SetHint(curve.Published
                                ? "Measured: " + curve.Source
                                : "Model curve of the pack's class: plateau at the peak power, knee, taper and "
                                  "floor, from chemistry, voltage class, peak kW and usable kWh");
    chChargeCurve->EndUpdate();
}

void TFormPreview::UpdateChargeCurveLivePoint() {
    if (!chChargeCurve || !FPackLoaded || FSessionCount < 1 || !std::isfinite(FLiveMeanTotalI)) return;
    // A pack taken over from elsewhere during the run (a chemistry template) redraws the curve.
    if (FCurveChartPackID != FActivePack.PackID) RefreshChargeCurveChart();
    // The power as the run counts charge: current at the pack's nominal voltage, as the curve
    // time does.
    const double kw = FLiveMeanTotalI * PackVoltageOr400(FActivePack) / 1000;
    chChargeCurve->BeginUpdate();
    serCurveLive->Clear();
    serCurveLive->AddXY(100 * std::clamp(FSimSOC, 0.0, 1.0), kw);
    TChartAxis& l = chChargeCurve->LeftAxis();
    if (kw * 1.05 > l.Maximum) l.SetMinMax(0, PowerAxisTop(kw));
    chChargeCurve->EndUpdate();
}
