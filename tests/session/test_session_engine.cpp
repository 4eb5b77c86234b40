// The session engine alone (no window), and a window run against an engine run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "session/uSessionEngine.h"
#include "session/uSessionLength.h"
#include "support/AllocCounter.h"
#include "support/RunFixture.h"

namespace {
// A constant target of `amps` per source: the CC/CV shape with no schedule, ramp, lag or
// rescaling, clamped to 0..imax.
TTargetSource ConstantTarget(double amps, double imax) {
    TTargetSource t;
    t.Pattern.Kind = TPatternKind::CcCv;
    t.Pattern.CcCv.CcA = amps;
    t.Settings.ImaxLim = imax;
    t.Settings.IminLim = 0;
    t.Settings.RespMs = 0;
    return t;
}

// Four sources that deliver 0..imax each, so the total is 4 x the target.
std::array<TPSConfig, MAX_PS> Sources(double imax) {
    std::array<TPSConfig, MAX_PS> c{};
    for (auto& s : c) {
        s = DefaultPSConfig();
        s.ImaxA = imax;
        s.IminA = 0;
    }
    return c;
}

TSessionSettings Settings(double dt, double total) {
    TSessionSettings s;
    s.DtSec = dt;
    s.TotalSecs = total;
    s.AmbientC = 25;
    s.ImaxLim = 100;
    s.AlphaI = 1;
    return s;
}
}  // namespace

TEST(SessionEngine, ThermalStepResponseApproachesTheSteadyRise) {
    // 50 A through 0.01 ohm heats 25 W; 0.05 K/W gives a 1.25 K rise with tau = 2500 s.
    THeadlessSession run;
    run.Prepare(Settings(0.5, 7500), ConstantTarget(50, 100), Sources(100), 1.0, 0.2);
    run.RunToEnd();
    const double rise = 50.0 * 50.0 * 0.01 * 0.05;
    EXPECT_NEAR(run.State.TempC - 25, rise * (1 - std::exp(-3.0)), rise * 1e-3);
    EXPECT_DOUBLE_EQ(run.State.PeakTempC, run.State.TempC);  // heating only: the end is the peak
    // One trace point every TotalSecs / 2999, each with the temperature of its step.
    const auto& tr = run.Trace;
    ASSERT_GT(tr.Count, 2400);  // points fall on whole steps: every 3 s here
    const double at = tr.T[1500];
    EXPECT_NEAR(tr.Temp[1500] - 25, rise * (1 - std::exp(-at / 2500)), rise * 2e-3);
}

TEST(SessionEngine, ChargeIntegratesTheTotalAndTheRunEndsAtTheTarget) {
    // 4 sources x 25 A = 100 A into 36 000 A·s (10 Ah): 20 % -> 80 % takes 216 s.
    TSessionSettings s = Settings(0.01, 3600);
    s.PackChargeAs = 36000;
    s.TargetSOC = 0.8;
    THeadlessSession run;
    run.Prepare(s, ConstantTarget(25, 100), Sources(100), 1.0, 0.2);

    TSessionTraceView view = run.Trace.View();
    EXPECT_EQ(run.Engine.Run(run.State, run.Sources, view, 10000), 10000);  // 100 s
    EXPECT_NEAR(run.State.SOC, 0.2 + 100.0 * 100 / 36000, 1e-9);
    EXPECT_DOUBLE_EQ(run.State.TargetReachedT, -1);

    run.RunToEnd();
    EXPECT_NEAR(run.State.TargetReachedT, 216.0, 0.011);
    EXPECT_GE(run.State.SOC, 0.8);
    EXPECT_DOUBLE_EQ(run.State.T, 3600);  // the run is over
    EXPECT_EQ(run.Engine.Run(run.State, run.Sources, view, 100), 0);
}

