#include "sim/uPatternEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "common/Clamp.h"
#include "common/Exceptions.h"
#include "common/Rounding.h"
#include "common/StrUtil.h"
#include "docs/uCalJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "docs/uWqFacade.h"
#include "patterns/PatternRegistry.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct TGrid {
    double fs;
    double T;
    size_t n;
};

size_t CheckedCount(int64_t n) {
    if (n > kMaxReferenceSamples)
        throw Exception("Reference wave too long: " + std::to_string(n) + " samples (at most " +
                        std::to_string(kMaxReferenceSamples) + ")");
    return n > 0 ? size_t(n) : 0;
}

double SampleRate(const TSimTimebase& tb) {
    return tb.FFsHz >= kMinWaveSampleRateHz ? tb.FFsHz : kMinWaveSampleRateHz;
}

// The sampling grid of the three generators: T raised to the minimum duration.
TGrid GeneratorGrid(const TSimRoot& sim) {
    TGrid g{SampleRate(*sim.FTimebase), sim.FTimebase->FTTotalS, 0};
    if (!(g.T >= kMinWaveDurationS)) g.T = kMinWaveDurationS;
    g.n = CheckedCount(RoundHalfEven(g.T * g.fs));
    return g;
}

enum class TEaseKind { Linear, Smooth, Parabolic };

TEaseKind EaseKindOf(std::string_view shape) {
    std::string s = Trim(shape);
    if (SameText(s, "smooth") || SameText(s, "s-curve")) return TEaseKind::Smooth;
    if (SameText(s, "parabolic")) return TEaseKind::Parabolic;
    return TEaseKind::Linear;
}

double Ease(TEaseKind kind, double x) {
    x = x > 0 ? (x < 1 ? x : 1.0) : 0.0;
    switch (kind) {
        case TEaseKind::Smooth: return (1.0 - std::cos(std::numbers::pi * x)) / 2.0;
        case TEaseKind::Parabolic: return x * x;
        case TEaseKind::Linear: break;
    }
    return x;
}

// The document's shapes are fixed curves over one period, scaled between the document's two
// levels; they share only their names with the window's tabs, whose shapes (sim/PatternShapes)
// take each tab's own settings. A document knows none of those settings, so its wave cannot
// come from the tabs' engine without changing every document's wave.
enum class TShapeKind { Triangle, Tanh, Parabola, Sigmoid, Gauss, DampedSine, Exp, Sine };

TShapeKind ShapeKindOf(std::string_view shape) {
    std::string s = LowerCase(Trim(shape));
    auto has = [&](const char* sub) { return s.find(sub) != std::string::npos; };
    if (has("triang")) return TShapeKind::Triangle;
    if (has("tang")) return TShapeKind::Tanh;
    if (has("parab") || has("bezier")) return TShapeKind::Parabola;
    if (has("sigm")) return TShapeKind::Sigmoid;
    if (has("gauss") || has("superpuls")) return TShapeKind::Gauss;  // "superpulse" contains it
    if (has("damped") || has("dsine")) return TShapeKind::DampedSine;
    if (has("exp")) return TShapeKind::Exp;
    return TShapeKind::Sine;  // also "lut"
}

double Shape(TShapeKind kind, double phase) {
    double ph = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
    switch (kind) {
        case TShapeKind::Triangle: return ph < 0.5 ? 2.0 * ph : 2.0 * (1.0 - ph);
        case TShapeKind::Tanh: return (TanhApprox(4.0 * (ph - 0.5)) + 1.0) / 2.0;
        case TShapeKind::Parabola: return 4.0 * ph * (1.0 - ph);
        case TShapeKind::Sigmoid: return 1.0 / (1.0 + std::exp(-10.0 * (ph - 0.5)));
        case TShapeKind::Gauss: {
            double z = (ph - 0.5) / 0.12;
            return std::exp(-z * z / 2.0);
        }
        case TShapeKind::DampedSine: return (std::sin(kTwoPi * ph) * std::exp(-2.5 * ph) + 1.0) / 2.0;
        case TShapeKind::Exp: return (1.0 - std::exp(-5.0 * ph)) / (1.0 - std::exp(-5.0));
        case TShapeKind::Sine: break;
    }
    return (std::sin(kTwoPi * ph) + 1.0) / 2.0;
}

}  // namespace

double TanhApprox(double X) {
    // Beyond |x| = 20 the quotient is ±1 in double precision; e^2x would overflow later.
    if (X > 20) return 1.0;
    if (X < -20) return -1.0;
    double e = std::exp(2.0 * X);
    return (e - 1.0) / (e + 1.0);
}

double Easing(std::string_view Shape, double X) { return Ease(EaseKindOf(Shape), X); }

double ShapeValue(std::string_view ShapeName, double Phase) { return Shape(ShapeKindOf(ShapeName), Phase); }

