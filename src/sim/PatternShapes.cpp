#include "sim/PatternShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "common/Locale.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "common/StrUtil.h"

namespace {

constexpr double kPi = std::numbers::pi;

double OrIfNotPositive(double x, double fallback) { return x > 0 ? x : fallback; }

// Position in a cycle of cMs milliseconds, in ms.
double CyclePosMs(double tSec, double cMs) { return Frac(tSec / (cMs / 1000.0)) * cMs; }

}  // namespace

double EaseCos01(double s) { return 0.5 - 0.5 * std::cos(kPi * Clamp01(s)); }

double Frac(double x) { return x - std::trunc(x); }

// ---------------------------------------------------------------------------------------------

double SineAt(const TSineParams& p, double tSec) {
    const double mid = (p.Min + p.Max) / 2, amp = (p.Max - p.Min) / 2;
    return mid + amp * std::sin(2 * kPi * p.FreqHz * tSec);
}

double SuperpulsePeriodSec(const TSuperpulseParams& p) {
    const double c = NonNeg(p.BaseMs) + NonNeg(p.RiseMs) + NonNeg(p.TopMs) + NonNeg(p.FallMs) + NonNeg(p.GapMs);
    return OrIfNotPositive(c, 1.0) / 1000.0;
}

double SuperpulseAt(const TSuperpulseParams& p, double tSec) {
    const double baseMs = NonNeg(p.BaseMs), rise = NonNeg(p.RiseMs), top = NonNeg(p.TopMs);
    const double fall = NonNeg(p.FallMs), gap = NonNeg(p.GapMs), superMs = NonNeg(p.SuperMs);
    const double c = OrIfNotPositive(baseMs + rise + top + fall + gap, 1.0);
    const double pos = CyclePosMs(tSec, c);
    const double r0 = baseMs, r1 = r0 + rise, r2 = r1 + top, r3 = r2 + fall;

    if (pos < r0) return p.BaseA;
    if (pos < r1) {
        const double u = (pos - r0) / std::max(rise, 1e-6);
        const double s = p.Soft ? EaseCos01(u) : Clamp01(u);
        return p.BaseA + s * (p.TopA - p.BaseA);
    }
    if (pos < r2) {
        if (superMs > 0) {
            double ws, we;
            if (p.Soft) {
                ws = r1;
                we = r2;
            } else {
                const double centre = r1 + top / 2, half = std::min(superMs / 2, top / 2);
                ws = centre - half;
                we = centre + half;
            }
            if (pos >= ws && pos <= we) {
                if (!p.Soft) return p.SuperA;
                const double w = (pos - ws) / std::max(we - ws, 1e-6);
                const double z = 2 * w - 1;
                return p.TopA + std::max(0.0, 1 - z * z) * (p.SuperA - p.TopA);
            }
        }
        return p.TopA;
    }
    if (pos < r3) {
        const double u = (pos - r2) / std::max(fall, 1e-6);
        const double s = p.Soft ? EaseCos01(1 - u) : 1 - Clamp01(u);
        return p.BaseA + s * (p.TopA - p.BaseA);
    }
    return p.BaseA;
}

// ---------------------------------------------------------------------------------------------

TTanProfile TanProfileFromText(std::string_view text) {
    const std::string s = LowerCase(Trim(text));
    if (s == "exp(k)") return TTanProfile::Exp;
    if (s == "sigmoid(k)") return TTanProfile::Sigmoid;
    if (s == "smoothstep") return TTanProfile::Smoothstep;
    return TTanProfile::Power;
}

double TangentialPeriodSec(const TTangentialParams& p) {
    return OrIfNotPositive(NonNeg(p.RiseMs) + NonNeg(p.HoldMs) + NonNeg(p.FallMs), 1.0) / 1000.0;
}