TEST(SessionEngine, TraceSpacingAndEnvelope) {
    // A sine of 1 Hz stepped at 10 ms over 600 s: each trace point stands for ~20 steps whose
    // currents the band spans.
    TTargetSource t = ConstantTarget(0, 10);
    t.Pattern.Kind = TPatternKind::Sine;
    t.Pattern.Sine.Min = 1;
    t.Pattern.Sine.Max = 9;
    t.Pattern.Sine.FreqHz = 1;
    TSessionSettings s = Settings(0.01, 600);
    s.ImaxLim = 10;  // the sources follow the target: 4 x 1..9 A
    THeadlessSession run;
    run.Prepare(s, t, Sources(10), 1.0, 0.5);
    run.RunToEnd();
    const auto& tr = run.Trace;
    const double spacing = 600.0 / 2999;
    ASSERT_LE(tr.Count, 3000);
    ASSERT_GE(tr.Count, int(600 / (spacing + 0.01)));
    double widest = 0;
    for (int i = 1; i < tr.Count; ++i) {
        const double gap = tr.T[size_t(i)] - tr.T[size_t(i - 1)];
        ASSERT_GE(gap, spacing - 1e-9) << i;
        ASSERT_LT(gap, spacing + 0.01 + 1e-9) << i;
        ASSERT_LE(tr.IMin[size_t(i)], tr.I[size_t(i)]);
        ASSERT_GE(tr.IMax[size_t(i)], tr.I[size_t(i)]);
        widest = std::max(widest, tr.IMax[size_t(i)] - tr.IMin[size_t(i)]);
    }
    // A fifth of a period around a zero crossing spans 32 x sin(pi / 5) of the 4 x 8 A swing.
    EXPECT_NEAR(widest, 32.0 * std::sin(M_PI / 5), 1.0);
}

TEST(SessionEngine, SteppingAllocatesNothing) {
    TTargetSource t = ConstantTarget(10, 100);
    t.Settings.Steps = {{0, 40}, {1, 80}};  // schedule, ramp and lag all active
    t.Settings.RampOn = true;
    t.Settings.RespMs = 5;
    THeadlessSession run;
    run.Prepare(Settings(0.001, 120), t, Sources(100), 0.2, 0.2);
    const TSessionTraceView view = run.Trace.View();
    AllocationCounter counter;
    run.Engine.Run(run.State, run.Sources, view, 100000);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_NEAR(run.State.T, 100.0, 1e-6);
}

namespace {
// The run written plainly, one step at a time from the target's At and the sources' own Step:
// what the engine's blocked loop must reproduce bit for bit.
struct PlainRun {
    TSessionSettings s;
    TTargetSource target;
    TPSEngine sources;
    TSessionState st;
    TSessionTrace trace;