void ApplySimGlobalRamp(std::vector<double>& A, const TSimRoot& Sim) {
    const size_t n = A.size();
    if (n == 0 || !Sim.FTimebase) return;
    const double fs = SampleRate(*Sim.FTimebase);
    auto fadeLength = [&](double seconds) {
        int64_t k = RoundHalfEven(NonNeg(seconds) * fs);
        return k > 0 ? std::min(n, size_t(k)) : size_t(0);
    };
    const size_t nIn = fadeLength(Sim.FTimebase->FRampInS);
    const size_t nOut = fadeLength(Sim.FTimebase->FRampOutS);
    for (size_t i = 0; i < nIn; ++i) A[i] *= double(i) / double(nIn);
    for (size_t i = 0; i < nOut; ++i) A[n - 1 - i] *= double(i) / double(nOut);
}

std::vector<double> SynthesizeSinusoidal(const TPatternRoot& Pattern, const TSimRoot& Sim) {
    if (!Pattern.FPattern || !Sim.FTimebase) return {};
    const TPatternBody& body = *Pattern.FPattern;
    const TGrid g = GeneratorGrid(Sim);

    double icc = body.FBaseProfile ? body.FBaseProfile->FCcCurrentA : 0.0;
    if (icc == 0) icc = 1.0;

    std::vector<double> a(g.n, icc);
    const TMicroComponent* mc = body.FMicroComponent.get();
    if (mc && mc->FEnabled) {
        const double f0 = NonNeg(mc->FFreqHzStart), f1 = NonNeg(mc->FFreqHzEnd);
        const double a0 = NonNeg(mc->FAmpRatioStartPct / 100.0);
        const double a1 = NonNeg(mc->FAmpRatioEndPct / 100.0);
        const bool zeroBased = body.FZeroBased;
        auto freqAt = [&](size_t i) { return f0 + (f1 - f0) * ((double(i) / g.fs) / g.T); };
        auto value = [&](size_t i, double sinPhi) {
            const double r = a0 + (a1 - a0) * ((double(i) / g.fs) / g.T);
            return zeroBased ? icc * (1.0 + r * (sinPhi + 1.0) / 2.0) : icc * (1.0 + r * sinPhi);
        };

        // The phase 2*pi*f*t of the linear sweep is quadratic in the sample index,
        // phi(i) = alpha*i + beta*i^2. A sine per sample dominates the cost of a long
        // session, so phi is evaluated exactly at the start of each block and advanced
        // inside it by rotation (constant second difference 2*beta). The difference to a
        // sine per sample stays at the rounding of the phase itself (below 1e-9 of the
        // swing over an hour).
        constexpr size_t kBlock = 64;
        const double alpha = kTwoPi * f0 / g.fs;
        const double beta = kTwoPi * (f1 - f0) / (g.T * g.fs * g.fs);
        const double stepRe = std::cos(2.0 * beta), stepIm = std::sin(2.0 * beta);
        for (size_t b = 0; b < g.n; b += kBlock) {
            const size_t e = std::min(g.n, b + kBlock);
            if (!(freqAt(b) > 0 && freqAt(e - 1) > 0)) {
                // f reaches 0 in this block (phase 0 there): evaluate directly.
                for (size_t i = b; i < e; ++i) {
                    const double f = freqAt(i);
                    a[i] = value(i, f > 0 ? std::sin(kTwoPi * f * (double(i) / g.fs)) : 0.0);
                }
                continue;
            }
            const double phi = kTwoPi * freqAt(b) * (double(b) / g.fs);
            const double dPhi = alpha + beta * (2.0 * double(b) + 1.0);
            double zRe = std::cos(phi), zIm = std::sin(phi);
            double wRe = std::cos(dPhi), wIm = std::sin(dPhi);
            for (size_t i = b; i < e; ++i) {
                a[i] = value(i, zIm);
                const double re = zRe * wRe - zIm * wIm;
                zIm = zRe * wIm + zIm * wRe;
                zRe = re;
                const double wr = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = wr;
            }
        }
    }
    ApplySimGlobalRamp(a, Sim);
    return a;
}

