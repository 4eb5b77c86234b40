#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "common/Locale.h"
#include "sim/PatternShapes.h"

namespace {
constexpr double kTol = 1e-9;

struct TV {
    double t;
    double expect;
};
void ExpectTable(const char* what, const std::function<double(double)>& f, std::initializer_list<TV> cases) {
    for (const TV& c : cases) EXPECT_NEAR(f(c.t), c.expect, kTol) << what << " at t=" << c.t;
}
}  // namespace

TEST(ShapeHelpers, Clamp01EaseCosFrac) {
    EXPECT_EQ(Clamp01(-1), 0);
    EXPECT_EQ(Clamp01(0.3), 0.3);
    EXPECT_EQ(Clamp01(2), 1);
    EXPECT_EQ(Clamp01(NAN), 0);
    EXPECT_EQ(EaseCos01(0), 0);
    EXPECT_NEAR(EaseCos01(0.5), 0.5, kTol);
    EXPECT_EQ(EaseCos01(1), 1);
    EXPECT_EQ(EaseCos01(3), 1);
    EXPECT_EQ(EaseCos01(-3), 0);
    EXPECT_NEAR(EaseCos01(0.25), 0.5 - 0.5 * std::cos(M_PI / 4), kTol);
    EXPECT_NEAR(Frac(2.75), 0.75, kTol);
    EXPECT_NEAR(Frac(-2.75), -0.75, kTol);
}

TEST(Shapes, SineMidAndAmplitude) {
    TSineParams p{1, 3, 1};
    ExpectTable("sine", [&](double t) { return SineAt(p, t); }, {{0, 2}, {0.25, 3}, {0.75, 1}, {1.25, 3}});
}

// Superpulse on a 1 s cycle: base 0..100, rise ..200, top ..600, fall ..700, gap ..1000 ms.
TEST(Shapes, SuperpulseHardAndSoftEdges) {
    TSuperpulseParams p;
    p.BaseA = 1, p.TopA = 3, p.SuperA = 5;
    p.BaseMs = 100, p.RiseMs = 100, p.TopMs = 400, p.FallMs = 100, p.GapMs = 300, p.SuperMs = 100;
    EXPECT_NEAR(SuperpulsePeriodSec(p), 1.0, kTol);
    const double soft25 = 1 + 2 * (0.5 - 0.5 * std::cos(M_PI / 4));

    p.Soft = false;  // super window centred on the top: 350..450 ms
    ExpectTable("hard", [&](double t) { return SuperpulseAt(p, t); },
                {{0, 1}, {0.05, 1}, {0.125, 1.5}, {0.15, 2}, {0.25, 3}, {0.349, 3}, {0.351, 5}, {0.4, 5},
                 {0.449, 5}, {0.451, 3}, {0.59, 3}, {0.65, 2}, {0.675, 1.5}, {0.8, 1}, {0.999, 1}, {1.0, 1},
                 {1.351, 5}});
    p.Soft = true;  // super bump over the whole top, cosine edges
    ExpectTable("soft", [&](double t) { return SuperpulseAt(p, t); },
                {{0.05, 1}, {0.125, soft25}, {0.15, 2}, {0.3, 3 + 0.75 * 2}, {0.4, 5}, {0.5, 4.5},
                 {0.65, 2}, {0.675, soft25}, {0.8, 1}});
}

TEST(Shapes, SuperpulseSuperWindowEdgeCases) {
    TSuperpulseParams p;
    p.BaseA = 1, p.TopA = 3, p.SuperA = 5;
    p.BaseMs = 100, p.RiseMs = 100, p.TopMs = 400, p.FallMs = 100, p.GapMs = 300;
    for (bool soft : {false, true}) {
        p.Soft = soft;
        p.SuperMs = 0;  // never shows the super level
        for (double t : {0.21, 0.3, 0.4, 0.5, 0.59}) EXPECT_NEAR(SuperpulseAt(p, t), 3, kTol) << soft << t;
    }
    p.Soft = false;
    p.SuperMs = 1000;  // wider than the top: the window is the whole top segment
    for (double t : {0.201, 0.3, 0.5, 0.599}) EXPECT_NEAR(SuperpulseAt(p, t), 5, kTol) << t;

    // Negative times count as 0; an all-zero cycle becomes 1 ms.
    TSuperpulseParams z;
    z.BaseMs = -5, z.RiseMs = 0, z.TopMs = 0, z.FallMs = 0, z.GapMs = 0;
    EXPECT_NEAR(SuperpulsePeriodSec(z), 0.001, 1e-15);
    EXPECT_TRUE(std::isfinite(SuperpulseAt(z, 0.0123)));
    EXPECT_NEAR(SuperpulsePeriodSec(TSuperpulseParams{}), 0.22, kTol);  // the start texts' 220 ms
}

