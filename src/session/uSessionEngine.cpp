#include "session/uSessionEngine.h"

#include <algorithm>
#include <bit>
#include <cstdint>

void TTargetSource::Block(const double* t, double* y, double* tgt, int n, TTargetCursor& cur) const {
    if (NoShape) std::fill(y, y + n, 0.0);
    else if (UseChemLut)
        for (int j = 0; j < n; ++j) y[j] = ChemLutAtTime(Pattern.ChemLut, t[j]);
    else RawPatternBlock(Pattern, t, y, n);
    const TTargetSettings& s = Settings;
    if (s.RampOn)  // off, the envelope is 1
        for (int j = 0; j < n; ++j) y[j] *= GlobalRampEnvelope(t[j], true, s.RampUpS, s.RampDnS, s.TotalSecs);
    if (s.Steps.empty()) {
        std::fill(tgt, tgt + n, s.ImaxLim);
        return;
    }
    for (int j = 0; j < n; ++j) {
        if (!(t[j] >= cur.LastT)) cur = TTargetCursor{};  // time went back: nothing is known
        cur.LastT = t[j];
        // Every entry settled: the total is the last level (what the scan would return).
        const double total = cur.Settled + 1 == s.Steps.size()
                                 ? s.Steps.back().IMaxA
                                 : StepTargetAvgSettledFrom(t[j], s.Steps, s.StepTauUpS, s.StepTauDnS, cur.Settled);
        // Once the schedule has settled the total repeats step after step; its share is kept.
        if (std::bit_cast<uint64_t>(total) != std::bit_cast<uint64_t>(cur.Total)) {
            cur.Total = total;
            cur.PerSource = PerSourceTargetA(total, s.ActiveSources);
        }
        tgt[j] = cur.PerSource;
    }
}

void TSessionTrace::Reset() {
    for (auto* v : {&T, &I, &V, &Temp, &IMin, &IMax, &SOC}) v->assign(size_t(Len), 0.0);
    for (auto& v : PSI) v.assign(size_t(Len), 0.0);
    Count = 0;
}

TSessionTraceView TSessionTrace::View() {
    if (T.size() != size_t(Len)) Reset();
    TSessionTraceView v{T.data(), I.data(), V.data(), Temp.data(), IMin.data(), IMax.data(), Len, &Count, SOC.data()};
    for (int i = 0; i < MAX_PS; ++i) v.PSI[i] = PSI[i].data();
    return v;
}

void TSessionEngine::SetSettings(const TSessionSettings& s) {
    FSet = s;
    FTauTh = std::max(s.Rth_KperW * s.Cth_JperK, 1e-6);
}

void TSessionEngine::SetTarget(const TTargetSource& target) {
    FTarget = target;
    FCursor = TTargetCursor{};
}

void TSessionEngine::SetTargetLimits(double totalSecs, double iminLim, double imaxLim) {
    FTarget.Settings.TotalSecs = totalSecs;
    FTarget.Settings.IminLim = iminLim;
    FTarget.Settings.ImaxLim = imaxLim;
}

void TSessionEngine::SetCurveLimit(const TCurveLimit& c) {
    if (!(c == FCurve)) FCurve = c;
}

int TSessionEngine::Run(TSessionState& st, TPSEngine& sources, const TSessionTraceView& tr, int steps) {
    // The curve limits the charge: without charge tracking there is nothing to follow.
    if (FCurve.On() && FSet.PackChargeAs > 0) return RunSteps<true>(st, sources, tr, steps);
    return RunSteps<false>(st, sources, tr, steps);
}