double TangentialAt(const TTangentialParams& p, double tSec) {
    const double rise = NonNeg(p.RiseMs), hold = NonNeg(p.HoldMs), fall = NonNeg(p.FallMs);
    const double k = OrIfNotPositive(p.K, 1.0);
    const double c = OrIfNotPositive(rise + hold + fall, 1.0);
    const double pos = CyclePosMs(tSec, c);

    double y01 = 0;  // past the fall (only reachable through rounding at the cycle's end)
    if (pos < rise) {
        const double u = pos / std::max(rise, 1e-6);
        switch (p.Profile) {
            case TTanProfile::Exp: {
                const double d = std::exp(k) - 1;
                y01 = std::fabs(d) < 1e-9 ? u : (std::exp(k * u) - 1) / d;
                break;
            }
            case TTanProfile::Sigmoid: y01 = std::sin(u * kPi / 2); break;
            case TTanProfile::Smoothstep: y01 = u * u; break;
            case TTanProfile::Power: y01 = std::pow(u, k); break;
        }
    } else if (pos < rise + hold) {
        y01 = 1;
    } else if (pos < c) {
        const double v = (pos - rise - hold) / std::max(fall, 1e-6);
        switch (p.Profile) {
            case TTanProfile::Exp: {
                const double d = std::exp(k) - 1;
                y01 = std::fabs(d) < 1e-9 ? 1 - v : 1 - (std::exp(k * v) - 1) / d;
                break;
            }
            case TTanProfile::Sigmoid: y01 = std::cos(v * kPi / 2); break;
            case TTanProfile::Smoothstep: y01 = 1 - v * v; break;
            case TTanProfile::Power: y01 = std::pow(1 - v, k); break;
        }
    }
    return p.BaseA + Clamp01(y01) * (p.PeakA - p.BaseA);
}

// ---------------------------------------------------------------------------------------------

double ParabolaPeriodSec(const TParabolaParams& p) { return OrIfNotPositive(p.DurMs, 200.0) / 1000.0; }

double ParabolaAt(const TParabolaParams& p, double tSec) {
    const double curv = OrIfNotPositive(p.Curv, 1.0);
    const double ph = Frac(tSec / ParabolaPeriodSec(p));
    const double s = ph <= 0.5 ? std::pow(2 * ph, curv) : std::pow(1 - 2 * (ph - 0.5), curv);
    return p.I0 + s * (p.I1 - p.I0);
}

// ---------------------------------------------------------------------------------------------

double TrapezoidPeriodSec(const TTrapezoidParams& p) {
    return (OrIfNotPositive(p.RiseMs, 1.0) + OrIfNotPositive(p.TopMs, 1.0) + OrIfNotPositive(p.FallMs, 1.0) +
            OrIfNotPositive(p.BottomMs, 1.0)) / 1000.0;
}

double TrapezoidAt(const TTrapezoidParams& p, double tSec) {
    const double rise = OrIfNotPositive(p.RiseMs, 1.0), top = OrIfNotPositive(p.TopMs, 1.0);
    const double fall = OrIfNotPositive(p.FallMs, 1.0), bottom = OrIfNotPositive(p.BottomMs, 1.0);
    const double c = rise + top + fall + bottom;
    const double div = p.WholeMsBoundaries ? std::max(1.0, RoundHalfEvenD(c)) : c;
    const double pR = rise / div, pT = pR + top / div, pF = pT + fall / div;
    const double ph = Frac(tSec / (c / 1000.0));
    const double g = p.RampGuard;

    if (ph < pR) return p.BaseA + (p.TopA - p.BaseA) * ph / std::max(pR, g);
    if (ph < pT) return p.TopA;
    if (ph < pF) return p.TopA - (p.TopA - p.BaseA) * (ph - pT) / std::max(pF - pT, g);
    return p.BaseA;
}

// ---------------------------------------------------------------------------------------------