// Tangential on a 1 s cycle: rise 400, hold 200, fall 400 ms; u = 0.25 at 0.1 s, v = 0.75 at 0.9 s.
TEST(Shapes, TangentialProfiles) {
    TTangentialParams p;
    p.BaseA = 1, p.PeakA = 3, p.RiseMs = 400, p.HoldMs = 200, p.FallMs = 400;
    struct Case { TTanProfile prof; double k; double atRise, atFall; } cases[] = {
        {TTanProfile::Power, 1.5, 1.25, 1.25},  // "linear" K = 1.5 rises as u^1.5, not linearly
        {TTanProfile::Power, 0, 1.5, 1.5},      // K not positive -> 1: truly linear
        {TTanProfile::Power, -2, 1.5, 1.5},
        {TTanProfile::Smoothstep, 1.5, 1.125, 1 + 2 * (1 - 0.5625)},
        {TTanProfile::Sigmoid, 1.5, 1 + 2 * std::sin(M_PI / 8), 1 + 2 * std::cos(3 * M_PI / 8)},
        {TTanProfile::Exp, 2, 1 + 2 * (std::exp(0.5) - 1) / (std::exp(2) - 1),
         1 + 2 * (1 - (std::exp(1.5) - 1) / (std::exp(2) - 1))},
        {TTanProfile::Exp, 1e-12, 1.5, 1.5},  // e^K - 1 below 1e-9: linear
    };
    for (const auto& c : cases) {
        p.Profile = c.prof;
        p.K = c.k;
        EXPECT_NEAR(TangentialAt(p, 0.1), c.atRise, kTol) << int(c.prof) << " K=" << c.k;
        EXPECT_NEAR(TangentialAt(p, 0.5), 3, kTol) << int(c.prof);
        EXPECT_NEAR(TangentialAt(p, 0.9), c.atFall, kTol) << int(c.prof) << " K=" << c.k;
        EXPECT_NEAR(TangentialAt(p, 2.0), 1, kTol) << int(c.prof);  // cycle boundary: start of the rise
    }
}

TEST(Shapes, TangentialProfileTextAndDegenerateCycle) {
    EXPECT_EQ(TanProfileFromText(" Exp(K) "), TTanProfile::Exp);
    EXPECT_EQ(TanProfileFromText("SIGMOID(k)"), TTanProfile::Sigmoid);
    EXPECT_EQ(TanProfileFromText("smoothstep"), TTanProfile::Smoothstep);
    for (const char* other : {"linear", "", "exp", "sigmoid"}) EXPECT_EQ(TanProfileFromText(other), TTanProfile::Power);

    // All times zero: the cycle becomes 1 ms and lies wholly in the "fall" (peak at its very
    // start), where (1 - v)^1.5 of a v far above 1 is not a number; the value stays at the base.
    TTangentialParams p;
    p.BaseA = 2, p.PeakA = 7, p.RiseMs = 0, p.HoldMs = -3, p.FallMs = 0;
    EXPECT_NEAR(TangentialPeriodSec(p), 0.001, 1e-15);
    EXPECT_EQ(TangentialAt(p, 0), 7);
    for (double t : {0.0004, 1.23456}) EXPECT_EQ(TangentialAt(p, t), 2) << t;
}

TEST(Shapes, ParabolaHalves) {
    TParabolaParams p{2, 4, 1000, 2};
    ExpectTable("parab", [&](double t) { return ParabolaAt(p, t); },
                {{0, 2}, {0.25, 2.5}, {0.5, 4}, {0.75, 2.5}, {1.0, 2}});
    p.Curv = 0;  // -> 1
    EXPECT_NEAR(ParabolaAt(p, 0.25), 3, kTol);
    p.DurMs = -1;  // -> 200 ms
    EXPECT_NEAR(ParabolaPeriodSec(p), 0.2, kTol);
    EXPECT_NEAR(ParabolaAt(p, 0.15), 3, kTol);
}