    void Step(int steps) {
        const double spacing = s.TotalSecs / 2999.0;
        for (int k = 0; k < steps && st.T < s.TotalSecs; ++k) {
            const double t = st.T;
            const double iCmd = target.At(t, st.Lag);
            st.IOut += s.AlphaI * (iCmd - st.IOut);
            const double Tinf = s.AmbientC + st.IOut * st.IOut * (s.R_Ohm * s.Rth_KperW);
            st.TempC += (Tinf - st.TempC) * (s.DtSec / std::max(s.Rth_KperW * s.Cth_JperK, 1e-6));
            st.PeakTempC = std::max(st.PeakTempC, st.TempC);
            const TEpumpOutput o = sources.Step([&](double) { return iCmd * (1.0 / s.ImaxLim); });
            if (s.PackChargeAs > 0) {
                st.SOC = std::clamp(st.SOC + o.TotalI * (s.DtSec / s.PackChargeAs), 0.0, 1.0);
                if (s.TargetSOC <= st.SOC) {
                    st.TargetReachedT = t + s.DtSec;
                    st.T = s.TotalSecs;
                    return;
                }
            }
            int& n = trace.Count;
            if (n < TSessionTrace::Len && (n == 0 || t >= trace.T[size_t(n - 1)] + spacing)) {
                trace.T[size_t(n)] = t;
                trace.I[size_t(n)] = trace.IMin[size_t(n)] = trace.IMax[size_t(n)] = o.TotalI;
                trace.V[size_t(n)] = o.TotalV;
                trace.Temp[size_t(n)] = st.TempC;
                trace.SOC[size_t(n)] = st.SOC;
                for (int i = 0; i < MAX_PS; ++i) trace.PSI[i][size_t(n)] = o.PS[size_t(i)].I_A;
                ++n;
            } else {
                trace.IMin[size_t(n - 1)] = std::min(trace.IMin[size_t(n - 1)], o.TotalI);
                trace.IMax[size_t(n - 1)] = std::max(trace.IMax[size_t(n - 1)], o.TotalI);
            }
            st.T += s.DtSec;
        }
    }
};

void ExpectSameRun(const PlainRun& want, const THeadlessSession& got, const char* label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(got.State.T, want.st.T);
    EXPECT_EQ(got.State.IOut, want.st.IOut);
    EXPECT_EQ(got.State.TempC, want.st.TempC);
    EXPECT_EQ(got.State.PeakTempC, want.st.PeakTempC);
    EXPECT_EQ(got.State.SOC, want.st.SOC);
    EXPECT_EQ(got.State.TargetReachedT, want.st.TargetReachedT);
    EXPECT_EQ(got.State.Lag.FPrevIOut, want.st.Lag.FPrevIOut);
    ASSERT_EQ(got.Trace.Count, want.trace.Count);
    for (size_t i = 0; i < size_t(want.trace.Count); ++i) {
        ASSERT_EQ(got.Trace.T[i], want.trace.T[i]) << i;
        ASSERT_EQ(got.Trace.I[i], want.trace.I[i]) << i;
        ASSERT_EQ(got.Trace.V[i], want.trace.V[i]) << i;
        ASSERT_EQ(got.Trace.Temp[i], want.trace.Temp[i]) << i;
        ASSERT_EQ(got.Trace.IMin[i], want.trace.IMin[i]) << i;
        ASSERT_EQ(got.Trace.IMax[i], want.trace.IMax[i]) << i;
        ASSERT_EQ(got.Trace.SOC[i], want.trace.SOC[i]) << i;
        for (int ps = 0; ps < MAX_PS; ++ps) ASSERT_EQ(got.Trace.PSI[ps][i], want.trace.PSI[ps][i]) << ps << " " << i;
    }
    std::vector<double> wt, wi, wv, gt, gi, gv;
    for (int ps = 0; ps <= MAX_PS; ++ps) {  // every source's history, then the total's
        if (ps < MAX_PS) {
            want.sources.GetWindow(ps, 40, wt, wi, wv);
            got.Sources.GetWindow(ps, 40, gt, gi, gv);
        } else {
            want.sources.GetTotalWindow(40, wt, wi, wv);
            got.Sources.GetTotalWindow(40, gt, gi, gv);
        }
        EXPECT_EQ(gt, wt) << ps;
        EXPECT_EQ(gi, wi) << ps;
        EXPECT_EQ(gv, wv) << ps;
    }
}
}  // namespace

