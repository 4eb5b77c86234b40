/*
 * Exercises the pattern engine, which turns a pattern document and a simulation session into a
 * sampled current reference wave. Small helpers build a session from a sample rate, total time and
 * fade-in/out times, and build patterns from the default sinusoidal pattern with only the type,
 * micro component or square timing replaced. BuildReferenceWave checks its inputs, sizes the wave
 * and picks a generator from the trimmed, case-insensitive type text. The sinusoidal and
 * ramped-square generators then pass through the global fade (ApplySimGlobalRamp), while shape
 * patterns and the constant wave do not. The shape, easing and tanh helpers are checked against
 * closed-form values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/Exceptions.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "sim/uPatternEngine.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Only the timebase fields are set; everything else keeps the TSimRoot defaults.
std::unique_ptr<TSimRoot> Session(double fs, double T, double rampIn = 0, double rampOut = 0) {
    auto s = std::make_unique<TSimRoot>();
    s->FTimebase->FFsHz = fs;
    s->FTimebase->FTTotalS = T;
    s->FTimebase->FRampInS = rampIn;
    s->FTimebase->FRampOutS = rampOut;
    return s;
}

// The pattern starts from CreateDefaultSinus, so the base profile (60 A in these tests), levels,
// pulse and ramp sub-objects all exist. Only the type text changes.
std::unique_ptr<TPatternRoot> Pattern(const std::string& type) {
    auto p = TPatternRoot::CreateDefaultSinus();
    p->FPattern->FType = type;
    return p;
}

// A micro component with a fixed frequency and amplitude ratios, on a base of 60 A.
std::unique_ptr<TPatternRoot> Sinus(double f0, double f1, double a0Pct, double a1Pct, bool zeroBased) {
    auto p = Pattern("sinusoidal");
    auto& mc = *p->FPattern->FMicroComponent;
    mc.FFreqHzStart = f0;
    mc.FFreqHzEnd = f1;
    mc.FAmpRatioStartPct = a0Pct;
    mc.FAmpRatioEndPct = a1Pct;
    // When zero-based, the swing sits above the base as Icc * (1 + r * (sin + 1) / 2). Otherwise
    // it swings around the base as Icc * (1 + r * sin).
    p->FPattern->FZeroBased = zeroBased;
    return p;
}

// The levels are in amperes, the duty in percent and the ramp times in seconds. The shape name is
// passed to Easing for both edges.
std::unique_ptr<TPatternRoot> Square(double lo, double hi, double f, double dutyPct, double up, double down,
                                     const std::string& shape = "linear") {
    auto p = Pattern("ramped_square");
    p->FPattern->FLevels->FILowA = lo;
    p->FPattern->FLevels->FIHighA = hi;
    p->FPattern->FPulse->FFreqHz = f;
    p->FPattern->FPulse->FDutyPct = dutyPct;
    p->FPattern->FRamp->FUpS = up;
    p->FPattern->FRamp->FDownS = down;
    p->FPattern->FRamp->FShape = shape;
    return p;
}

}  // namespace

// Generated kinds use round-half-to-even of fs * T, with T raised to at least 0.1 s and fs to at
// least 1e-6 Hz. For example, 3 * 0.5 = 1.5 gives 2 and 5 * 0.5 = 2.5 also gives 2. At fs 0 the
// count is 1e-6 * 10, which rounds to 0. The constant wave keeps a short T (0.05 s gives 50
// samples) but never has fewer than one sample.
TEST(ReferenceWave, SampleCountIsRoundedHalfToEvenWithGuards) {
    struct Case { const char* type; double fs, T; size_t n; } cases[] = {
        {"sinusoidal", 1000, 3600, 3600000},
        {"sinusoidal", 1000, 0.05, 100},  // T raised to 0.1 s
        {"ramped_square", 1000, 0, 100},
        {"gauss", 1000, -3, 100},
        {"sinusoidal", 3, 0.5, 2},        // 1.5 -> 2
        {"sinusoidal", 5, 0.5, 2},        // 2.5 -> 2
        {"sinusoidal", 7, 0.5, 4},        // 3.5 -> 4
        {"sinusoidal", 0, 10, 0},         // fs raised to 1e-6 Hz
        {"", 1000, 0.05, 50},             // the constant wave keeps T
        {"", 1000, 0, 1},                 // ... and has at least one sample
        {"", 1000, -5, 1},
    };
    for (const auto& c : cases) {
        auto w = BuildReferenceWave(Pattern(c.type).get(), Session(c.fs, c.T).get());
        EXPECT_EQ(w.size(), c.n) << c.type << " fs=" << c.fs << " T=" << c.T;
    }
}

// A missing pattern, session, pattern body or timebase yields an empty wave rather than an error.
// A count of about 1e12 samples is refused with Exception before allocation.
TEST(ReferenceWave, MissingPartsGiveAnEmptyWaveAndHugeWavesAreRefused) {
    auto p = Pattern("sinusoidal");
    auto s = Session(1000, 1);
    EXPECT_TRUE(BuildReferenceWave(nullptr, s.get()).empty());
    EXPECT_TRUE(BuildReferenceWave(p.get(), nullptr).empty());
    auto noBody = Pattern("sinusoidal");
    noBody->FPattern.reset();
    EXPECT_TRUE(BuildReferenceWave(noBody.get(), s.get()).empty());
    auto noTimebase = Session(1000, 1);
    noTimebase->FTimebase.reset();
    EXPECT_TRUE(BuildReferenceWave(p.get(), noTimebase.get()).empty());

    EXPECT_THROW(BuildReferenceWave(p.get(), Session(1e6, 1e6).get()), Exception);
    EXPECT_THROW(BuildReferenceWave(Pattern("").get(), Session(1e300, 1e300).get()), Exception);
}

// The 100 Hz * 2 s session gives 200 samples. "Trapezoid" selects the ramped square, "Gauss" goes
// to the shape generator with the lowercase name, and an empty type gives a flat wave at the base
// current. That flat wave is not faded despite the 0.5 s fades, and it falls back to 1 A without a
// base profile.
TEST(ReferenceWave, KindSelectsTheGenerator) {
    auto s = Session(100, 2, 0.5, 0.5);
    auto sq = Square(0, 50, 5, 50, 0.01, 0.01);
    sq->FPattern->FType = "  Trapezoid ";
    EXPECT_EQ(BuildReferenceWave(sq.get(), s.get()), SynthesizeRampedSquare(*sq, *s));
    auto sin = Pattern(" SINUSOIDAL");
    EXPECT_EQ(BuildReferenceWave(sin.get(), s.get()), SynthesizeSinusoidal(*sin, *s));
    auto g = Pattern("Gauss");
    EXPECT_EQ(BuildReferenceWave(g.get(), s.get()), SynthesizeShapePattern(*g, *s, "gauss"));

    auto constant = Pattern("");
    EXPECT_EQ(BuildReferenceWave(constant.get(), s.get()), std::vector<double>(200, 60.0));
    constant->FPattern->FBaseProfile.reset();
    EXPECT_EQ(BuildReferenceWave(constant.get(), s.get()), std::vector<double>(200, 1.0));
}

// At 1000 Hz over 1 s, sample i is at i ms.
TEST(Sinusoidal, MicroComponentFollowsFrequencyAndAmplitudeSweeps) {
    auto s = Session(1000, 1);
    // 1 Hz, 10 %: the peak at 0.25 s and the trough at 0.75 s.
    auto zb = SynthesizeSinusoidal(*Sinus(1, 1, 10, 10, true), *s);
    // At t = 0 the sine is 0, so the zero-based wave starts at mid-swing: 60 * (1 + 0.1 * 0.5) =
    // 63.
    EXPECT_NEAR(zb[0], 60 * 1.05, 1e-9);
    EXPECT_NEAR(zb[250], 66, 1e-9);
    EXPECT_NEAR(zb[750], 60, 1e-9);
    auto bipolar = SynthesizeSinusoidal(*Sinus(1, 1, 10, 10, false), *s);
    EXPECT_NEAR(bipolar[0], 60, 1e-9);
    EXPECT_NEAR(bipolar[250], 66, 1e-9);
    EXPECT_NEAR(bipolar[750], 54, 1e-9);
    // Amplitude 10 % -> 30 % over the session: 15 % at a quarter.
    auto amp = SynthesizeSinusoidal(*Sinus(1, 1, 10, 30, false), *s);
    // At a quarter of the session the ratio is 10 + 20 * 0.25 = 15 %, so the peak is 60 * 1.15 =
    // 69.
    EXPECT_NEAR(amp[250], 69, 1e-9);
    // Frequency 2 Hz -> 0 Hz: 1 Hz at half time, phase 2*pi*1*0.5 = pi.
    auto chirp = SynthesizeSinusoidal(*Sinus(2, 0, 10, 10, true), *s);
    EXPECT_NEAR(chirp[500], 63, 1e-9);
    // Negative settings count as 0: no swing at all.
    auto none = SynthesizeSinusoidal(*Sinus(-1, -1, -10, -10, false), *s);
    EXPECT_EQ(none, std::vector<double>(1000, 60.0));
}

TEST(Sinusoidal, LongSweepsMatchTheSinePerSample) {
    // The generator advances the phase by rotation; over a full hour it must still
    // agree with Icc * (1 + r * (sin(2*pi*f*t) + 1) / 2) sample by sample.
    struct Case { double f0, f1; bool zeroBased; } cases[] = {{5, 3, true}, {0.5, 40, false}, {3, 0, true}, {0, 0, false}};
    // The ratio sweeps from 3 % to 1 % in every case. The expected value uses the instantaneous
    // frequency times t as the phase, and a frequency that is not positive means no swing.
    for (const auto& c : cases) {
        const double fs = 1000, T = 3600;
        auto w = SynthesizeSinusoidal(*Sinus(c.f0, c.f1, 3, 1, c.zeroBased), *Session(fs, T));
        ASSERT_EQ(w.size(), 3600000u);
        double worst = 0;
        // Every seventh sample of the 3.6 million is checked.
        for (size_t i = 0; i < w.size(); i += 7) {
            double t = double(i) / fs, m = t / T, f = c.f0 + (c.f1 - c.f0) * m;
            double s = f > 0 ? std::sin(2 * kPi * f * t) : 0.0, r = 0.03 - 0.02 * m;
            double expect = c.zeroBased ? 60 * (1 + r * (s + 1) / 2) : 60 * (1 + r * s);
            worst = std::max(worst, std::fabs(w[i] - expect));
        }
        EXPECT_LT(worst, 1e-8) << c.f0 << " -> " << c.f1 << " Hz";
    }
}

// Disabling the micro component leaves the flat base current. A base current of 0, or missing base
// and micro objects, falls back to 1 A.
TEST(Sinusoidal, BaseCurrentFallsBackToOneAmpere) {
    auto s = Session(10, 1);
    auto p = Sinus(1, 1, 10, 10, true);
    p->FPattern->FMicroComponent->FEnabled = false;
    EXPECT_EQ(SynthesizeSinusoidal(*p, *s), std::vector<double>(10, 60.0));
    p->FPattern->FBaseProfile->FCcCurrentA = 0;
    EXPECT_EQ(SynthesizeSinusoidal(*p, *s), std::vector<double>(10, 1.0));
    p->FPattern->FBaseProfile.reset();
    p->FPattern->FMicroComponent.reset();
    EXPECT_EQ(SynthesizeSinusoidal(*p, *s), std::vector<double>(10, 1.0));
}

TEST(GlobalRamp, FadesInAndOutLinearly) {
    auto p = Sinus(1, 1, 0, 0, true);
    p->FPattern->FBaseProfile->FCcCurrentA = 10;
    // Fade-in scales sample i by i / nIn, so w[5] = 10 * 5 / 10 = 5. Fade-out scales by (n - 1 -
    // i) / nOut, so w[80] = 10 * 19 / 20 = 9.5 and the last sample is 0.
    auto w = SynthesizeSinusoidal(*p, *Session(10, 10, 1, 2));  // n 100, nIn 10, nOut 20
    ASSERT_EQ(w.size(), 100u);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_DOUBLE_EQ(w[5], 5.0);
    EXPECT_EQ(w[10], 10.0);
    EXPECT_EQ(w[79], 10.0);
    EXPECT_DOUBLE_EQ(w[80], 9.5);
    EXPECT_DOUBLE_EQ(w[98], 0.5);
    EXPECT_EQ(w[99], 0.0);

    // A fade longer than the session covers it all; the two fades multiply.
    auto longIn = SynthesizeSinusoidal(*p, *Session(10, 10, 100, 0));
    EXPECT_DOUBLE_EQ(longIn[50], 5.0);
    EXPECT_DOUBLE_EQ(longIn[99], 9.9);
    auto both = SynthesizeSinusoidal(*p, *Session(10, 10, 100, 100));
    EXPECT_DOUBLE_EQ(both[50], 10.0 * 0.5 * 0.49);

    std::vector<double> flat(5, 2.0), empty;
    // Negative fade times leave the wave untouched, and an empty wave stays empty.
    ApplySimGlobalRamp(flat, *Session(10, 10, -1, -1));
    EXPECT_EQ(flat, std::vector<double>(5, 2.0));
    ApplySimGlobalRamp(empty, *Session(10, 10, 1, 1));
    EXPECT_TRUE(empty.empty());
}

TEST(RampedSquare, PeriodEdgesAndLevelsInSamples) {
    // fs/f = 333.3 -> P 333, H = round(166.5) = 166, L 167, U 10, D 20.
    auto w = SynthesizeRampedSquare(*Square(10, 50, 3, 50, 0.01, 0.02), *Session(1000, 1));
    ASSERT_EQ(w.size(), 1000u);
    EXPECT_EQ(w[0], 10.0);
    EXPECT_DOUBLE_EQ(w[5], 30.0);
    EXPECT_EQ(w[10], 50.0);
    EXPECT_EQ(w[165], 50.0);
    EXPECT_EQ(w[166], 50.0);
    EXPECT_DOUBLE_EQ(w[176], 30.0);
    EXPECT_EQ(w[186], 10.0);
    EXPECT_EQ(w[332], 10.0);
    for (size_t i = 0; i < 333; ++i) ASSERT_EQ(w[i + 333], w[i]) << "period of 333 samples, i=" << i;
}

TEST(RampedSquare, RiseIsCutToTheHighPartAndEdgesEase) {
    // P 100, H 50: a 1 s rise is cut to the 50 high samples.
    auto w = SynthesizeRampedSquare(*Square(0, 100, 10, 50, 1, 0), *Session(1000, 1));
    EXPECT_DOUBLE_EQ(w[25], 50.0);
    EXPECT_DOUBLE_EQ(w[49], 98.0);
    EXPECT_EQ(w[50], 0.0);  // no fall: straight to the low part
    // The shape name is trimmed and matched without case. A 20-sample smooth rise puts sample 5 at
    // x = 0.25 on the cosine easing.
    auto smooth = SynthesizeRampedSquare(*Square(0, 100, 10, 50, 0.02, 0, " Smooth "), *Session(1000, 1));
    EXPECT_NEAR(smooth[5], 100 * (1 - std::cos(kPi * 0.25)) / 2, 1e-9);
}

TEST(RampedSquare, DegenerateTimingIsAConstantHighWaveBeforeTheFade) {
    struct Case { double f, duty; } cases[] = {{5, 100}, {5, 0}, {0, 50}, {-2, 50}, {5, 150}};
    for (const auto& c : cases) {
        // Each case is held at the high level of 40 A, then the 1 s fades (100 samples) give w[50]
        // = 40 * 0.5 = 20 and a last sample of 0.
        auto w = SynthesizeRampedSquare(*Square(0, 40, c.f, c.duty, 0.1, 0.1), *Session(100, 10, 1, 1));
        ASSERT_EQ(w.size(), 1000u);
        EXPECT_EQ(w[0], 0.0);
        EXPECT_DOUBLE_EQ(w[50], 20.0);
        EXPECT_EQ(w[500], 40.0);
        EXPECT_EQ(w[999], 0.0);
    }
}

TEST(ShapePattern, LevelsFallBackToBaseCurrentThenToZeroToOne) {
    auto s = Session(100, 2, 5, 5);  // fades are not applied to shapes
    auto p = Pattern("sine");
    p->FPattern->FPulse->FFreqHz = 1;
    p->FPattern->FLevels->FILowA = 0;
    p->FPattern->FLevels->FIHighA = 0;
    p->FPattern->FBaseProfile.reset();
    // With both levels 0 and no base profile the shape spans 0..1. The 1 Hz sine starts at mid
    // 0.5, peaks at 0.25 s and is 0 at 0.75 s.
    auto unit = SynthesizeShapePattern(*p, *s, "sine");
    EXPECT_DOUBLE_EQ(unit[0], 0.5);
    EXPECT_DOUBLE_EQ(unit[25], 1.0);
    EXPECT_NEAR(unit[75], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(unit[125], 1.0);

    p->FPattern->FBaseProfile = std::make_unique<TBaseProfile>();  // 60 A
    p->FPattern->FLevels->FILowA = 7;  // ignored when hi is 0
    EXPECT_DOUBLE_EQ(SynthesizeShapePattern(*p, *s, "sine")[25], 60.0);

    p->FPattern->FLevels->FILowA = 10;
    p->FPattern->FLevels->FIHighA = 20;
    p->FPattern->FPulse->FFreqHz = -3;  // not positive: 1 Hz
    // The triangle rises from low at 0 s to high at 0.5 s, so 0.25 s gives 15.
    auto tri = SynthesizeShapePattern(*p, *s, "triangle");
    EXPECT_EQ(tri[0], 10.0);
    EXPECT_DOUBLE_EQ(tri[25], 15.0);
    EXPECT_DOUBLE_EQ(tri[50], 20.0);
}

TEST(ShapeValue, ShapesByFirstMatchingName) {
    const double e = std::exp(1.0);
    struct Case { const char* shape; double phase, value; } cases[] = {
        {"triangle", 0.25, 0.5}, {"triangle", 0.75, 0.5}, {"  TRIANGLE ", 1.5, 1.0}, {"triang_exp", 0.5, 1.0},
        {"tangent", 0.5, 0.5}, {"rectangle", 0.75, (std::tanh(1.0) + 1) / 2},
        {"parabolic", 0.5, 1.0}, {"bezier", 0.25, 0.75},
        {"sigmoid", 0.5, 0.5}, {"sigm", 0.6, 1 / (1 + 1 / e)},
        {"gaussian", 0.5, 1.0}, {"superpulse", 0.5, 1.0}, {"SuperPuls", 0.62, std::exp(-0.5)},
        {"damped", 0.0, 0.5}, {"dsine", 0.25, (std::exp(-0.625) + 1) / 2},
        {"exp", 0.0, 0.0}, {"exponential", 0.2, (1 - std::exp(-1.0)) / (1 - std::exp(-5.0))},
        {"lut", 0.25, 1.0}, {"", 0.75, 0.0}, {"anything", 2.25, 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(ShapeValue(c.shape, c.phase), c.value, 1e-12) << c.shape << " " << c.phase;
}

TEST(ShapeValue, EasingAndTanh) {
    struct Case { const char* shape; double x, value; } cases[] = {
        {"smooth", 0.5, 0.5}, {"S-Curve", 0.25, (1 - std::cos(kPi / 4)) / 2}, {"parabolic", 0.5, 0.25},
        {"linear", 0.3, 0.3}, {"", 0.3, 0.3}, {"smooth", -1, 0.0}, {"parabolic", 2, 1.0}, {"linear", 7, 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Easing(c.shape, c.x), c.value, 1e-12) << c.shape << " " << c.x;
    EXPECT_EQ(TanhApprox(0), 0.0);
    EXPECT_NEAR(TanhApprox(1), std::tanh(1.0), 1e-15);
    // Large arguments saturate to exactly +1 or -1, not merely close to them.
    EXPECT_EQ(TanhApprox(1000), 1.0);
    EXPECT_EQ(TanhApprox(-1000), -1.0);
}