TEST(Shapes, TrapezoidSegmentsAndPreviewBoundaries) {
    TTrapezoidParams p;
    p.BaseA = 1, p.TopA = 5, p.RiseMs = 100, p.TopMs = 300, p.FallMs = 100, p.BottomMs = 500;
    ExpectTable("trap", [&](double t) { return TrapezoidAt(p, t); },
                {{0, 1}, {0.05, 3}, {0.2, 5}, {0.45, 3}, {0.7, 1}, {1.0, 1}, {1.05, 3}});

    // Each time that is not positive becomes 1 ms.
    TTrapezoidParams z;
    z.RiseMs = 0, z.TopMs = -1, z.FallMs = 0, z.BottomMs = 0;
    EXPECT_NEAR(TrapezoidPeriodSec(z), 0.004, 1e-15);

    // 2.5 + 150 + 2.5 + 45.4 = 200.4 ms: the preview puts the boundaries on 200 ms (so the fall
    // ends at 0.775 of the cycle instead of 0.7735) while the period stays 0.2004 s.
    TTrapezoidParams q;
    q.BaseA = 1, q.TopA = 5, q.RiseMs = 2.5, q.TopMs = 150, q.FallMs = 2.5, q.BottomMs = 45.4;
    const double t = 0.774 * 0.2004;
    EXPECT_NEAR(TrapezoidAt(q, t), 1, kTol);
    EXPECT_NEAR(TrapezoidAt(q.AsPreview(), t), 5 - 4 * (0.774 - 0.7625) / 0.0125, 1e-6);
    EXPECT_NEAR(TrapezoidPeriodSec(q.AsPreview()), 0.2004, kTol);
    EXPECT_NEAR(TrapezoidAt(q.AsPreview(), 0.2004 * 3), 1, kTol);

    TTrapezoidParams ex;  // 2 + 150 + 2 + 50 ms
    ex.RiseMs = 2, ex.TopMs = 150, ex.FallMs = 2, ex.BottomMs = 50;
    EXPECT_NEAR(TrapezoidPeriodSec(ex), 0.204, kTol);
}

TEST(Shapes, BezierNumberScan) {
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(ScanBezierNumbers("[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]").size(), 14u);
    EXPECT_EQ(ScanBezierNumbers("1e3, -2.5E-1 +3 abc 1-2 . e x=5;y=-.5"),
              (std::vector<double>{1000, -0.25, 3, 5, -0.5}));
    EXPECT_TRUE(ScanBezierNumbers("").empty());
    EXPECT_TRUE(ScanBezierNumbers("[[a,b]]").empty());
}

TEST(Shapes, BezierCurve) {
    TBezierParams p;
    p.DurMs = 1000, p.ScaleMin = 2, p.ScaleMax = 6;
    EXPECT_EQ(BezierAt(p, 0.3), 2);  // no control values: Scale Min

    const double three[] = {0, 0, 1};
    EXPECT_FALSE(SetBezierPoints(p, three));
    EXPECT_EQ(BezierAt(p, 0.3), 2);
    const double five[] = {0, 0, 1, 1, 2};
    EXPECT_FALSE(SetBezierPoints(p, five));
    EXPECT_TRUE(p.Y.empty());

    const double line[] = {0, 0, 1, 1};
    ASSERT_TRUE(SetBezierPoints(p, line));
    EXPECT_EQ(p.Y, (std::vector<double>{0, 1}));
    ExpectTable("line", [&](double t) { return BezierAt(p, t); }, {{0, 2}, {0.25, 3}, {0.75, 5}, {1.0, 2}});

    const double hump[] = {0, 0, 0.5, 2, 1, 0};  // y 0, 2, 0: quadratic, 1.0 at mid, clamped above
    ASSERT_TRUE(SetBezierPoints(p, hump));
    ExpectTable("hump", [&](double t) { return BezierAt(p, t); }, {{0.25, 5}, {0.5, 6}, {0.1, 2 + 4 * 0.36}});

    // Scanned from the start text: symmetric, 0 at both ends.
    ASSERT_TRUE(SetBezierPoints(p, ScanBezierNumbers(
        "[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]")));
    EXPECT_NEAR(BezierAt(p, 0.2), BezierAt(p, 0.8), kTol);
    EXPECT_EQ(BezierAt(p, 0), 2);

    // A long point list takes the path beyond the stack buffer.
    p.Y.assign(200, 0.5);
    EXPECT_NEAR(BezierAt(p, 0.37), 4, kTol);

    p.Y = {0, 1};
    p.DurMs = 0;  // -> 2000 ms in the run, 200 ms in the preview
    EXPECT_NEAR(BezierAt(p, 0.5), 3, kTol);
    p.DurFallbackMs = 200;
    EXPECT_NEAR(BezierAt(p, 0.05), 3, kTol);
}