std::vector<double> ScanBezierNumbers(std::string_view text) {
    auto inRun = [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'E' || ch == 'e';
    };
    std::vector<double> out;
    size_t i = 0;
    while (i < text.size()) {
        if (!inRun(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && inRun(text[j])) ++j;
        double v;
        if (TrySafeStrToF(text.substr(i, j - i), v)) out.push_back(v);
        i = j;
    }
    return out;
}

bool SetBezierPoints(TBezierParams& p, std::span<const double> numbers) {
    p.Y.clear();
    if (numbers.size() < 4 || numbers.size() % 2 != 0) return false;
    p.Y.reserve(numbers.size() / 2);
    for (size_t i = 1; i < numbers.size(); i += 2) p.Y.push_back(numbers[i]);
    return true;
}

double BezierPeriodSec(const TBezierParams& p) {
    return OrIfNotPositive(p.DurMs, OrIfNotPositive(p.DurFallbackMs, 2000.0)) / 1000.0;
}

double BezierAt(const TBezierParams& p, double tSec) {
    const size_t n = p.Y.size();
    if (n < 2) return p.ScaleMin;
    const double ph = Frac(tSec / BezierPeriodSec(p));

    // de Casteljau needs a scratch copy; point lists are short, so a stack buffer serves and a
    // per-thread buffer (grown once) covers the rare long list without allocating per call.
    constexpr size_t kStack = 64;
    double stackBuf[kStack];
    double* y = stackBuf;
    if (n > kStack) {
        thread_local std::vector<double> heapBuf;
        if (heapBuf.size() < n) heapBuf.resize(n);
        y = heapBuf.data();
    }
    std::copy(p.Y.begin(), p.Y.end(), y);
    for (size_t r = 1; r < n; ++r)
        for (size_t j = 0; j + r < n; ++j) y[j] = (1 - ph) * y[j] + ph * y[j + 1];
    return p.ScaleMin + Clamp01(y[0]) * (p.ScaleMax - p.ScaleMin);
}

// ---------------------------------------------------------------------------------------------

double DampedSineAt(const TDampedSineParams& p, double tSec) {
    const double f = OrIfNotPositive(p.FreqHz, 1.0);
    const double tau = p.TauSec > 1e-6 ? p.TauSec : 0.001;
    const double tl = p.RestartEachPeriod ? Frac(tSec * f) / f : tSec;
    double v = (p.Min + p.Max) / 2 +
               (p.Max - p.Min) / 2 * std::exp(-tl / tau) * std::sin(2 * kPi * f * tl + p.PhaseDeg * kPi / 180);
    if (p.LimitToRange) v = std::clamp(v, std::min(p.Min, p.Max), std::max(p.Min, p.Max));
    return v;
}

// ---------------------------------------------------------------------------------------------

double TrianglePeriodSec(const TTriangleParams& p) {
    return (OrIfNotPositive(p.RiseMs, 1.0) + OrIfNotPositive(p.FallMs, 1.0)) / 1000.0;
}

double TriangleAt(const TTriangleParams& p, double tSec) {
    const double rise = OrIfNotPositive(p.RiseMs, 1.0), fall = OrIfNotPositive(p.FallMs, 1.0);
    const double f = std::clamp(rise / (rise + fall), 1e-6, 0.999999);
    const double ph = Frac(tSec / ((rise + fall) / 1000.0));
    const double span = p.Max - p.Min;
    switch (p.Mode) {
        case 0: return ph <= f ? p.Min + span * ph / f : p.Min;
        case 1: return ph <= 1 - f ? p.Max - span * ph / (1 - f) : p.Max;
        case 2: return ph <= f ? p.Min + span * ph / f : p.Max - span * (ph - f) / (1 - f);
        default: return ph <= f ? p.Max - span * ph / f : p.Min + span * (ph - f) / (1 - f);
    }
}

// ---------------------------------------------------------------------------------------------

double SigmoidPeriodSec(const TSigmoidParams& p) { return OrIfNotPositive(p.DurMs, 200.0) / 1000.0; }

double SigmoidAt(const TSigmoidParams& p, double tSec) {
    const double k = OrIfNotPositive(p.K, 1.0);
    const double z = 2 * Frac(tSec / SigmoidPeriodSec(p)) - 1;
    const double s = 1 / (1 + std::exp(-k * z));
    return p.I0 + Clamp01(s) * (p.I1 - p.I0);
}

double GaussianPeriodSec(const TGaussianParams& p) { return OrIfNotPositive(p.DurMs, 200.0) / 1000.0; }

double GaussianAt(const TGaussianParams& p, double tSec) {
    const double sigma = p.Sigma > 1e-6 ? p.Sigma : 0.001;
    const double z = (Frac(tSec / GaussianPeriodSec(p)) - p.Mu) / sigma;
    return p.Min + Clamp01(std::exp(-z * z / 2)) * (p.Max - p.Min);
}

double ExponentialPeriodSec(const TExponentialParams& p) { return OrIfNotPositive(p.DurMs, 200.0) / 1000.0; }

double ExponentialAt(const TExponentialParams& p, double tSec) {
    const double k = p.K == 0 ? 1.0 : p.K;
    const double ph = Frac(tSec / ExponentialPeriodSec(p));
    const double d = 1 - std::exp(-k);
    const double s = std::fabs(d) >= 1e-9 ? (1 - std::exp(-k * ph)) / d : ph;
    return p.I0 + Clamp01(s) * (p.I1 - p.I0);
}

// ---------------------------------------------------------------------------------------------

double ChemLutAtTime(const TChemLutParams& p, double tSec) {
    const size_t n = p.Table.size();
    if (!p.Valid || n < 2) return 0;
    double period = p.CycleMs / 1000.0;
    if (!(period > 1e-9)) period = 1;
    const double x = Frac(tSec / period) * double(n);
    size_t idx = x > 0 ? size_t(x) : 0;  // x < n, so the cast cannot overflow
    if (idx > n - 1) idx = n - 1;
    return p.Lo + p.Table[idx] * (p.Hi - p.Lo);
}

double CalcCC_CV_Current(const TCcCvParams& p, double /*tSec*/) { return p.CcA; }

double RawPatternAt(const TRawPattern& p, double tSec) {
    switch (p.Kind) {
        case TPatternKind::Sine: return SineAt(p.Sine, tSec);
        case TPatternKind::Superpulse: return SuperpulseAt(p.Superpulse, tSec);
        case TPatternKind::Tangential: return TangentialAt(p.Tangential, tSec);
        case TPatternKind::Parabola: return ParabolaAt(p.Parabola, tSec);
        case TPatternKind::Trapezoid: return TrapezoidAt(p.Trapezoid, tSec);
        case TPatternKind::Bezier: return BezierAt(p.Bezier, tSec);
        case TPatternKind::DampedSine: return DampedSineAt(p.DampedSine, tSec);
        case TPatternKind::Triangle: return TriangleAt(p.Triangle, tSec);
        case TPatternKind::Sigmoid: return SigmoidAt(p.Sigmoid, tSec);
        case TPatternKind::Gaussian: return GaussianAt(p.Gaussian, tSec);
        case TPatternKind::Exponential: return ExponentialAt(p.Exponential, tSec);
        case TPatternKind::ChemLut: return ChemLutAtTime(p.ChemLut, tSec);
        case TPatternKind::CcCv: return CalcCC_CV_Current(p.CcCv, tSec);
    }
    return SineAt(p.Sine, tSec);
}

namespace {
// One shape over a block of times; the loop is free of the dispatch, and its iterations are
// independent, so the processor overlaps their divisions and exponentials. Plain parameter
// records are copied first: the stores into out could otherwise alias them and force every
// parameter (and what is worked out from it, such as the period) to be re-read per value.
template <class P, class F>
[[gnu::flatten]] void ShapeBlock(const P& params, F at, const double* t, double* out, int n) {
    if constexpr (std::is_trivially_copyable_v<P>) {
        const P p = params;
        for (int j = 0; j < n; ++j) out[j] = at(p, t[j]);
    } else {
        for (int j = 0; j < n; ++j) out[j] = at(params, t[j]);
    }
}
}  // namespace

// Each shape is passed as a lambda (not a function pointer) so the call is direct; flatten
// inlines it, which lets the per-parameter work (period, guards) leave the loop.
#define WQ_SHAPE(fn) [](const auto& q, double ts) { return fn(q, ts); }
void RawPatternBlock(const TRawPattern& p, const double* t, double* out, int n) {
    switch (p.Kind) {
        case TPatternKind::Sine: return ShapeBlock(p.Sine, WQ_SHAPE(SineAt), t, out, n);
        case TPatternKind::Superpulse: return ShapeBlock(p.Superpulse, WQ_SHAPE(SuperpulseAt), t, out, n);
        case TPatternKind::Tangential: return ShapeBlock(p.Tangential, WQ_SHAPE(TangentialAt), t, out, n);
        case TPatternKind::Parabola: return ShapeBlock(p.Parabola, WQ_SHAPE(ParabolaAt), t, out, n);
        case TPatternKind::Trapezoid: return ShapeBlock(p.Trapezoid, WQ_SHAPE(TrapezoidAt), t, out, n);
        case TPatternKind::Bezier: return ShapeBlock(p.Bezier, WQ_SHAPE(BezierAt), t, out, n);
        case TPatternKind::DampedSine: return ShapeBlock(p.DampedSine, WQ_SHAPE(DampedSineAt), t, out, n);
        case TPatternKind::Triangle: return ShapeBlock(p.Triangle, WQ_SHAPE(TriangleAt), t, out, n);
        case TPatternKind::Sigmoid: return ShapeBlock(p.Sigmoid, WQ_SHAPE(SigmoidAt), t, out, n);
        case TPatternKind::Gaussian: return ShapeBlock(p.Gaussian, WQ_SHAPE(GaussianAt), t, out, n);
        case TPatternKind::Exponential: return ShapeBlock(p.Exponential, WQ_SHAPE(ExponentialAt), t, out, n);
        case TPatternKind::ChemLut: return ShapeBlock(p.ChemLut, WQ_SHAPE(ChemLutAtTime), t, out, n);
        case TPatternKind::CcCv: return ShapeBlock(p.CcCv, WQ_SHAPE(CalcCC_CV_Current), t, out, n);
    }
    ShapeBlock(p.Sine, WQ_SHAPE(SineAt), t, out, n);
}
#undef WQ_SHAPE

// ---------------------------------------------------------------------------------------------

bool ParseISteps(std::string_view S, std::vector<TStepPt>& steps) {
    steps.clear();
    for (const std::string& raw : SplitString(S, ";")) {
        const std::string piece = Trim(raw);
        const size_t comma = piece.find(',');
        if (comma == std::string::npos) continue;
        double tMin, amps;
        if (!TrySafeStrToF(Trim(std::string_view(piece).substr(0, comma)), tMin)) continue;
        if (!TrySafeStrToF(Trim(std::string_view(piece).substr(comma + 1)), amps)) continue;
        steps.push_back(TStepPt{tMin, amps});
    }
    return !steps.empty();
}

double StepTargetAvgWithRamp(double tSec, std::span<const TStepPt> steps, double TauUpS, double TauDnS) {
    size_t settled = 0;
    return StepTargetAvgSettledFrom(tSec, steps, TauUpS, TauDnS, settled);
}

double StepTargetAvgSettledFrom(double tSec, std::span<const TStepPt> steps, double TauUpS, double TauDnS,
                                size_t& settled) {
    if (steps.empty()) return 0;
    if (settled >= steps.size()) settled = 0;
    size_t k = settled;  // last entry of the leading run of entries already reached
    for (size_t i = settled; i < steps.size() && steps[i].tMin * 60 <= tSec; ++i) k = i;
    double y = steps[settled].IMaxA;  // the settled entries leave exactly the last one's level
    bool prefix = true;
    for (size_t i = settled + 1; i <= k; ++i) {
        const double level = steps[i].IMaxA;
        const double dt = std::max(0.0, tSec - steps[i].tMin * 60);
        const double tau = std::max(level >= y ? TauUpS : TauDnS, 1e-6);
        // A settled step gives exactly its level: past ~746 time constants e^-x is 0, and past
        // 40 the remaining gap (below 12 x the level) times e^-x is under half an ulp of the
        // level, so the sum rounds to the level anyway. Skipping the division and the exp keeps
        // long sessions (every earlier step long settled) cheap.
        const double gap = y - level;
        const bool done = dt > 746 * tau || (dt > 40 * tau && std::fabs(gap) < 12 * std::fabs(level));
        y = done ? level : level + gap * std::exp(-(dt / tau));
        // An entry that settled after settled ones came in at the level before it, so the same
        // tests pass at every later time: the next call may start after it.
        if (prefix && done) settled = i;
        else prefix = false;
    }
    return y;
}

double StepRampTauS(double rampS) { return std::clamp(rampS / 5, 0.2, 10.0); }

double GlobalRampEnvelope(double tSec, bool rampOn, double rampUpS, double rampDnS, double totalSecs) {
    if (!rampOn) return 1;
    if (tSec < rampUpS) return tSec / std::max(rampUpS, 1e-6);
    if (tSec > totalSecs - rampDnS) return std::max(0.0, (totalSecs - tSec) / std::max(rampDnS, 1e-6));
    return 1;
}


Fixed4 LutMeanFixed4(std::span<const double> table) {
    if (table.empty()) return Fixed4();
    Fixed4 sum;
    for (double v : table) sum += Fixed4(v);
    return sum / Fixed4(static_cast<int>(table.size()));
}

Fixed4 RescaleMeanA(bool chemValid, std::span<const double> table, double lutLo, double lutHi,
                    double imaxLim, double refAvgA) {
    Fixed4 mean;
    if (chemValid && table.size() >= 2) {
        if (imaxLim > 1e-9 && lutHi > imaxLim) lutHi = imaxLim;
        const Fixed4 m = LutMeanFixed4(table);
        mean = Fixed4(lutLo + m.ToDouble() * (lutHi - lutLo));
    } else if (refAvgA > 1e-9) {
        mean = Fixed4(refAvgA);
    }
    return mean.Raw() >= 1 ? mean : Fixed4();
}

double ScheduledTargetA(double tSec, const TTargetSettings& s) {
    if (s.Steps.empty()) return s.ImaxLim;
    return PerSourceTargetA(StepTargetAvgWithRamp(tSec, s.Steps, s.StepTauUpS, s.StepTauDnS), s.ActiveSources);
}

double TargetFromRaw(double raw, double tSec, const TTargetSettings& s, TCommandLagState& lag) {
    const double tgt = ScheduledTargetA(tSec, s);
    const double y = raw * GlobalRampEnvelope(tSec, s.RampOn, s.RampUpS, s.RampDnS, s.TotalSecs);
    return TargetAfterLag(y, tSec, tgt, s, lag);
}

