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
#include "power/PreviewMath.h"
#include "sim/PatternShapes.h"

namespace {
constexpr const char* kCaption3 = "Min %.2f A   |   Avg %.2f A   |   Max %.2f A";
constexpr const char* kCaption2 = "Min %.2f A  |  Avg %.2f A  |  Max %.2f A";
constexpr const char* kCaptionCC = "CC %.2f A   |   Avg %.2f A";

// The preview's number reader: regional format only.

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

// What the active tab shows: its window, the caption's range and the caption label.
struct TabPreview {
    double windowSec = 0;
    double lo = 0, hi = 0;
    TLabel* label = nullptr;
    const char* format = kCaption3;
};
}  // namespace

void TFormPreview::DrawReferenceWave() {
    if (!FSeriesReady || !FSerWaveRef || !chWave) return;

    // A loaded chemistry template with the chemistry document kind selected plays the
    // template's table on every tab and becomes the run's reference wave.
    if (CurrentJsonKind() == jkChem && FChemValid) {
        double cycleMs = FChemCycleMs;
        const double durMs = EditF(EdLUTDur, 0);
        if (durMs > 0) cycleMs = durMs;
        double periodSec = cycleMs / 1000;
        if (!(periodSec > 1e-9)) periodSec = 1;
        const double W = PreviewTotalSecFromPeriod(periodSec);
        const double lo = EditF(EdLUTMin, FChemImin);
        const double hi = EditF(EdLUTMax, FChemImax);
        const TChemLutParams lut{FChemValid, FChemLUT, cycleMs, lo, hi};
        const double inc = W <= 1 ? 0.1 : W <= 10 ? 1 : W <= 100 ? 10 : 20;
        std::vector<double> samples;
        const double mean =
            PlotPreview(*this, W, lo, hi, inc, [&lut](double t) { return ::ChemLutAtTime(lut, t); }, &samples);
        FWave = std::move(samples);
        FFs = FS_REF;
        if (lblsineavg) lblsineavg->SetCaption(Format(kCaption3, lo, mean, hi));
        return;
    }

    TRawPattern p = ReadPatternSettings(true);
    TabPreview tp;
    double periodSec = 0;
    std::vector<double> lutPoints;
    double lutPeriodSec = 1;
    bool lutLinear = false;

    switch (p.Kind) {
        case TPatternKind::Sine:
            tp = {p.Sine.FreqHz > 1 ? 1.0 : 10.0, p.Sine.Min, p.Sine.Max, lblsineavg};
            break;
        case TPatternKind::Superpulse: {
            const auto& s = p.Superpulse;
            periodSec = SuperpulsePeriodSec(s);
            tp.lo = std::min({s.SuperA, s.TopA, s.BaseA});
            tp.hi = std::max({s.SuperA, s.TopA, s.BaseA});
            tp.label = lblSuperAvgI;
            tp.format = kCaption2;
            break;
        }
        case TPatternKind::Tangential:
            periodSec = TangentialPeriodSec(p.Tangential);
            tp.lo = std::min(p.Tangential.BaseA, p.Tangential.PeakA);
            tp.hi = std::max(p.Tangential.BaseA, p.Tangential.PeakA);
            tp.label = lblTangAvgI;
            break;
        case TPatternKind::Parabola:
            periodSec = ParabolaPeriodSec(p.Parabola);
            tp.lo = std::min(p.Parabola.I0, p.Parabola.I1);
            tp.hi = std::max(p.Parabola.I0, p.Parabola.I1);
            tp.label = lblParapAvgI;
            break;
        case TPatternKind::Trapezoid:
            periodSec = TrapezoidPeriodSec(p.Trapezoid);
            tp.lo = p.Trapezoid.BaseA;
            tp.hi = p.Trapezoid.TopA;
            tp.label = lblTrapAvgI;
            break;
        case TPatternKind::Bezier:
            // A point list that is too short or uneven leaves the preview as it was.
            if (!EdBezPoints || !SetBezierPoints(p.Bezier, ParsePreviewBezierNumbers(EdBezPoints->Text()))) return;
            periodSec = BezierPeriodSec(p.Bezier);
            tp.lo = p.Bezier.ScaleMin;
            tp.hi = p.Bezier.ScaleMax;
            tp.label = lblBezierAvgI;
            break;
        case TPatternKind::Sigmoid:
            periodSec = SigmoidPeriodSec(p.Sigmoid);
            tp.lo = p.Sigmoid.I0;
            tp.hi = p.Sigmoid.I1;
            tp.label = lblSigmoidAvgI;
            break;
        case TPatternKind::Gaussian:
            periodSec = GaussianPeriodSec(p.Gaussian);
            tp.lo = p.Gaussian.Min;
            tp.hi = p.Gaussian.Max;
            tp.label = lblGaussianAvgI;
            break;
        case TPatternKind::DampedSine: {
            const double fHz = p.DampedSine.FreqHz > 0 ? p.DampedSine.FreqHz : 1;
            tp = {fHz > 1 ? 1.0 : 10.0, p.DampedSine.Min, p.DampedSine.Max, lblDampedAvgI};
            break;
        }
        case TPatternKind::Exponential:
            periodSec = ExponentialPeriodSec(p.Exponential);
            tp.lo = p.Exponential.I0;
            tp.hi = p.Exponential.I1;
            tp.label = lblExpAvgI;
            break;
        case TPatternKind::Triangle:
            periodSec = TrianglePeriodSec(p.Triangle);
            tp.lo = p.Triangle.Min;
            tp.hi = p.Triangle.Max;
            tp.label = lblTriangleAvgI;
            break;
        case TPatternKind::CcCv: {
            const double cc = p.CcCv.CcA;
            tp = {10.0, std::min(cc, 0.0), std::max(cc, 0.0), lblsineavg, kCaptionCC};
            break;
        }
        case TPatternKind::ChemLut: {
            const bool fromTemplate = FChemValid && FChemLUT.size() >= 2;
            double cycleMs;
            if (fromTemplate) {
                tp.lo = FChemImin;
                tp.hi = FChemImax;
                cycleMs = FChemCycleMs;
            } else {
                tp.lo = EditFLocale(EdLUTMin, 3);
                tp.hi = EditFLocale(EdLUTMax, 5);
                cycleMs = EditFLocale(EdLUTDur, 200);
            }
            if (!(cycleMs > 0)) cycleMs = 200;
            periodSec = lutPeriodSec = cycleMs / 1000;
            lutPoints = ParsePoints(EdLUTPoints ? EdLUTPoints->Text() : std::string());
            if (lutPoints.size() < 2 && fromTemplate) lutPoints = FChemLUT;
            if (lutPoints.size() < 2) return;  // nothing to play: the preview stays as it was
            lutLinear = chkInterp && chkInterp->Checked();
            tp.label = lblCustomAvgI;
            break;
        }
    }
    if (tp.windowSec <= 0) tp.windowSec = PreviewTotalSecFromPeriod(periodSec);

    const double W = tp.windowSec;
    const double inc = W <= 1 ? 0.1 : 1;
    double mean;
    if (p.Kind == TPatternKind::ChemLut) {
        mean = PlotPreview(*this, W, tp.lo, tp.hi, inc, [&](double t) {
            return LutPreviewAt(lutPoints, lutPeriodSec, lutLinear, tp.lo, tp.hi, t);
        });
    } else {
        mean = PlotPreview(*this, W, tp.lo, tp.hi, inc, [&p](double t) { return RawPatternAt(p, t); });
    }
    FrefAvgA = std::max(mean, 1e-12);

    if (tp.label) {
        if (p.Kind == TPatternKind::CcCv) tp.label->SetCaption(Format(tp.format, p.CcCv.CcA, p.CcCv.CcA));
        else tp.label->SetCaption(Format(tp.format, tp.lo, (tp.lo + tp.hi) / 2, tp.hi));
    }
}

std::vector<double> TFormPreview::ParsePoints(const std::string& text) { return ParseLutPoints(text); }

void TFormPreview::ApplyFixedAxes() {
    if (!chTotal) return;
    chTotal->RightAxis().SetMinMax(0, VmaxLim + 2);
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