TEST(Shapes, DampedSineRunAndPreview) {
    TDampedSineParams p;
    p.Min = 0, p.Max = 2, p.FreqHz = 1, p.PhaseDeg = 0, p.TauSec = 0.5;
    const double at025 = 1 + std::exp(-0.5);
    // The run restarts the decay every period.
    ExpectTable("run", [&](double t) { return DampedSineAt(p, t); }, {{0, 1}, {0.25, at025}, {1.25, at025}});
    // The preview lets it decay over the window.
    const TDampedSineParams pv = p.AsPreview();
    ExpectTable("preview", [&](double t) { return DampedSineAt(pv, t); },
                {{0.25, at025}, {1.25, 1 + std::exp(-2.5)}});
    // Only the run limits the value to [Min, Max] (reachable before the time origin).
    EXPECT_NEAR(DampedSineAt(p, -0.25), 0, kTol);
    EXPECT_NEAR(DampedSineAt(pv, -0.25), 1 - std::exp(0.5), kTol);

    p.PhaseDeg = 90;
    EXPECT_NEAR(DampedSineAt(p, 0), 2, kTol);
    p.TauSec = 0;  // -> 1 ms: the oscillation has died out at 0.1 s
    p.FreqHz = 0;  // -> 1 Hz
    EXPECT_NEAR(DampedSineAt(p, 0.1), 1, kTol);
    EXPECT_NEAR(DampedSineAt(p, 1.0), 2, kTol);
}

TEST(Shapes, TriangleModes) {
    // Rise 300, fall 700 ms: period 1 s, rise fraction 0.3.
    TTriangleParams p{1, 5, 300, 700, 0};
    struct Case { int mode; std::initializer_list<TV> values; } cases[] = {
        {0, {{0, 1}, {0.15, 3}, {0.3, 5}, {0.31, 1}, {0.6, 1}, {0.99, 1}}},   // holds Min after the rise
        {1, {{0, 5}, {0.35, 3}, {0.69, 5 - 4 * 0.69 / 0.7}, {0.71, 5}, {0.85, 5}}},             // holds Max after the fall
        {2, {{0.15, 3}, {0.3, 5}, {0.65, 3}, {0.9, 5 - 4 * 0.6 / 0.7}}},
        {3, {{0, 5}, {0.15, 3}, {0.65, 3}, {0.9, 1 + 4 * 0.6 / 0.7}}},
        {7, {{0, 5}, {0.15, 3}, {0.65, 3}}},                                  // any other index: downup
    };
    for (const auto& c : cases) {
        p.Mode = c.mode;
        ExpectTable("tri", [&](double t) { return TriangleAt(p, t); }, c.values);
    }
    TTriangleParams z{0, 1, 0, -5, 0};  // each time 1 ms
    EXPECT_NEAR(TrianglePeriodSec(z), 0.002, 1e-15);
    EXPECT_NEAR(TriangleAt(z, 0.0005), 0.5, kTol);  // rise fraction 0.5, a quarter in
}

TEST(Shapes, SigmoidGaussianExponential) {
    TSigmoidParams s{1000, 1, 3, 4};
    ExpectTable("sigmoid", [&](double t) { return SigmoidAt(s, t); },
                {{0, 1 + 2 / (1 + std::exp(4.0))}, {0.5, 2}, {0.75, 1 + 2 / (1 + std::exp(-2.0))}});
    s.K = 0;  // -> 1
    EXPECT_NEAR(SigmoidAt(s, 0.75), 1 + 2 / (1 + std::exp(-0.5)), kTol);

    TGaussianParams g{1000, 1, 3, 0.5, 0.1};
    ExpectTable("gauss", [&](double t) { return GaussianAt(g, t); }, {{0.5, 3}, {0.6, 1 + 2 * std::exp(-0.5)}});
    g.Sigma = 0;  // -> 0.001
    ExpectTable("gauss0", [&](double t) { return GaussianAt(g, t); }, {{0.5, 3}, {0.6, 1}});

    TExponentialParams e{1000, 1, 3, 2};
    EXPECT_NEAR(ExponentialAt(e, 0.5), 1 + 2 * (1 - std::exp(-1.0)) / (1 - std::exp(-2.0)), kTol);
    e.K = -2;  // negative K is allowed
    EXPECT_NEAR(ExponentialAt(e, 0.5), 1 + 2 / (1 + std::exp(1.0)), kTol);
    // K = 0 behaves as K = 1.
    TExponentialParams k0{1000, 1, 3, 0}, k1{1000, 1, 3, 1};
    for (double t : {0.1, 0.5, 0.9}) EXPECT_EQ(ExponentialAt(k0, t), ExponentialAt(k1, t));
    EXPECT_NEAR(ExponentialAt(k1, 0.5), 1 + 2 * (1 - std::exp(-0.5)) / (1 - std::exp(-1.0)), kTol);
    // A very small K degenerates to the linear ramp.
    TExponentialParams tiny{1000, 1, 3, 1e-12};
    for (double t : {0.1, 0.3, 0.9}) EXPECT_NEAR(ExponentialAt(tiny, t), 1 + 2 * t, kTol);
    TExponentialParams d0{0, 1, 3, 1};  // -> 200 ms
    EXPECT_NEAR(ExponentialPeriodSec(d0), 0.2, kTol);
}

