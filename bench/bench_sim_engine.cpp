// Hot paths of the run loop: one power-source engine step and one evaluation of each pattern
// shape. A simulation step costs two target evaluations and one engine step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "power/uPSEngine.h"
#include "sim/PatternShapes.h"

static void BM_PSEngineStep(benchmark::State& st) {
    std::vector<TPSConfig> cfg(4, DefaultPSConfig());
    for (int i = 0; i < 4; ++i) cfg[size_t(i)].PhasePct = 25.0 * i;
    TPSEngine e;
    e.Init(0.2, 0.001, cfg, 35);
    double frac = 0;
    for (auto _ : st) {
        frac += 0.0137;
        if (frac > 1) frac -= 1;
        const TEpumpOutput o = e.Step([frac](double) { return frac; });
        benchmark::DoNotOptimize(o.TotalI);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_PSEngineStep);

// One pattern with every shape's parameters at their documented defaults (start texts where
// they differ); the time advances by a simulation step so every branch of a shape is visited.
static TRawPattern BenchPattern(TPatternKind kind) {
    static const std::vector<double> lut = {0, 0.1, 0.3, 0.6, 0.9, 1, 0.9, 0.6, 0.3, 0.1};
    TRawPattern p;
    p.Kind = kind;
    p.Tangential.Profile = TTanProfile::Power;
    SetBezierPoints(p.Bezier, ScanBezierNumbers("[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]"));
    p.Bezier.DurMs = 200;
    p.Triangle.Mode = 2;
    p.ChemLut = TChemLutParams{true, lut, 200, 2, 5};
    return p;
}

static void BM_Shape(benchmark::State& st, TPatternKind kind) {
    const TRawPattern p = BenchPattern(kind);
    double t = 0;
    for (auto _ : st) {
        t += 0.02;
        benchmark::DoNotOptimize(RawPatternAt(p, t));
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_Shape, sine, TPatternKind::Sine);
BENCHMARK_CAPTURE(BM_Shape, superpulse, TPatternKind::Superpulse);
BENCHMARK_CAPTURE(BM_Shape, tangential, TPatternKind::Tangential);
BENCHMARK_CAPTURE(BM_Shape, parabola, TPatternKind::Parabola);
BENCHMARK_CAPTURE(BM_Shape, trapezoid, TPatternKind::Trapezoid);
BENCHMARK_CAPTURE(BM_Shape, bezier, TPatternKind::Bezier);
BENCHMARK_CAPTURE(BM_Shape, damped_sine, TPatternKind::DampedSine);
BENCHMARK_CAPTURE(BM_Shape, triangle, TPatternKind::Triangle);
BENCHMARK_CAPTURE(BM_Shape, sigmoid, TPatternKind::Sigmoid);
BENCHMARK_CAPTURE(BM_Shape, gaussian, TPatternKind::Gaussian);
BENCHMARK_CAPTURE(BM_Shape, exponential, TPatternKind::Exponential);
BENCHMARK_CAPTURE(BM_Shape, lut, TPatternKind::ChemLut);
BENCHMARK_CAPTURE(BM_Shape, cc_cv, TPatternKind::CcCv);

// The stages after the raw value, with a schedule, the ramp, the lag and rescaling all active.
static void BM_TargetFromRaw(benchmark::State& st) {
    TTargetSettings s;
    ParseISteps("0,1.2; 5,2; 15,2.6; 30,3.2;", s.Steps);
    s.StepTauUpS = StepRampTauS(240);
    s.StepTauDnS = StepRampTauS(120);
    s.RampOn = true;
    s.RampUpS = 240, s.RampDnS = 120, s.TotalSecs = 3600;
    s.RespMs = 1000;
    s.MeanA = 2.5;
    s.IminLim = 0.5, s.ImaxLim = 10;
    TCommandLagState lag;
    double t = 0;
    for (auto _ : st) {
        t += 0.02;
        if (t > 3600) t = 0;
        benchmark::DoNotOptimize(TargetFromRaw(2.0 + std::sin(t), t, s, lag));
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_TargetFromRaw);
