#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "power/uPSEngine.h"
#include "support/AllocCounter.h"

namespace {

// Changes only the current range, phase, maximum voltage and resistance, so every other field
// keeps DefaultPSConfig's value.
TPSConfig Src(double imin, double imax, double phase = 0, double vmax = 400, double r0 = 0.01) {
    TPSConfig c = DefaultPSConfig();
    c.IminA = imin;
    c.ImaxA = imax;
    c.PhasePct = phase;
    c.VmaxV = vmax;
    c.R0_Ohm = r0;
    return c;
}

struct Window {
    std::vector<double> T, I, V;
};
Window SourceWindow(const TPSEngine& e, int idx, double sec) {
    Window w;
    e.GetWindow(idx, sec, w.T, w.I, w.V);
    return w;
}
// The summed output: total current and the mean of the four voltages.
Window TotalWindow(const TPSEngine& e, double sec) {
    Window w;
    e.GetTotalWindow(sec, w.T, w.I, w.V);
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(PSEngineInit, CapacityAndFloors) {
    // Capacity is ceil(history / requested step) + 10, capped at 500000, with a negative history
    // taken as 0. The reported step is floored at 0.0001 s and the cycle at 0.001 s. For example,
    // 35 / 0.00008 + 10 = 437510 while DtSec reads 0.0001. A step of 0 or less is sized on the
    // floor instead: 35 / 0.0001 + 10 = 350010.
    struct Case { double cycle, dt, hist; double expCycle, expDt; int32_t expCap; } cases[] = {
        {1, 0.001, 35, 1, 0.001, 35010},
        {1, 0.5, 35, 1, 0.5, 80},
        {1, 0.0001, 35, 1, 0.0001, 350010},
        {1, 0.00005, 35, 1, 0.0001, 500000},  // 700010 on the requested step, capped
        {1, 0.00008, 35, 1, 0.0001, 437510},
        {1, 0.0001, 100, 1, 0.0001, 500000},
        {0, 0.02, 35, 0.001, 0.02, 1760},
        {-3, 0.02, 35, 0.001, 0.02, 1760},
        {1, 0, 35, 1, 0.0001, 350010},  // no step given: sized on the floor
        {1, -1, 0, 1, 0.0001, 10},
        {1, 0.02, -5, 1, 0.02, 10},  // a negative history is taken as none
    };
    for (const auto& c : cases) {
        TPSEngine e;
        e.Init(c.cycle, c.dt, {}, c.hist);
        EXPECT_DOUBLE_EQ(e.CycleSec(), c.expCycle) << c.cycle;
        EXPECT_DOUBLE_EQ(e.DtSec(), c.expDt) << c.dt;
        EXPECT_EQ(e.Capacity(), c.expCap) << c.dt << " " << c.hist;
        EXPECT_EQ(e.TimeSec(), 0.0);
    }
}

TEST(PSEngineInit, FlooredCycleAndStepDriveTheDelay) {
    // Cycle 0 -> 0.001 s and step 0 -> 0.0001 s: a 100 % phase is 10 steps.
    std::vector<TPSConfig> cfg(4, Src(0, 100, 100));
    TPSEngine e;
    e.Init(0, 0, cfg, 1);
    // The 100 % phase is 0.001 / 0.0001 = 10 steps of delay. Step n reads fraction (n - 10) / 100,
    // which is n - 10 A on 0..100 A, and the first ten steps read the oldest entry, step 0's 0.
    for (int n = 0; n < 30; ++n) {
        TEpumpOutput o = e.Step([n](double) { return n / 100.0; });
        EXPECT_DOUBLE_EQ(o.PS[0].I_A, n < 10 ? 0 : n - 10) << n;
    }
    // The clock advances by the floored step, not by the requested 0.
    EXPECT_NEAR(e.TimeSec(), 30 * 0.0001, 1e-12);
}

TEST(PSEngineInit, MissingConfigsGetDefaultsAndOutOfRangeIsZero) {
    std::vector<TPSConfig> two = {Src(1, 2, 10), Src(3, 4, 20)};
    TPSEngine e;
    e.Init(1, 0.01, two, 35);
    EXPECT_EQ(e.GetConfig(0).ImaxA, 2);
    EXPECT_EQ(e.GetConfig(1).PhasePct, 20);
    for (int i : {2, 3}) {
        TPSConfig c = e.GetConfig(i);
        EXPECT_TRUE(c.Enabled);
        EXPECT_EQ(c.PhasePct, 0);
        EXPECT_EQ(c.SharePct, 25);
        EXPECT_EQ(c.IminA, 0);
        EXPECT_EQ(c.ImaxA, 100);
        EXPECT_EQ(c.VmaxV, 400);
        EXPECT_EQ(c.R0_Ohm, 0.01);
        EXPECT_EQ(c.RespMs, 1);
    }
    // An index outside 0..3 yields an all-zero, disabled config rather than an error.
    for (int i : {4, -1, 100}) {
        TPSConfig c = e.GetConfig(i);
        EXPECT_FALSE(c.Enabled);
        EXPECT_EQ(c.PhasePct + c.SharePct + c.IminA + c.ImaxA + c.VmaxV + c.R0_Ohm + c.RespMs, 0);
    }
}

TEST(PSEngineInit, CarriedFieldsAreReturnedUnchanged) {
    TPSConfig c = Src(0, 10, 50);
    c.Enabled = false;
    c.SharePct = 12.5;
    c.RespMs = 7;
    std::vector<TPSConfig> cfg(4, c);
    TPSEngine e;
    e.Init(1, 0.01, cfg, 35);
    // Each source delivers 1 x 10 A, so the total of 40 shows that neither Enabled = false nor
    // SharePct 12.5 scales a source.
    TPSConfig g = e.GetConfig(3);
    EXPECT_FALSE(g.Enabled);
    EXPECT_EQ(g.SharePct, 12.5);
    EXPECT_EQ(g.RespMs, 7);
    // Disabled sources are stepped and summed all the same.
    EXPECT_DOUBLE_EQ(e.Step([](double) { return 1.0; }).TotalI, 40);
}

// ---------------------------------------------------------------------------------------------

TEST(PSEngineStep, WithoutCallbackEverySourceSitsAtItsMinimum) {
    std::vector<TPSConfig> cfg = {Src(1, 9), Src(2, 9), Src(3, 9, 0, 100, 0.5), Src(0, 9)};
    TPSEngine e;
    e.Init(1, 0.01, cfg, 35);
    // V = Vmax - Imin x R0: 400 - 0.01, 400 - 0.02, 100 - 3 x 0.5 and 400 - 0.
    const double expV[] = {399.99, 399.98, 98.5, 400};
    // All four ways of passing no callback take fraction 0.
    for (int variant = 0; variant < 4; ++variant) {
        TEpumpOutput o;
        if (variant == 0) o = e.Step();
        if (variant == 1) o = e.Step(nullptr);
        if (variant == 2) o = e.Step(static_cast<double (*)(double)>(nullptr));
        if (variant == 3) o = e.Step(std::function<double(double)>{});
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(o.PS[size_t(i)].I_A, cfg[size_t(i)].IminA) << variant;
            EXPECT_DOUBLE_EQ(o.PS[size_t(i)].V_V, expV[i]) << variant;
        }
    }
}

TEST(PSEngineStep, SourceOutputsAndTotals) {
    // Fraction 0.5 of 2..10 A at 400 V, 0.01 ohm: 6 A, 399.94 V, 2.39964 kW.
    std::vector<TPSConfig> cfg = {Src(2, 10), Src(2, 10), Src(2, 10), Src(2, 10)};
    TPSEngine e;
    e.Init(1, 0.01, cfg, 35);
    // I = Imin + f x (Imax - Imin) = 2 + 0.5 x 8. The voltage is 400 - 6 x 0.01, and the power is
    // 6 x 399.94 / 1000 kW.
    TEpumpOutput o = e.Step([](double) { return 0.5; });
    EXPECT_DOUBLE_EQ(o.PS[0].I_A, 6);
    EXPECT_DOUBLE_EQ(o.PS[0].V_V, 399.94);
    EXPECT_NEAR(o.PS[0].P_kW, 2.39964, 1e-12);

    // Fixed currents 1, 2, 3, 4 A: TotalV is the mean voltage, TotalP uses the sum and the mean.
    cfg = {Src(1, 1), Src(2, 2), Src(3, 3), Src(4, 4)};
    // Init again on the same engine replaces the configs. With Imin equal to Imax, the fraction
    // 0.3 has no effect.
    e.Init(1, 0.01, cfg, 35);
    o = e.Step([](double) { return 0.3; });
    const double meanV = (399.99 + 399.98 + 399.97 + 399.96) / 4;
    EXPECT_DOUBLE_EQ(o.TotalI, 10);
    EXPECT_NEAR(o.TotalV, meanV, 1e-9);
    EXPECT_NEAR(o.TotalP, 10 * meanV / 1000, 1e-12);
}

TEST(PSEngineStep, VoltageFloorAndCurrentClamp) {
    // Vmax 1 V, R0 1 ohm at 5 A would be -4 V.
    std::vector<TPSConfig> cfg = {Src(5, 5, 0, 1, 1), Src(0, 10), Src(8, 2), Src(0, 10)};
    TPSEngine e;
    e.Init(1, 0.01, cfg, 35);
    // Source 0 would sit at 1 - 5 x 1 = -4 V; the voltage is floored at 0, and the power drops to
    // 0 with it.
    TEpumpOutput o = e.Step([](double) { return 1.0; });
    EXPECT_EQ(o.PS[0].I_A, 5);
    EXPECT_EQ(o.PS[0].V_V, 0);
    EXPECT_EQ(o.PS[0].P_kW, 0);
    // Imin above Imax: the lower bound is tested first, so the source delivers Imin.
    EXPECT_EQ(o.PS[2].I_A, 8);
}

TEST(PSEngineStep, CallbackValueIsClampedAndSeesTheEngineClock) {
    std::vector<TPSConfig> cfg(4, Src(0, 10));
    TPSEngine e;
    e.Init(1, 0.25, cfg, 35);
    std::vector<double> seen;
    // 2 and -1 clamp to 1 and 0, and NaN is taken as 0, giving 10, 0, 0 and 2.5 A on 0..10 A.
    const double values[] = {2.0, -1.0, NAN, 0.25};
    const double expectI[] = {10, 0, 0, 2.5};
    for (int k = 0; k < 4; ++k) {
        TEpumpOutput o = e.Step([&](double t) {
            seen.push_back(t);
            return values[k];
        });
        EXPECT_DOUBLE_EQ(o.PS[0].I_A, expectI[k]) << k;
    }
    // The callback sees the clock before the step advances it, so the clock reads 1.0 only after
    // the fourth step.
    EXPECT_EQ(seen, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_DOUBLE_EQ(e.TimeSec(), 1.0);
}

TEST(PSEngineStep, PhaseDelaysBySteps) {
    // Cycle 1 s, step 0.01 s, phase 25 %: 25 steps behind; the first 25 steps read step 0.
    std::vector<TPSConfig> cfg = {Src(0, 1000, 0), Src(0, 1000, 25), Src(0, 1000, 100), Src(0, 1000, -25)};
    TPSEngine e;
    e.Init(1, 0.01, cfg, 35);
    int n = 0;
    for (; n < 300; ++n) {
        // Fraction (n + 1) / 1000 on 0..1000 A makes each current equal step number + 1, so a
        // delay shows as an offset in amperes.
        TEpumpOutput o = e.Step([&](double) { return (n + 1) / 1000.0; });
        const double pushedNow = n + 1;
        EXPECT_DOUBLE_EQ(o.PS[0].I_A, pushedNow) << n;
        // 25 % of a 100-step cycle is a delay of 25 steps. Until 25 entries exist, the source
        // reads the oldest, step 0's 1 A. The 100 % source waits 100 steps the same way.
        EXPECT_DOUBLE_EQ(o.PS[1].I_A, n < 25 ? 1 : n - 25 + 1) << n;
        EXPECT_DOUBLE_EQ(o.PS[2].I_A, n < 100 ? 1 : n - 100 + 1) << n;
        // A negative phase cannot lead the target: it reads the current step.
        EXPECT_DOUBLE_EQ(o.PS[3].I_A, pushedNow) << n;
    }
    // FifoRead takes a phase percentage. 25 % counts 25 steps back from the last push (step 299,
    // 300/1000), giving step 274's 275/1000.
    EXPECT_DOUBLE_EQ(e.FifoRead(25), (n - 1 - 25 + 1) / 1000.0);
}

TEST(PSEngineStep, DelayRoundsHalfToEven) {
    // Cycle 1 s, step 0.25 s (exact in binary): 12.5 % is 0.5 steps -> 0, 37.5 % is 1.5 -> 2,
    // 62.5 % is 2.5 -> 2.
    std::vector<TPSConfig> cfg(4, Src(0, 1));
    TPSEngine e;
    e.Init(1, 0.25, cfg, 35);
    // Pushes k / 10 for k = 0..7, so a delay of d steps reads 0.7 - d / 10.
    for (int k = 0; k < 8; ++k) e.Step([k](double) { return k / 10.0; });
    // Latest pushed fraction is 0.7 (k = 7).
    EXPECT_DOUBLE_EQ(e.FifoRead(12.5), 0.7);
    EXPECT_DOUBLE_EQ(e.FifoRead(37.5), 0.5);
    EXPECT_DOUBLE_EQ(e.FifoRead(62.5), 0.5);
    EXPECT_DOUBLE_EQ(e.FifoRead(87.5), 0.3);  // 3.5 -> 4
    EXPECT_DOUBLE_EQ(e.FifoRead(1e6), 0.0);   // longer than the history: the oldest entry
    TPSEngine fresh;
    fresh.Init(1, 0.25, cfg, 35);
    EXPECT_EQ(fresh.FifoRead(0), 0.0);  // nothing written yet
}

TEST(PSEngineStep, QuarterPhasesGiveAConstantTotalAndEqualPhasesAlternate) {
    // A cycle of 100 steps, fraction 1 during its first 25 steps.
    auto run = [](double p1, double p2, double p3, double p4, std::vector<double>& totals) {
        std::vector<TPSConfig> cfg = {Src(0, 20, p1), Src(0, 20, p2), Src(0, 20, p3), Src(0, 20, p4)};
        TPSEngine e;
        e.Init(1, 0.01, cfg, 35);
        for (int n = 0; n < 600; ++n) {
            TEpumpOutput o = e.Step([n](double) { return n % 100 < 25 ? 1.0 : 0.0; });
            if (n < 100) continue;  // the delay line holds a full cycle from here on
            int atMax = 0;
            for (const auto& ps : o.PS) atMax += ps.I_A == 20;
            if (p1 != p2) {
                EXPECT_EQ(atMax, 1) << n;
            }
            totals.push_back(o.TotalI);
        }
    };
    std::vector<double> totals;
    run(0, 25, 50, 75, totals);
    // Delays of 0, 25, 50 and 75 steps tile the 25-step pulse across the cycle, so the total stays
    // at one source's 20 A.
    for (double t : totals) EXPECT_EQ(t, 20);

    totals.clear();
    run(0, 0, 0, 0, totals);
    int high = 0, low = 0;
    // Equal phases stack all four pulses: 80 A for 25 steps per cycle and 0 otherwise. The 500
    // recorded steps are five cycles, giving 125 high and 375 low. Index i is step i + 100.
    for (size_t i = 0; i < totals.size(); ++i) {
        const bool pulse = (i + 100) % 100 < 25;
        EXPECT_EQ(totals[i], pulse ? 80 : 0) << i;
        (pulse ? high : low)++;
    }
    EXPECT_EQ(high, 125);
    EXPECT_EQ(low, 375);
}

// ---------------------------------------------------------------------------------------------

TEST(PSEngineWindow, HalfSecondStepsAfterWrapAround) {
    // Capacity ceil(35 / 0.5) + 10 = 80; after 100 steps the clock is 50 s and the buffers hold
    // the samples of 10.0 .. 49.5 s.
    std::vector<TPSConfig> cfg = {Src(0, 100), Src(0, 100, 50), Src(0, 100), Src(0, 100)};
    TPSEngine e;
    e.Init(1, 0.5, cfg, 35);
    ASSERT_EQ(e.Capacity(), 80);
    for (int n = 0; n < 100; ++n) e.Step([n](double) { return n / 100.0; });
    EXPECT_DOUBLE_EQ(e.TimeSec(), 50);

    // An oversized window returns the whole buffer. Steps 0..19 have been overwritten, so times
    // start at 20 x 0.5 = 10 s.
    Window all = TotalWindow(e, 1e9);
    ASSERT_EQ(all.T.size(), 80u);
    EXPECT_EQ(all.T.front(), 10.0);
    EXPECT_EQ(all.T.back(), 49.5);

    // Keeps samples with T at or above clock - 30 = 20 s, which are steps 40..99. Step k carries k
    // / 100 x 100 = k A and 400 - 0.01 k V.
    Window w = SourceWindow(e, 0, 30);
    ASSERT_EQ(w.T.size(), 60u);
    ASSERT_EQ(w.I.size(), 60u);
    ASSERT_EQ(w.V.size(), 60u);
    for (size_t k = 0; k < 60; ++k) {
        const int step = 40 + int(k);
        EXPECT_EQ(w.T[k], step * 0.5);
        EXPECT_DOUBLE_EQ(w.I[k], step);
        EXPECT_DOUBLE_EQ(w.V[k], 400 - step * 0.01);
    }
    // Source 2 is half a cycle (one step) behind.
    Window w2 = SourceWindow(e, 1, 30);
    // 50 % of a 1 s cycle at 0.5 s steps is one step, so the last sample holds step 98's 98 A.
    EXPECT_DOUBLE_EQ(w2.I.back(), 98);

    Window tot = TotalWindow(e, 30);
    ASSERT_EQ(tot.T.size(), 60u);
    EXPECT_DOUBLE_EQ(tot.I.back(), 99 * 3 + 98);
    EXPECT_NEAR(tot.V.back(), 400 - (99 * 3 + 98) * 0.01 / 4, 1e-9);
}

// Blocks peeked and committed in pieces (a block cut short, blocks longer than the whole
// line) step exactly as single steps: same totals, same histories.
TEST(PSEngineBlock, PeekedAndCommittedBlocksStepAsSingleSteps) {
    // Delays of 0, 1 and 7 steps and one longer than the 10-slot line; fractions outside 0..1.
    std::vector<TPSConfig> cfg = {Src(0, 100), Src(5, 90, 10), Src(0, 100, 70), Src(1, 50, 300)};
    for (auto& c : cfg) c.R0_Ohm = 2;
    TPSEngine one, blk;
    // History 0 gives 0 + 10 slots. Phases of 10, 70 and 300 % at 0.1 s steps are delays of 1, 7
    // and 30 steps, and the last is longer than the line.
    one.Init(1, 0.1, cfg, 0);  // the smallest line: 10 slots
    blk.Init(1, 0.1, cfg, 0);
    ASSERT_EQ(blk.Capacity(), 10);
    double p[TPSEngine::MaxBlock], bi[TPSEngine::MaxBlock], bv[TPSEngine::MaxBlock];
    int step = 0;
    // sin x 0.8 + 0.45 spans -0.35 .. 1.25, so both clamps are exercised.
    auto fraction = [](int k) { return std::sin(k * 0.7) * 0.8 + 0.45; };
    for (const auto& [peek, commit] : std::vector<std::pair<int, int>>{
             {1, 1}, {5, 2}, {9, 9}, {64, 23}, {64, 64}, {3, 0}, {40, 40}, {64, 11}}) {
        for (int j = 0; j < peek; ++j) p[j] = fraction(step + j);
        // PeekBlock computes totals for peek steps from p without advancing. CommitBlock advances
        // by commit steps, so the next block restarts at the first uncommitted step. A commit of 0
        // changes nothing.
        blk.PeekBlock(p, peek, bi, bv);
        blk.CommitBlock(commit);
        for (int j = 0; j < commit; ++j, ++step) {
            const TEpumpOutput o = one.Step([&](double) { return fraction(step); });
            // Exact equality: the block path must produce the same doubles bit for bit as single
            // steps.
            ASSERT_EQ(bi[j], o.TotalI) << step;
            ASSERT_EQ(bv[j], o.TotalV) << step;
        }
        ASSERT_EQ(blk.TimeSec(), one.TimeSec());
        ASSERT_EQ(blk.FifoCount(), one.FifoCount());
        for (int ps = 0; ps < MAX_PS; ++ps) {
            const Window a = SourceWindow(one, ps, 1e9), b = SourceWindow(blk, ps, 1e9);
            ASSERT_EQ(b.T, a.T) << ps;
            ASSERT_EQ(b.I, a.I) << ps;
        }
    }
}

TEST(PSEngineWindow, EmptyCasesAndOutOfRangeIndices) {
    TPSEngine e;
    Window w = SourceWindow(e, 0, 30);  // never initialised
    EXPECT_TRUE(w.T.empty());
    // Before Init, Step does nothing and returns a zero total.
    EXPECT_TRUE(e.Step([](double) { return 1.0; }).TotalI == 0);  // not initialised: no step

    e.Init(1, 0.25, {}, 35);
    EXPECT_TRUE(TotalWindow(e, 30).T.empty());  // nothing stepped yet
    for (int i = 0; i < 10; ++i) e.Step();
    // Valid indices are 0..3. A bad index clears the outputs, which are pre-filled so that the
    // clearing shows.
    for (int idx : {5, -1, 4}) {
        Window bad;
        bad.T = {1};
        bad.I = {2};
        bad.V = {3};
        e.GetWindow(idx, 30, bad.T, bad.I, bad.V);
        EXPECT_TRUE(bad.T.empty() && bad.I.empty() && bad.V.empty()) << idx;
    }
    EXPECT_EQ(SourceWindow(e, 3, 30).T.size(), 10u);
    EXPECT_EQ(SourceWindow(e, 3, 0.75).T, (std::vector<double>{1.75, 2.0, 2.25}));  // cut-off 1.75 included
}

TEST(PSEngineInit, ReinitRestartsTheRun) {
    TPSEngine e;
    e.Init(1, 0.02, {}, 35);
    for (int i = 0; i < 50; ++i) e.Step([](double) { return 1.0; });
    // Init again resets the clock, the delay line and the histories.
    e.Init(1, 0.02, {}, 35);
    EXPECT_EQ(e.TimeSec(), 0);
    EXPECT_EQ(e.FifoCount(), 0);
    EXPECT_TRUE(TotalWindow(e, 1e9).T.empty());
    // Fresh delay line: a 50 % phase reads the first entry of this run, not the previous run's.
    std::vector<TPSConfig> cfg(4, Src(0, 10, 50));
    e.Init(1, 0.02, cfg, 35);
    // The 50 % phase is 0.5 / 0.02 = 25 steps, but the only entry is this step's fraction 0, so
    // the total is 0.
    EXPECT_EQ(e.Step().TotalI, 0);
}

TEST(PSEngineRing, PushWrapsAndKeepsCount) {
    TPSRingBuffer r;
    TPSEngine::RingInit(r, 3);
    EXPECT_EQ(r.T.size(), 3u);
    // Five pushes into three slots overwrite k = 0 and 1. Count stays at 3, and Head, the next
    // slot to write, is 5 mod 3 = 2.
    for (int k = 0; k < 5; ++k) TPSEngine::RingPush(r, k, 10 * k, 100 * k);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Head, 2);
    // The oldest slot is 2, holding k = 2; two slots further, slot 1 holds the newest, k = 4 with
    // I 40.
    const int oldest = (r.Head - r.Count + r.Cap) % r.Cap;
    EXPECT_EQ(r.T[size_t(oldest)], 2);
    EXPECT_EQ(r.I[size_t((oldest + 2) % 3)], 40);
}

TEST(PSEngineStep, StepDoesNotAllocate) {
    std::vector<TPSConfig> cfg = {Src(0, 100, 0), Src(0, 100, 25), Src(0, 100, 50), Src(0, 100, 75)};
    TPSEngine e;
    // 35 / 0.001 + 10 slots; the 200000 steps below pass through each buffer several times.
    e.Init(0.2, 0.001, cfg, 35);  // capacity 35010: the loop below wraps every buffer
    double sink = 0;
    long allocs;
    {
        // Counts the heap allocations made in this scope; calls with and without a callback must
        // make none.
        AllocationCounter counter;
        double phase = 0;
        for (int n = 0; n < 100000; ++n) {
            phase += 0.013;
            // Summing every result into sink keeps the loop from being discarded as dead code.
            sink += e.Step([&](double t) { return 0.5 + 0.5 * std::sin(t * 31.4 + phase); }).TotalI;
            sink += e.Step().TotalV;
        }
        allocs = counter.Count();
    }
    EXPECT_EQ(allocs, 0);
    EXPECT_GT(sink, 0);
    // The counter works: a vector's growth is seen.
    {
        AllocationCounter counter;
        // The vector object and its 16-double storage are two allocations, which proves that the
        // counter sees them.
        std::vector<double>* v = new std::vector<double>(16);
        EXPECT_GE(counter.Count(), 2);
        delete v;
    }
}