TEST(Shapes, CycleBoundaryGivesTheStartOfTheNextCycle) {
    // Shapes whose end of cycle differs from its start, on 250 ms cycles (exact in binary).
    TExponentialParams e{250, 1, 3, 2};
    TSigmoidParams s{250, 1, 3, 8};
    TGaussianParams g{250, 1, 3, 0, 0.1};
    TBezierParams b;
    b.DurMs = 250, b.Y = {0, 1};
    TTriangleParams tri{1, 5, 125, 125, 3};  // downup
    TParabolaParams par{2, 4, 250, 1};
    const std::vector<double> table = {0.1, 0.4, 0.9};
    TChemLutParams lut{true, table, 250, 0, 10};
    const std::function<double(double)> shapes[] = {
        [&](double t) { return ExponentialAt(e, t); }, [&](double t) { return SigmoidAt(s, t); },
        [&](double t) { return GaussianAt(g, t); },    [&](double t) { return BezierAt(b, t); },
        [&](double t) { return TriangleAt(tri, t); },  [&](double t) { return ParabolaAt(par, t); },
        [&](double t) { return ChemLutAtTime(lut, t); },
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        const double start = shapes[i](0);
        EXPECT_EQ(shapes[i](0.75), start) << i;
        EXPECT_EQ(shapes[i](0.25), start) << i;
        EXPECT_NE(shapes[i](0.2499), start) << i;  // just before the boundary it differs
    }
}

TEST(Shapes, ChemLutStaircase) {
    const std::vector<double> table = {0, 0.5, 1, 0.25};
    TChemLutParams p{true, table, 1000, 2, 6};
    ExpectTable("lut", [&](double t) { return ChemLutAtTime(p, t); },
                {{0.1, 2}, {0.3, 4}, {0.6, 6}, {0.9, 3}, {1.0, 2}, {1.6, 6}});
    p.CycleMs = 0;  // -> 1 s
    EXPECT_NEAR(ChemLutAtTime(p, 0.3), 4, kTol);
    p.Valid = false;
    EXPECT_EQ(ChemLutAtTime(p, 0.3), 0);
    const std::vector<double> one = {0.7};
    TChemLutParams single{true, one, 1000, 2, 6};
    EXPECT_EQ(ChemLutAtTime(single, 0.3), 0);

    EXPECT_EQ(ResolveLutCycleMs(500, 0), 500);
    EXPECT_EQ(ResolveLutCycleMs(500, 200), 200);
    EXPECT_EQ(ResolveLutCycleMs(500, -3), 500);
}

TEST(Shapes, RawPatternDispatchesEveryKind) {
    TRawPattern p;
    const std::vector<double> table = {0.2, 0.8};
    p.ChemLut = TChemLutParams{true, table, 100, 1, 2};
    p.CcCv.CcA = 5;
    p.Bezier.Y = {0.1, 0.9, 0.3};
    p.Tangential.Profile = TTanProfile::Exp;
    p.Triangle.Mode = 1;
    const double t = 0.0371;
    struct Case { TPatternKind kind; double expect; } cases[] = {
        {TPatternKind::Sine, SineAt(p.Sine, t)},
        {TPatternKind::Superpulse, SuperpulseAt(p.Superpulse, t)},
        {TPatternKind::Tangential, TangentialAt(p.Tangential, t)},
        {TPatternKind::Parabola, ParabolaAt(p.Parabola, t)},
        {TPatternKind::Trapezoid, TrapezoidAt(p.Trapezoid, t)},
        {TPatternKind::Bezier, BezierAt(p.Bezier, t)},
        {TPatternKind::DampedSine, DampedSineAt(p.DampedSine, t)},
        {TPatternKind::Triangle, TriangleAt(p.Triangle, t)},
        {TPatternKind::Sigmoid, SigmoidAt(p.Sigmoid, t)},
        {TPatternKind::Gaussian, GaussianAt(p.Gaussian, t)},
        {TPatternKind::Exponential, ExponentialAt(p.Exponential, t)},
        {TPatternKind::ChemLut, 1.2},
        {TPatternKind::CcCv, 5},
    };
    std::vector<double> distinct;
    for (const auto& c : cases) {
        p.Kind = c.kind;
        EXPECT_EQ(RawPatternAt(p, t), c.expect) << int(c.kind);
        distinct.push_back(c.expect);
    }
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end()) << "cases must be told apart";
    EXPECT_EQ(CalcCC_CV_Current(TCcCvParams{}, 123), 1);
}

