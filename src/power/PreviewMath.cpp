#include "power/PreviewMath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "sim/PatternShapes.h"

double PreviewTotalSecFromPeriod(double periodSec) {
    const double p = periodSec > 0 ? periodSec : 0.001;
    if (p < 1) return 1;
    if (p < 10) return 10;
    if (p < 100) return 100;
    return 199;
}

int PreviewSampleCount(double windowSec) {
    const double n = std::round(windowSec * FS_REF);
    return n > 2 ? int(n) : 2;
}

namespace {
// Splits at any of `seps`, skipping empty pieces.
template <class F>
void ForEachPiece(std::string_view text, std::string_view seps, F&& f) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(seps, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) f(text.substr(start, end - start));
        start = end + 1;
    }
}
}  // namespace

std::vector<double> ParseLutPoints(std::string_view text) {
    std::vector<double> out;
    ForEachPiece(text, ",;", [&out](std::string_view piece) {
        double v;
        if (TryStrToFloat(Trim(piece), v, '.')) out.push_back(Clamp01(v));
    });
    return out;
}

double LutPreviewAt(std::span<const double> points, double periodSec, bool linear, double lo, double hi,
                    double tSec) {
    const size_t n = points.size();
    const double ph = Frac(tSec / periodSec);
    const double x = double(n - 1) * ph;
    double fl = std::floor(x);
    if (!(fl > 0)) fl = 0;
    size_t i0 = size_t(fl);
    if (i0 > n - 1) i0 = n - 1;
    const size_t i1 = i0 + 1 < n ? i0 + 1 : n - 1;
    double v = points[i0];
    if (i0 != i1 && linear) {
        const double w = x - double(i0);
        v = (1 - w) * points[i0] + w * points[i1];
    }
    return lo + Clamp01(v) * (hi - lo);
}

std::vector<double> ParsePreviewBezierNumbers(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char ch : text)
        if (ch != '[' && ch != ']') s.push_back(ch);
    std::vector<double> out;
    ForEachPiece(s, ", \t", [&out](std::string_view piece) {
        const std::string item = Trim(piece);
        if (!item.empty()) out.push_back(ReadFloatLocale(item, 0));
    });
    return out;
}

TPreviewFrame PreviewFrameOf(const TRawPattern& p, const TLutPreview& lut) {
    // Periodic shapes show a window that fits their period.
    auto periodic = [](double periodSec, double lo, double hi, const char* format = kPreviewCaption) {
        return TPreviewFrame{PreviewTotalSecFromPeriod(periodSec), lo, hi, format};
    };
    switch (p.Kind) {
        case TPatternKind::Sine: return {p.Sine.FreqHz > 1 ? 1.0 : 10.0, p.Sine.Min, p.Sine.Max};
        case TPatternKind::Superpulse: {
            const auto& s = p.Superpulse;
            return periodic(SuperpulsePeriodSec(s), std::min({s.SuperA, s.TopA, s.BaseA}),
                            std::max({s.SuperA, s.TopA, s.BaseA}), kPreviewCaptionNarrow);
        }
        case TPatternKind::Tangential: {
            const auto& t = p.Tangential;
            return periodic(TangentialPeriodSec(t), std::min(t.BaseA, t.PeakA), std::max(t.BaseA, t.PeakA));
        }
        case TPatternKind::Parabola:
            return periodic(ParabolaPeriodSec(p.Parabola), std::min(p.Parabola.I0, p.Parabola.I1),
                            std::max(p.Parabola.I0, p.Parabola.I1));
        case TPatternKind::Trapezoid:
            return periodic(TrapezoidPeriodSec(p.Trapezoid), p.Trapezoid.BaseA, p.Trapezoid.TopA);
        case TPatternKind::Bezier: return periodic(BezierPeriodSec(p.Bezier), p.Bezier.ScaleMin, p.Bezier.ScaleMax);
        case TPatternKind::Sigmoid: return periodic(SigmoidPeriodSec(p.Sigmoid), p.Sigmoid.I0, p.Sigmoid.I1);
        case TPatternKind::Gaussian: return periodic(GaussianPeriodSec(p.Gaussian), p.Gaussian.Min, p.Gaussian.Max);
        case TPatternKind::DampedSine: {
            const double fHz = p.DampedSine.FreqHz > 0 ? p.DampedSine.FreqHz : 1;
            return {fHz > 1 ? 1.0 : 10.0, p.DampedSine.Min, p.DampedSine.Max};
        }
        case TPatternKind::Exponential:
            return periodic(ExponentialPeriodSec(p.Exponential), p.Exponential.I0, p.Exponential.I1);
        case TPatternKind::Triangle: return periodic(TrianglePeriodSec(p.Triangle), p.Triangle.Min, p.Triangle.Max);
        case TPatternKind::CcCv: {
            const double cc = p.CcCv.CcA;
            return {10.0, std::min(cc, 0.0), std::max(cc, 0.0), kPreviewCaptionCC};
        }
        case TPatternKind::ChemLut: return periodic(lut.PeriodSec, lut.Lo, lut.Hi);
    }
    return {};
}

std::string PreviewCaption(const TRawPattern& p, const TPreviewFrame& frame) {
    if (p.Kind == TPatternKind::CcCv) return Format(frame.Format, p.CcCv.CcA, p.CcCv.CcA);
    return Format(frame.Format, frame.Lo, (frame.Lo + frame.Hi) / 2, frame.Hi);
}

double PreviewValueAt(const TRawPattern& p, const TLutPreview& lut, double tSec) {
    if (p.Kind == TPatternKind::ChemLut) return LutPreviewAt(lut.Points, lut.PeriodSec, lut.Linear, lut.Lo, lut.Hi, tSec);
    return RawPatternAt(p, tSec);
}
