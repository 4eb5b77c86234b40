// Pattern preview: a few seconds of the active tab's pattern on chWave, the tab's caption
// and the previewed mean current FrefAvgA. The values come from the shape functions with
// the preview's settings (ReadPatternSettings(true)); only the Custom LUT point list, the
// CC_CV set point and the chemistry template are played here.
#include <algorithm>
#include <vector>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "power/LiveChartStyle.h"
#include "power/PreviewMath.h"
#include "sim/PatternShapes.h"

namespace {

// Samples value(t_i) at t_i = i / FS_REF over a W-second window into the chart's reference
// series (one notification) and fixes the axes; returns the mean of the samples.
// `samplesOut`, when given, receives a copy of the values.
template <class F>
double PlotPreview(TFormPreview& f, double W, double lo, double hi, double bottomIncrement, F&& value,
                   std::vector<double>* samplesOut = nullptr) {
    const int n = PreviewSampleCount(W);
    std::vector<double> x, y;
    x.reserve(size_t(n));
    y.reserve(size_t(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / FS_REF;
        const double v = value(t);
        x.push_back(t);
        y.push_back(v);
        sum += v;
    }
    if (samplesOut) *samplesOut = y;
    f.FSerWaveRef->SetData(std::move(x), std::move(y));

    f.chWave->LeftAxis().SetMinMax(std::min(lo - 0.5, 0.0), hi + 0.5);
    TChartAxis& b = f.chWave->BottomAxis();
    b.SetMinMax(0, W > 0 ? W : 1);
    b.LabelsFormat = "0.0";
    b.Increment = bottomIncrement;
    f.chWave->Repaint();
    return sum / double(n);
}

// A loaded chemistry template plays its table, scaled by the LUT edits, and the samples
// become the run's reference wave.
void DrawChemTemplateWave(TFormPreview& f) {
    double cycleMs = f.FChemCycleMs;
    const double durMs = EditF(f.EdLUTDur, 0);
    if (durMs > 0) cycleMs = durMs;
    double periodSec = cycleMs / 1000;
    if (!(periodSec > 1e-9)) periodSec = 1;
    const double W = PreviewTotalSecFromPeriod(periodSec);
    const double lo = EditF(f.EdLUTMin, f.FChemImin);
    const double hi = EditF(f.EdLUTMax, f.FChemImax);
    const TChemLutParams lut{f.FChemValid, f.FChemLUT, cycleMs, lo, hi};
    const double inc = W <= 1 ? 0.1 : W <= 10 ? 1 : W <= 100 ? 10 : 20;
    std::vector<double> samples;
    const double mean =
        PlotPreview(f, W, lo, hi, inc, [&lut](double t) { return ::ChemLutAtTime(lut, t); }, &samples);
    f.FWave = std::move(samples);
    f.FFs = FS_REF;
    if (f.lblsineavg) f.lblsineavg->SetCaption(Format(kPreviewCaption, lo, mean, hi));
}

// The Custom LUT tab: the template's table and range when one is loaded, else the tab's edits.
// False when fewer than two points are left to play.
bool ReadLutPreview(const TFormPreview& f, TLutPreview& lut) {
    const bool fromTemplate = f.FChemValid && f.FChemLUT.size() >= 2;
    double cycleMs;
    if (fromTemplate) {
        lut.Lo = f.FChemImin;
        lut.Hi = f.FChemImax;
        cycleMs = f.FChemCycleMs;
    } else {
        lut.Lo = EditFLocale(f.EdLUTMin, PatternPreviewFallback("EdLUTMin"));
        lut.Hi = EditFLocale(f.EdLUTMax, PatternPreviewFallback("EdLUTMax"));
        cycleMs = EditFLocale(f.EdLUTDur, PatternPreviewFallback("EdLUTDur"));
    }
    if (!(cycleMs > 0)) cycleMs = 200;
    lut.PeriodSec = cycleMs / 1000;
    lut.Points = ParseLutPoints(f.EdLUTPoints ? f.EdLUTPoints->Text() : std::string());
    if (lut.Points.size() < 2 && fromTemplate) lut.Points = f.FChemLUT;
    if (lut.Points.size() < 2) return false;
    lut.Linear = f.chkInterp && f.chkInterp->Checked();
    return true;
}

// The point lists the tab's edits hold: the Bezier control values or the Custom LUT.
// False when the list cannot be played.
bool ReadPointLists(const TFormPreview& f, TRawPattern& p, TLutPreview& lut) {
    if (p.Kind == TPatternKind::Bezier)
        return f.EdBezPoints && SetBezierPoints(p.Bezier, ParsePreviewBezierNumbers(f.EdBezPoints->Text()));
    if (p.Kind == TPatternKind::ChemLut) return ReadLutPreview(f, lut);
    return true;
}

// The label under the tab that shows the preview's range.
TLabel* CaptionLabel(const TFormPreview& f, TPatternKind kind) {
    return f.Find<TLabel>(PatternKindInfo(kind).AvgLabel);
}
}  // namespace

void TFormPreview::DrawReferenceWave() {
    if (!FSeriesReady || !FSerWaveRef || !chWave) return;
    // With the chemistry document kind selected a loaded template plays on every tab.
    if (TemplatePlaysOnEveryTab()) return DrawChemTemplateWave(*this);

    TRawPattern p = ReadPatternSettings(true);
    TLutPreview lut;
    if (!ReadPointLists(*this, p, lut)) return;  // nothing to play: the preview stays as it was
    const TPreviewFrame frame = PreviewFrameOf(p, lut);
    const double inc = frame.WindowSec <= 1 ? 0.1 : 1;
    const double mean = PlotPreview(*this, frame.WindowSec, frame.Lo, frame.Hi, inc,
                                    [&](double t) { return PreviewValueAt(p, lut, t); });
    FrefAvgA = std::max(mean, 1e-12);
    if (TLabel* label = CaptionLabel(*this, p.Kind)) label->SetCaption(PreviewCaption(p, frame));
}

std::vector<double> TFormPreview::ParsePoints(const std::string& text) { return ParseLutPoints(text); }

void TFormPreview::ApplyFixedAxes() {
    if (!chTotal) return;
    // The voltage axis keeps the span the refresh gives it around the pack's voltage: the
    // run's bounds (a few volts) would push the pack voltage trace off the chart.
    SetVoltageAxisSpan(chTotal->RightAxis(), ChartNominalV());
    chTotal->LeftAxis().Automatic = true;
}

void TFormPreview::EdSineChange() { DrawReferenceWave(); }

void TFormPreview::EdLUTDurExit() {
    ApplyBMSDurationLimits();
    if (btnCalcCharge) btnCalcChargeClick();
}

// A new scale changes the charge the pattern delivers: the charge time follows.
void TFormPreview::EdLUTMaxExit() {
    if (btnCalcCharge) btnCalcChargeClick();
}

void TFormPreview::EdLUTMinExit() {
    if (btnCalcCharge) btnCalcChargeClick();
}