TEST(Shapes, PatternTypeFromCaption) {
    struct Case { const char* caption; const char* type; } cases[] = {
        {"Sinisoidal", "sinusoidal"}, {"Superpulse", "superpulse"}, {"Tangential", "tangential"},
        {"Parabola", "parabola"},     {"Bezier", "bezier"},         {"Triangle", "triangle"},
        {"Trapezoid", "ramped_square"}, {"Sigmoid", "sigmoid"},     {"Gaussian", "gaussian"},
        {"Damped Sine", "damped_sine"}, {"Exponential", "exponential"}, {"Custom LUT", "lut"},
        {"CC_CV", "sinusoidal"},      {"  TRAP  ", "ramped_square"}, {"", "sinusoidal"},
        {"my lut", "lut"},            {"Tri", "triangle"},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternTypeFromCaption(c.caption), c.type) << c.caption;
}

// ---------------------------------------------------------------------------------------------

TEST(ISteps, ParseInWrittenOrder) {
    std::vector<TStepPt> steps = {{99, 99}};
    ASSERT_TRUE(ParseISteps("0,1.2; 5,2; 15,2.6; 30,3.2;", steps));
    ASSERT_EQ(steps.size(), 4u);
    const double expect[][2] = {{0, 1.2}, {5, 2}, {15, 2.6}, {30, 3.2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].tMin, expect[i][0]);
        EXPECT_EQ(steps[i].IMaxA, expect[i][1]);
    }

    ASSERT_TRUE(ParseISteps("10,5; 0,1", steps));  // no sorting
    EXPECT_EQ(steps[0].tMin, 10);
    EXPECT_EQ(steps[1].tMin, 0);

    EXPECT_FALSE(ParseISteps("", steps));
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(ParseISteps("abc; 1; x,2; 3,", steps));

    {
        ScopedDecimalSeparator point('.');
        ASSERT_TRUE(ParseISteps("  ;abc; 1,2,3; x,1; 2,y; 3 , 4 ;5,6", steps));
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0].tMin, 3);
        EXPECT_EQ(steps[0].IMaxA, 4);
    }
    {
        // The text after the first comma is read leniently: with a comma locale "2,3" is 2.3.
        ScopedDecimalSeparator comma(',');
        ASSERT_TRUE(ParseISteps("1,2,3; 0.5,7", steps));
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_DOUBLE_EQ(steps[0].IMaxA, 2.3);
        EXPECT_EQ(steps[1].tMin, 0.5);
    }
}

TEST(ISteps, TargetWithRamp) {
    const std::vector<TStepPt> two = {{0, 1.2}, {5, 2}};
    // Exactly at the step the level is still the previous one, then it approaches 2 A.
    EXPECT_EQ(StepTargetAvgWithRamp(300, two, 2, 10), 1.2);
    EXPECT_EQ(StepTargetAvgWithRamp(100, two, 2, 10), 1.2);
    EXPECT_NEAR(StepTargetAvgWithRamp(302, two, 2, 10), 2 - 0.8 * std::exp(-1.0), kTol);
    EXPECT_EQ(StepTargetAvgWithRamp(300, {}, 2, 10), 0);
    EXPECT_EQ(StepTargetAvgWithRamp(1e6, two, 2, 10), 2);  // long settled: exactly the level

    // Falling levels use the down constant.
    const std::vector<TStepPt> down = {{0, 4}, {1, 2}};
    EXPECT_NEAR(StepTargetAvgWithRamp(70, down, 1, 10), 2 + 2 * std::exp(-1.0), kTol);
    EXPECT_NEAR(StepTargetAvgWithRamp(70, down, 10, 0), 2, kTol);  // a zero constant jumps

    // The first entry in the future still gives its level.
    const std::vector<TStepPt> future = {{1, 5}, {2, 7}};
    EXPECT_EQ(StepTargetAvgWithRamp(30, future, 2, 2), 5);

    // Out of order: scanning stops at the first future entry, later past entries are ignored.
    const std::vector<TStepPt> mixed = {{0, 1}, {10, 5}, {2, 3}};
    EXPECT_EQ(StepTargetAvgWithRamp(300, mixed, 2, 2), 1);
    EXPECT_NEAR(StepTargetAvgWithRamp(700, mixed, 2, 2), 3, 1e-6);

    struct Case { double ramp, tau; } taus[] = {{60, 10}, {240, 10}, {30, 6}, {5, 1}, {0, 0.2}, {-10, 0.2}};
    for (const auto& c : taus) EXPECT_DOUBLE_EQ(StepRampTauS(c.ramp), c.tau) << c.ramp;
}