TEST(SessionEngine, BlockedRunEqualsThePlainStepLoop) {
    // The default schedule (long settled by the end), a ramp, a lag, rescaling, clamps that
    // bite, and sources with phases (one longer than the history) and their own ranges.
    TTargetSource sig;
    sig.Pattern.Kind = TPatternKind::Sigmoid;
    sig.Pattern.Sigmoid = TSigmoidParams{180, 0.2, 3.1, 7};
    ASSERT_TRUE(ParseISteps("0,1.2; 5,2; 15,2.6; 30,3.2;", sig.Settings.Steps));
    sig.Settings.StepTauUpS = sig.Settings.StepTauDnS = 12;
    sig.Settings.RampOn = true;
    sig.Settings.RampUpS = sig.Settings.RampDnS = 90;
    sig.Settings.RespMs = 20;
    sig.Settings.MeanA = 1.7;
    sig.Settings.IminLim = 0.3;
    sig.Settings.ImaxLim = 2.5;
    TSessionSettings base = Settings(0.02, 2400);
    base.ImaxLim = 2.5;
    base.AlphaI = 0.35;
    sig.Settings.TotalSecs = base.TotalSecs;
    std::array<TPSConfig, MAX_PS> cfg = Sources(40);
    for (size_t i = 0; i < cfg.size(); ++i) {
        cfg[i].PhasePct = std::array{0.0, 25.0, 61.0, 25000.0}[i];  // 45 s: past the 35 s held
        cfg[i].IminA = 2.0 * double(i);
        cfg[i].R0_Ohm = 0.5;
    }
    // An unsorted schedule that steps down (its entries settle out of order), a look-up table
    // shape, and a pack charge that ends the run at the target inside a block.
    TTargetSource down = sig;
    down.Pattern.Kind = TPatternKind::DampedSine;
    down.Settings.Steps = {{0, 3}, {2, 0.5}, {1, 9}, {3, 2}};
    down.Settings.StepTauUpS = 0.2;
    down.Settings.StepTauDnS = 7;
    down.Settings.RampOn = false;
    TTargetSource lut = sig;
    const std::vector<double> table{0.1, 0.9, 0.4, 1.0, 0.0};
    lut.UseChemLut = true;
    lut.Pattern.ChemLut = TChemLutParams{true, table, 130, 0.5, 2.4};
    TSessionSettings charging = base;
    charging.PackChargeAs = 90000;
    charging.TargetSOC = 0.75;

    struct Case {
        const char* label;
        TTargetSource target;
        TSessionSettings s;
    };
    for (const Case& c : {Case{"sigmoid", sig, base}, Case{"down", down, base}, Case{"lut", lut, charging}}) {
        PlainRun want{c.s, c.target, {}, {}, {}};
        THeadlessSession got, bare;
        got.Prepare(c.s, c.target, cfg, 0.18, 0.2);
        bare.Prepare(c.s, c.target, cfg, 0.18, 0.2);
        want.sources.Init(0.18, c.s.DtSec, cfg, kSourceHistorySec);
        want.st = got.State;
        want.trace.Reset();
        const TSessionTraceView view = got.Trace.View();
        // A trace without the export's columns (state of charge, sources) runs alike.
        TSessionTraceView bareView = bare.Trace.View();
        bareView.SOC = nullptr;
        for (double*& p : bareView.PSI) p = nullptr;
        // Uneven chunks, so blocks start anywhere; then the clock goes back, as when the window
        // restarts a stretch of the run, and everything carries on.
        for (int chunk : {1, 63, 64, 65, 1000, 30011, 45000}) {
            want.Step(chunk);
            got.Engine.Run(got.State, got.Sources, view, chunk);
            bare.Engine.Run(bare.State, bare.Sources, bareView, chunk);
        }
        want.st.T = got.State.T = bare.State.T = 300;
        while (want.st.T < c.s.TotalSecs) {
            want.Step(7777);
            got.Engine.Run(got.State, got.Sources, view, 7777);
            bare.Engine.Run(bare.State, bare.Sources, bareView, 7777);
        }
        ExpectSameRun(want, got, c.label);
        // The bare trace matches the full one on its own columns and has none of the others.
        want.trace.SOC = bare.Trace.SOC;
        for (int ps = 0; ps < MAX_PS; ++ps) want.trace.PSI[ps] = bare.Trace.PSI[ps];
        ExpectSameRun(want, bare, c.label);
        EXPECT_TRUE(std::all_of(bare.Trace.SOC.begin(), bare.Trace.SOC.end(), [](double v) { return v == 0; }));
        EXPECT_EQ(want.st.TargetReachedT >= 0, c.s.PackChargeAs > 0) << c.label;
    }
}

namespace {
// A 10 kWh, 400 V pack (90 000 A s) with a curve that holds 40 kW to 50 %, then tapers.
const TChargeCurvePoints kCurve = {{0, 40}, {50, 40}, {80, 12}, {100, 4}};
constexpr double kPackAs = 10.0 * 1000 / 400 * 3600;

TSessionSettings Charging(double dt, double total, double target) {
    TSessionSettings s = Settings(dt, total);
    s.PackChargeAs = kPackAs;
    s.TargetSOC = target;
    s.ImaxLim = 100;
    return s;
}

void ExpectSameSession(const THeadlessSession& a, const THeadlessSession& b) {
    EXPECT_EQ(a.State.T, b.State.T);
    EXPECT_EQ(a.State.SOC, b.State.SOC);
    EXPECT_EQ(a.State.TempC, b.State.TempC);
    EXPECT_EQ(a.State.PeakTempC, b.State.PeakTempC);
    EXPECT_EQ(a.State.TargetReachedT, b.State.TargetReachedT);
    ASSERT_EQ(a.Trace.Count, b.Trace.Count);
    for (size_t i = 0; i < size_t(a.Trace.Count); ++i) {
        ASSERT_EQ(a.Trace.I[i], b.Trace.I[i]) << i;
        ASSERT_EQ(a.Trace.V[i], b.Trace.V[i]) << i;
        ASSERT_EQ(a.Trace.Temp[i], b.Trace.Temp[i]) << i;
    }
}
}  // namespace