template <bool FollowCurve>
int TSessionEngine::RunSteps(TSessionState& st, TPSEngine& sources, const TSessionTraceView& tr, int steps) {
    const TSessionSettings s = FSet;
    // The stages after the lag read only these; as locals they stay in registers, where the
    // trace stores (through double pointers) would otherwise force them to be re-read.
    TTargetSettings ts;
    ts.MeanA = FTarget.Settings.MeanA;
    ts.IminLim = FTarget.Settings.IminLim;
    ts.ImaxLim = FTarget.Settings.ImaxLim;
    const bool lagOn = FTarget.Settings.RespMs > 0;
    const double lagTau = FTarget.Settings.RespMs / 1000;
    // The lag's time differences take only a few values (the step rounded to the clock's
    // precision), so the last two with their coefficients spare the division most steps.
    double lagDt[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    double lagA[2] = {0, 0};
    int lagNext = 0;
    auto lagCoef = [&](double dt) {
        const uint64_t bits = std::bit_cast<uint64_t>(dt);
        if (bits == std::bit_cast<uint64_t>(lagDt[0])) return lagA[0];
        if (bits == std::bit_cast<uint64_t>(lagDt[1])) return lagA[1];
        lagDt[lagNext] = dt;
        lagA[lagNext] = CommandLagCoef(dt, lagTau);
        const double a = lagA[lagNext];
        lagNext ^= 1;
        return a;
    };
    TCommandLagState lag = st.Lag;
    const bool socActive = s.PackChargeAs > 0;
    const double dtOverQ = socActive ? s.DtSec / s.PackChargeAs : 0;
    const double spacing = s.TotalSecs / double(TSessionTrace::Len - 1);
    const double invImax = s.ImaxLim > 1e-9 ? 1.0 / s.ImaxLim : 0.0;
    const double heatGain = s.R_Ohm * s.Rth_KperW;
    const double thermalStep = s.DtSec / FTauTh;

    const double ampsPerKW = FollowCurve ? 1000.0 / FCurve.Volts : 0.0;
    int64_t curveCut = st.CurveCutSteps;
    double curveCutKW = st.CurveCutKW;

    // Locals rather than members in the loop: the compiler keeps them in registers.
    double t = st.T, iOut = st.IOut, temp = st.TempC, soc = st.SOC, peak = st.PeakTempC;
    int count = tr.Count ? *tr.Count : 0;
    double nextTraceT = count > 0 ? tr.T[count - 1] + spacing : 0;

    // The run goes in blocks, each in stages that loop over the whole block: the target's
    // time-only stages, then the command and the pack's temperature (which do not depend on
    // the sources), then the sources, then charge, end and trace step by step. A block ends
    // early at the target charge: the sources take only the steps that happened, and the
    // state is taken from the last of them.
    constexpr int kBlock = TPSEngine::MaxBlock;
    double tb[kBlock], yb[kBlock], gb[kBlock], pb[kBlock], totI[kBlock], totV[kBlock];
    double iOutAt[kBlock], tempAt[kBlock], peakAt[kBlock];
    TCommandLagState lagAt[kBlock];
    int k = 0;
    bool reached = false;
    while (k < steps && !reached && t < s.TotalSecs) {
        // The block's times repeat the loop's own sums, so the values are the same; the block
        // stops at the end of the session.
        const int want = std::min(kBlock, steps - k);
        int n = 0;
        double tt = t;
        while (n < want && tt < s.TotalSecs) {
            tb[n++] = tt;
            tt += s.DtSec;
        }
        FTarget.Block(tb, yb, gb, n, FCursor);
        for (int j = 0; j < n; ++j) {
            const double lagged = lagOn ? CommandLagAdvance(lag, yb[j], tb[j], lagCoef) : yb[j];
            const double iCmd = TargetAfterLagged(lagged, gb[j], ts);
            pb[j] = std::clamp(iCmd * invImax, 0.0, 1.0);
            iOut += s.AlphaI * (iCmd - iOut);
            iOutAt[j] = iOut;
            lagAt[j] = lag;
            // Following the curve, the heat waits for the current the curve lets through.
            if constexpr (!FollowCurve) {
                const double Tinf = s.AmbientC + iOut * iOut * heatGain;
                temp += (Tinf - temp) * thermalStep;
                peak = std::max(peak, temp);
                tempAt[j] = temp;
                peakAt[j] = peak;
            }
        }
        sources.PeekBlock(pb, n, totI, totV);

        int m = n;  // steps of the block that happen
        for (int j = 0; j < n; ++j) {
            if constexpr (FollowCurve) {
                const double kW = CurveKWAt(FCurve.Points, soc * 100);
                const double cut = sources.LimitPeekedTotal(j, kW * ampsPerKW, totI[j], totV[j]);
                curveCutKW = cut < 1 ? kW : -1.0;
                if (cut < 1) ++curveCut;
                const double i = cut * iOutAt[j];
                const double Tinf = s.AmbientC + i * i * heatGain;
                temp += (Tinf - temp) * thermalStep;
                peak = std::max(peak, temp);
                tempAt[j] = temp;
                peakAt[j] = peak;
            }
            const double totalI = totI[j], tj = tb[j];
            if (socActive) {
                soc = std::clamp(soc + totalI * dtOverQ, 0.0, 1.0);
                if (s.TargetSOC <= soc) {
                    st.TargetReachedT = tj + s.DtSec;
                    reached = true;
                    m = j + 1;
                    break;
                }
            }
            if (count < tr.Cap && s.TotalSecs > 0 && (count == 0 || tj >= nextTraceT)) {
                tr.T[count] = tj;
                tr.I[count] = totalI;
                tr.V[count] = totV[j];
                tr.Temp[count] = tempAt[j];
                tr.IMin[count] = tr.IMax[count] = totalI;
                if (tr.SOC) tr.SOC[count] = soc;
                for (int i = 0; i < MAX_PS; ++i)
                    if (tr.PSI[i]) tr.PSI[i][count] = sources.PeekedCurrent(i, j);
                nextTraceT = tj + spacing;
                ++count;
            } else if (count > 0) {
                double& lo = tr.IMin[count - 1];
                double& hi = tr.IMax[count - 1];
                if (totalI < lo) lo = totalI;
                if (totalI > hi) hi = totalI;
            }
        }
        sources.CommitBlock(m);
        k += m;
        iOut = iOutAt[m - 1];
        temp = tempAt[m - 1];
        peak = peakAt[m - 1];
        lag = lagAt[m - 1];
        t = reached ? s.TotalSecs : tt;
    }
    st.T = t;
    st.Lag = lag;
    st.IOut = iOut;
    st.TempC = temp;
    st.SOC = soc;
    st.PeakTempC = peak;
    st.CurveCutSteps = curveCut;
    st.CurveCutKW = curveCutKW;
    if (tr.Count) *tr.Count = count;
    return k;
}

void THeadlessSession::Prepare(const TSessionSettings& s, const TTargetSource& target,
                               std::span<const TPSConfig> sources, double cycleSec, double initSOC,
                               const TCurveLimit& curve) {
    Engine.SetSettings(s);
    Engine.SetTarget(target);
    Engine.SetCurveLimit(curve);
    Sources.Init(cycleSec, s.DtSec, sources, kSourceHistorySec);
    State = TSessionState{};
    State.TempC = s.AmbientC;
    State.SOC = std::clamp(initSOC, 0.0, 1.0);
    Trace.Reset();
}

void THeadlessSession::RunToEnd() {
    const TSessionTraceView view = Trace.View();
    while (!Engine.Finished(State))
        if (Engine.Run(State, Sources, view, 1 << 20) == 0) break;
}