TEST(ISteps, GlobalRampEnvelope) {
    struct Case { double t, env; } cases[] = {
        {0, 0}, {25, 0.25}, {99.9, 0.999}, {100, 1}, {500, 1}, {950, 1}, {975, 0.5}, {1000, 0}, {1100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GlobalRampEnvelope(c.t, true, 100, 50, 1000), c.env, kTol) << c.t;
        EXPECT_EQ(GlobalRampEnvelope(c.t, false, 100, 50, 1000), 1) << c.t;
    }
    EXPECT_EQ(GlobalRampEnvelope(0, true, 0, 0, 1000), 1);
}

TEST(CommandLag, FirstCallSetsLaterCallsFollow) {
    TCommandLagState s;
    EXPECT_EQ(CommandLagStep(s, 7, 1, 0), 7);  // no tick: passes through, state untouched
    EXPECT_FALSE(s.FPrevIOutInit);

    EXPECT_EQ(CommandLagStep(s, 10, 5, 1000), 10);  // tau 1 s
    EXPECT_TRUE(s.FPrevIOutInit);
    EXPECT_EQ(s.FPrevIOutT, 5);
    EXPECT_NEAR(CommandLagStep(s, 20, 5.5, 1000), 15, kTol);
    EXPECT_NEAR(CommandLagStep(s, 100, 5.5, 1000), 15, kTol);  // same t: unchanged
    EXPECT_NEAR(s.FPrevIOut, 15, kTol);
    EXPECT_NEAR(CommandLagStep(s, 20, 7.5, 1000), 20, kTol);  // dt limited to 1 s, a at most 1
    EXPECT_NEAR(CommandLagStep(s, 0, 4, 1000), 20, kTol);     // time going back moves nothing
    EXPECT_EQ(s.FPrevIOutT, 4);

    TCommandLagState fast;
    CommandLagStep(fast, 0, 0, 100);
    EXPECT_NEAR(CommandLagStep(fast, 10, 0.02, 100), 2, kTol);  // a = 0.02 / 0.1

    fast.Reset();
    EXPECT_FALSE(fast.FPrevIOutInit);
    EXPECT_EQ(fast.FPrevIOut, 0);
    EXPECT_EQ(CommandLagStep(fast, 3, 9, 100), 3);
}

TEST(Rescale, MeanInFixedPoint) {
    const std::vector<double> t3 = {0, 0.5, 1};
    EXPECT_EQ(RescaleMeanA(true, t3, 2, 5, 0, 0).Raw(), 35000);
    // m = 1/3 is held as 0.3333, so the mean is 0.9999, not 1.
    const std::vector<double> third = {0, 0, 1};
    EXPECT_EQ(RescaleMeanA(true, third, 0, 3, 0, 0).Raw(), 9999);
    // m = 0.00015 rounds half to even up to 0.0002.
    const std::vector<double> half = {0.0003, 0};
    EXPECT_EQ(RescaleMeanA(true, half, 0, 1, 0, 0).Raw(), 2);
    // Each value is rounded as it is added: 0.00006 counts as 0.0001, so m = 0.0001 (a sum taken
    // first would be 0.0001 and m 0.00005 -> 0); 0.00004 counts as 0, so there is no mean at all.
    const std::vector<double> up = {0.00006, 0.00006};
    EXPECT_EQ(RescaleMeanA(true, up, 0, 10, 0, 0).Raw(), 10);
    const std::vector<double> tiny = {0.00004, 0.00004};
    EXPECT_EQ(RescaleMeanA(true, tiny, 0, 10, 0, 5).Raw(), 0);
    // m = 0.00005 rounds to 0: below 0.0001 A counts as absent.
    const std::vector<double> low = {0.0001, 0};
    EXPECT_EQ(RescaleMeanA(true, low, 0, 1, 0, 0).Raw(), 0);
    // Scale Max is limited to the upper current limit when one is set.
    const std::vector<double> t2 = {0, 1};
    EXPECT_EQ(RescaleMeanA(true, t2, 0, 100, 10, 0).Raw(), 50000);
    EXPECT_EQ(RescaleMeanA(true, t2, 0, 100, 0, 0).Raw(), 500000);

    // Without a valid table of at least 2 values the previewed mean is used.
    const std::vector<double> one = {0.5};
    EXPECT_EQ(RescaleMeanA(true, one, 0, 100, 0, 2.34567).Raw(), 23457);
    EXPECT_EQ(RescaleMeanA(false, t3, 2, 5, 0, 1.5).Raw(), 15000);
    EXPECT_EQ(RescaleMeanA(false, t3, 2, 5, 0, 0.00004).Raw(), 0);
    EXPECT_EQ(RescaleMeanA(false, t3, 2, 5, 0, 1e-10).Raw(), 0);
}