TEST(SessionEngine, FollowingTheCurveNeverChargesFasterThanItAllows) {
    // The sources could give 4 x 100 A = 160 kW; the curve allows 40 kW and less.
    const TCurveLimit curve{kCurve, 400};
    THeadlessSession run;
    run.Prepare(Charging(0.05, 3600, 0.8), ConstantTarget(100, 100), Sources(100), 1.0, 0.1, curve);
    const TSessionTraceView view = run.Trace.View();
    const double dtOverQ = 0.05 / kPackAs;
    double worst = 0;  // largest step gain over what the curve allows at the step's SOC
    while (!run.Engine.Finished(run.State)) {
        const double before = run.State.SOC;
        ASSERT_EQ(run.Engine.Run(run.State, run.Sources, view, 1), 1);
        const double allowed = CurveKWAt(kCurve, before * 100) * 1000 / 400 * dtOverQ;
        worst = std::max(worst, (run.State.SOC - before) - allowed);
    }
    EXPECT_LE(worst, 1e-15);
    ASSERT_GE(run.State.TargetReachedT, 0);
    // The run's time for the window is the curve's (never below 0.98 of it).
    const double curveSec = CurveTime(kCurve, 10, 10, 80).Minutes * 60;
    EXPECT_GE(run.State.TargetReachedT, 0.98 * curveSec);
    EXPECT_LE(run.State.TargetReachedT, 1.01 * curveSec);
    EXPECT_GT(run.State.CurveCutSteps, int64_t(0.99 * run.State.TargetReachedT / 0.05));
    EXPECT_GT(run.State.CurveCutKW, 0);

    // The sources' own records carry the cut currents: the last second's total is the curve's.
    std::vector<double> t, i, v;
    run.Sources.GetTotalWindow(1, t, i, v);
    ASSERT_FALSE(i.empty());
    EXPECT_LE(*std::max_element(i.begin(), i.end()), CurveKWAt(kCurve, 79) * 1000 / 400 + 1e-9);

    // The pack heats with the current it receives: cooler than the same run uncut.
    THeadlessSession uncut;
    uncut.Prepare(Charging(0.05, 3600, 0.8), ConstantTarget(100, 100), Sources(100), 1.0, 0.1);
    uncut.RunToEnd();
    EXPECT_LT(run.State.PeakTempC, uncut.State.PeakTempC);
    EXPECT_EQ(uncut.State.CurveCutSteps, 0);
}

TEST(SessionEngine, ACurveThatNeverBindsLeavesTheRunAsItWas) {
    // Sources with phases and ranges, a schedule and a lag: with a curve far above them, the
    // run follows the curve's path through the code and comes out bit for bit the same.
    TTargetSource t = ConstantTarget(10, 100);
    t.Pattern.Kind = TPatternKind::Sine;
    t.Pattern.Sine = {5, 60, 3};
    t.Settings.Steps = {{0, 40}, {1, 200}};
    t.Settings.RespMs = 5;
    std::array<TPSConfig, MAX_PS> cfg = Sources(100);
    cfg[1].PhasePct = 30;
    cfg[2].IminA = 4;
    THeadlessSession plain, high;
    plain.Prepare(Charging(0.002, 600, 0.6), t, cfg, 0.33, 0.2);
    high.Prepare(Charging(0.002, 600, 0.6), t, cfg, 0.33, 0.2, TCurveLimit{{{0, 1e6}, {100, 1e6}}, 400});
    for (int chunk : {1, 63, 64, 1000, 77777}) {
        plain.Engine.Run(plain.State, plain.Sources, plain.Trace.View(), chunk);
        high.Engine.Run(high.State, high.Sources, high.Trace.View(), chunk);
    }
    plain.RunToEnd();
    high.RunToEnd();
    ExpectSameSession(plain, high);
    EXPECT_EQ(high.State.CurveCutSteps, 0);
}