std::vector<double> SynthesizeRampedSquare(const TPatternRoot& Pattern, const TSimRoot& Sim) {
    if (!Pattern.FPattern || !Sim.FTimebase) return {};
    const TPatternBody& body = *Pattern.FPattern;
    const TGrid g = GeneratorGrid(Sim);

    const double lo = body.FLevels ? body.FLevels->FILowA : 0.0;
    const double hi = body.FLevels ? body.FLevels->FIHighA : 0.0;
    const double f = body.FPulse ? body.FPulse->FFreqHz : 0.0;
    const double d = body.FPulse ? body.FPulse->FDutyPct / 100.0 : 0.0;
    const double up = body.FRamp ? NonNeg(body.FRamp->FUpS) : 0.0;
    const double down = body.FRamp ? NonNeg(body.FRamp->FDownS) : 0.0;
    const TEaseKind ease = EaseKindOf(body.FRamp ? std::string_view(body.FRamp->FShape) : std::string_view());

    std::vector<double> a(g.n, hi);
    if (f > 0 && d > 0 && d < 1) {
        // One period in samples: rise inside the high part, fall inside the low part.
        const int64_t P = std::max<int64_t>(1, RoundHalfEven(g.fs / f));
        const int64_t H = RoundHalfEven(double(P) * d);
        const int64_t L = P - H;
        const int64_t U = std::min(RoundHalfEven(up * g.fs), H);
        const int64_t D = std::min(RoundHalfEven(down * g.fs), L);
        const double uDiv = double(std::max<int64_t>(U, 1)), dDiv = double(std::max<int64_t>(D, 1));

        // Write one period (or the whole wave if it is shorter), then repeat it.
        const size_t first = size_t(std::min<int64_t>(P, int64_t(g.n)));
        size_t i = 0;
        auto flat = [&](int64_t count, double value) {
            size_t k = std::min(size_t(std::max<int64_t>(count, 0)), first - i);
            std::fill(a.begin() + std::ptrdiff_t(i), a.begin() + std::ptrdiff_t(i + k), value);
            i += k;
        };
        for (int64_t j = 0; j < U && i < first; ++j) a[i++] = lo + (hi - lo) * Ease(ease, double(j) / uDiv);
        flat(H - U, hi);
        for (int64_t j = 0; j < D && i < first; ++j) a[i++] = hi + (lo - hi) * Ease(ease, double(j) / dDiv);
        flat(L - D, lo);
        for (size_t k = first; k < g.n; k += first)
            std::copy_n(a.begin(), std::min(first, g.n - k), a.begin() + std::ptrdiff_t(k));
    }
    ApplySimGlobalRamp(a, Sim);
    return a;
}

std::vector<double> SynthesizeShapePattern(const TPatternRoot& Pattern, const TSimRoot& Sim, std::string_view ShapeName) {
    if (!Pattern.FPattern || !Sim.FTimebase) return {};
    const TPatternBody& body = *Pattern.FPattern;
    const TGrid g = GeneratorGrid(Sim);

    double lo = body.FLevels ? body.FLevels->FILowA : 0.0;
    double hi = body.FLevels ? body.FLevels->FIHighA : 0.0;
    if (hi == 0 && body.FBaseProfile) {
        hi = body.FBaseProfile->FCcCurrentA;
        lo = 0.0;
    }
    if (lo == 0 && hi == 0) hi = 1.0;
    double f = body.FPulse ? body.FPulse->FFreqHz : 0.0;
    if (!(f > 0)) f = 1.0;

    const TShapeKind kind = ShapeKindOf(ShapeName);
    std::vector<double> a(g.n);
    for (size_t i = 0; i < g.n; ++i) a[i] = lo + (hi - lo) * Shape(kind, f * double(i) / g.fs);
    return a;  // no global fade for shapes
}

std::vector<double> BuildReferenceWave(const TPatternRoot* Pattern, const TSimRoot* Sim) {
    if (!Pattern || !Pattern->FPattern || !Sim || !Sim->FTimebase) return {};
    const std::string kind = LowerCase(Trim(Pattern->FPattern->FType));
    if (IsPatternDocType(kind, TPatternKind::Sine)) return SynthesizeSinusoidal(*Pattern, *Sim);
    if (IsPatternDocType(kind, TPatternKind::Trapezoid)) return SynthesizeRampedSquare(*Pattern, *Sim);
    if (!kind.empty()) return SynthesizeShapePattern(*Pattern, *Sim, kind);

    // No kind: a constant wave at the base current, T not raised, at least one sample.
    const TBaseProfile* bp = Pattern->FPattern->FBaseProfile.get();
    const double fs = SampleRate(*Sim->FTimebase);
    const size_t n = std::max<size_t>(1, CheckedCount(RoundHalfEven(Sim->FTimebase->FTTotalS * fs)));
    return std::vector<double>(n, bp ? bp->FCcCurrentA : 1.0);
}

std::vector<double> BuildRefWaveFromFiles(const TWqFacade& Docs, TSimRoot* Sim) {
    if (!Sim) return {};
    TWqFacade::NormalizeSim(Sim);
    auto pattern = Docs.LoadPattern(Sim->FRefs->FPatternFile);
    // The wave does not depend on the calibration; it is still loaded so that a session whose
    // calibration file is missing or broken fails here as its run would.
    Docs.LoadCal(Sim->FRefs->FCalFile);
    return BuildReferenceWave(pattern.get(), Sim);
}