TEST(TargetFromRaw, StagesInOrder) {
    TTargetSettings s;
    s.ImaxLim = 10;
    s.IminLim = 0.5;
    TCommandLagState lag;
    // No schedule: the per-source target is ImaxLim; no mean: no rescaling; then the clamps.
    struct Case { double raw, expect; } plain[] = {{4, 4}, {20, 10}, {0.1, 0.5}, {-3, 0.5}};
    for (const auto& c : plain) EXPECT_EQ(TargetFromRaw(c.raw, 1, s, lag), c.expect) << c.raw;

    TTargetSettings crossed = s;
    crossed.IminLim = 12;  // the upper clamp wins
    EXPECT_EQ(TargetFromRaw(4, 1, crossed, lag), 10);

    // Ramp: the envelope is 0 at t = 0 and at the end; the lower clamp lifts it.
    TTargetSettings ramp = s;
    ramp.RampOn = true, ramp.RampUpS = 100, ramp.RampDnS = 50, ramp.TotalSecs = 1000;
    EXPECT_EQ(TargetFromRaw(4, 0, ramp, lag), 0.5);
    EXPECT_NEAR(TargetFromRaw(4, 50, ramp, lag), 2, kTol);
    EXPECT_EQ(TargetFromRaw(4, 1000, ramp, lag), 0.5);

    // Rescaling to the schedule's per-source target.
    TTargetSettings sched = s;
    sched.Steps = {{0, 8}};
    sched.MeanA = 2;
    EXPECT_NEAR(TargetFromRaw(3, 1, sched, lag), 3.0 * 2 / 2, kTol);  // target 8 / 4 sources = 2
    sched.ActiveSources = 2;
    EXPECT_NEAR(TargetFromRaw(3, 1, sched, lag), 3.0 * 4 / 2, kTol);
    sched.ActiveSources = 0;  // none checked counts as 4
    EXPECT_NEAR(TargetFromRaw(3, 1, sched, lag), 3, kTol);
}

TEST(TargetFromRaw, StartScheduleGivesZeroAmpsBeforeTheStep) {
    // Start's schedule "0,0; 0.3,40": 0 A (not IminLim) for the first 18 s, then a rise with stepRU.
    TTargetSettings s;
    s.ImaxLim = 20, s.IminLim = 1;
    s.Steps = {{0, 0}, {0.3, 40}};
    s.StepTauUpS = 2, s.StepTauDnS = 2;
    s.MeanA = 5;
    TCommandLagState lag;
    for (double t : {0.0, 10.0, 17.99, 18.0}) EXPECT_EQ(TargetFromRaw(5, t, s, lag), 0) << t;
    EXPECT_NEAR(TargetFromRaw(5, 20, s, lag), 10 * (1 - std::exp(-1.0)), kTol);
    EXPECT_NEAR(TargetFromRaw(5, 60, s, lag), 10, 1e-6);
}

TEST(TargetFromRaw, LagRunsBeforeTheZeroTargetCutOff) {
    TTargetSettings s;
    s.ImaxLim = 10;
    s.RespMs = 1000;
    s.Steps = {{0, 0}, {1, 40}};
    s.StepTauUpS = 1e-9;
    TCommandLagState lag;
    EXPECT_EQ(TargetFromRaw(4, 0, s, lag), 0);  // target 0, but the lag is initialised
    EXPECT_TRUE(lag.FPrevIOutInit);
    EXPECT_EQ(lag.FPrevIOut, 4);
    EXPECT_NEAR(TargetFromRaw(8, 60.5, s, lag), 8, kTol);  // dt limited to 1 s: a = 1
    TTargetSettings noSteps;
    noSteps.ImaxLim = 10, noSteps.RespMs = 1000;
    TCommandLagState l2;
    EXPECT_EQ(TargetFromRaw(4, 0, noSteps, l2), 4);
    EXPECT_NEAR(TargetFromRaw(8, 0.5, noSteps, l2), 6, kTol);
}