TEST(SessionLength, EstimateFromThePackAndTheWindow) {
    struct Case {
        TSessionLengthInputs in;
        double secs;
    };
    TSessionLengthInputs base;
    base.Pack.UsableKWh = 40;  // 100 Ah at 400 V
    base.Pack.NominalV = 0;    // none given: 400 V
    base.InitSocPct = 20;
    base.TargetSocPct = 80;
    base.ActiveSources = 4;
    base.Pack.EstMaxKW = 40;  // 25 A per source, 65 A mean in all
    const double Q = 40000.0 / 400 * 3600;
    Case c1{base, 0.6 * Q / 65 * 1.5};
    Case c2{base, 0};
    c2.in.TemplateMean = true;  // the wave's mean per source counts
    c2.in.RefAvgA = 10;
    c2.secs = 0.6 * Q / 40 * 1.5;
    Case c3{base, 0};
    c3.in.TemplateImaxA = 50;  // the template's limit replaces the pack's power
    c3.secs = 0.6 * Q / 130 * 1.5;
    Case c4{base, 3600};
    c4.in.Pack.EstMaxKW = 0;  // no mean current: an hour
    Case c5{base, 60};
    c5.in.InitSocPct = 79.99;  // a tiny window still lasts a minute
    Case c6{base, 0.99 * Q / 65 * 1.5};
    c6.in.InitSocPct = -5;  // limited to 0..99 and 1..100
    c6.in.TargetSocPct = 150;
    c6.secs = 1.0 * Q / 65 * 1.5;
    for (const Case& c : {c1, c2, c3, c4, c5, c6}) EXPECT_NEAR(EstimateSessionSecs(c.in), c.secs, 1e-6);
}

// The window steps the same engine in timer-sized chunks, taking the state in and out each
// time: its run must match one straight engine run bit for bit.
class SessionEngineWindow : public RunFixture {};

TEST_F(SessionEngineWindow, WindowRunEqualsEngineRun) {
    ApplySmallPack(1.0, 150);
    f->edtIStep->SetText("");  // the run's limit per source, so the target is reached quickly
    f->edtFs->SetText("2");
    f->edInitSOC->SetText("30");
    f->edTargetSOC->SetText("45");
    f->btnStartClick();
    ASSERT_TRUE(f->FIsRunning);

    // The engine run from the same start: settings, target and sources as the window has them.
    f->SyncRunEngine();
    THeadlessSession run;
    run.Prepare(f->FRunEngine.Settings(), f->FRunEngine.Target(), f->ReadPSConfigFromUI(),
                f->FPSEngine->CycleSec(), f->FSimSOC);
    run.State.Lag = f->FCmdLag;

    RunToEnd();
    run.RunToEnd();
    ASSERT_GE(f->FTargetReachedT, 0);
    EXPECT_EQ(run.State.TargetReachedT, f->FTargetReachedT);
    EXPECT_EQ(run.State.SOC, f->FSimSOC);
    EXPECT_EQ(run.State.TempC, f->FTempC);
    ASSERT_EQ(run.Trace.Count, f->FSessionCount);
    for (int i = 0; i < f->FSessionCount; ++i) {
        const size_t j = size_t(i);
        ASSERT_EQ(run.Trace.T[j], f->FSessionT[j]) << i;
        ASSERT_EQ(run.Trace.I[j], f->FSessionI[j]) << i;
        ASSERT_EQ(run.Trace.IMin[j], f->FSessionIMin[j]) << i;
        ASSERT_EQ(run.Trace.IMax[j], f->FSessionIMax[j]) << i;
        ASSERT_EQ(run.Trace.Temp[j], f->FSessionTemp[j]) << i;
    }
}

TEST_F(SessionEngineWindow, EditsDuringARunReachTheNextStep) {
    ApplySmallPack(80, 150);
    f->edTargetSOC->SetText("100");
    f->btnStartClick();
    Tick(3);
    const double before = f->FTempC;
    f->edTempC->SetText("60");  // hotter ambient: the pack warms from the next step on
    f->StepSim(1000);
    EXPECT_GT(f->FTempC, before + 0.001);

    f->edTargetSOC->SetText("1");  // a target already passed ends the run at the next step
    f->StepSim(1);
    EXPECT_GE(f->FTargetReachedT, 0);
    EXPECT_DOUBLE_EQ(f->FSimT, f->FTotalSecs);
}
