#include "sim/uSessionEngine.h"

#include <algorithm>

void TTargetSource::Block(const double* t, double* y, double* tgt, int n) const {
    if (NoShape) std::fill(y, y + n, 0.0);
    else if (UseChemLut)
        for (int j = 0; j < n; ++j) y[j] = ChemLutAtTime(Pattern.ChemLut, t[j]);
    else RawPatternBlock(Pattern, t, y, n);
    const TTargetSettings& s = Settings;
    if (s.RampOn)  // off, the envelope is 1
        for (int j = 0; j < n; ++j) y[j] *= GlobalRampEnvelope(t[j], true, s.RampUpS, s.RampDnS, s.TotalSecs);
    if (s.Steps.empty()) std::fill(tgt, tgt + n, s.ImaxLim);
    else
        for (int j = 0; j < n; ++j) tgt[j] = ScheduledTargetA(t[j], s);
}

void TSessionTrace::Reset() {
    for (auto* v : {&T, &I, &V, &Temp, &IMin, &IMax}) v->assign(size_t(Len), 0.0);
    Count = 0;
}

TSessionTraceView TSessionTrace::View() {
    if (T.size() != size_t(Len)) Reset();
    return TSessionTraceView{T.data(), I.data(), V.data(), Temp.data(), IMin.data(), IMax.data(), Len, &Count};
}

void TSessionEngine::SetSettings(const TSessionSettings& s) {
    FSet = s;
    FTauTh = std::max(s.Rth_KperW * s.Cth_JperK, 1e-6);
}

void TSessionEngine::SetTarget(const TTargetSource& target) { FTarget = target; }

void TSessionEngine::SetTargetLimits(double totalSecs, double iminLim, double imaxLim) {
    FTarget.Settings.TotalSecs = totalSecs;
    FTarget.Settings.IminLim = iminLim;
    FTarget.Settings.ImaxLim = imaxLim;
}

int TSessionEngine::Run(TSessionState& st, TPSEngine& sources, const TSessionTraceView& tr, int steps) {
    const TSessionSettings s = FSet;
    // The stages after the lag read only these; as locals they stay in registers, where the
    // trace stores (through double pointers) would otherwise force them to be re-read.
    TTargetSettings ts;
    ts.RespMs = FTarget.Settings.RespMs;
    ts.MeanA = FTarget.Settings.MeanA;
    ts.IminLim = FTarget.Settings.IminLim;
    ts.ImaxLim = FTarget.Settings.ImaxLim;
    TCommandLagState lag = st.Lag;
    const bool socActive = s.PackChargeAs > 0;
    const double dtOverQ = socActive ? s.DtSec / s.PackChargeAs : 0;
    const double spacing = s.TotalSecs / 2999.0;
    const double invImax = s.ImaxLim > 1e-9 ? 1.0 / s.ImaxLim : 0.0;
    const double heatGain = s.R_Ohm * s.Rth_KperW;
    const double thermalStep = s.DtSec / FTauTh;

    // Locals rather than members in the loop: the compiler keeps them in registers.
    double t = st.T, iOut = st.IOut, temp = st.TempC, soc = st.SOC, peak = st.PeakTempC;
    int count = tr.Count ? *tr.Count : 0;
    double nextTraceT = count > 0 ? tr.T[count - 1] + spacing : 0;

    // The target's time-only stages run a block ahead (the times repeat the loop's own sums,
    // so the values are the same); the rest of the step depends on the step before.
    constexpr int kBlock = 64;
    double tb[kBlock], yb[kBlock], gb[kBlock];
    int k = 0;
    bool ended = false;
    while (k < steps && !ended && t < s.TotalSecs) {
        const int n = std::min(kBlock, steps - k);
        double tt = t;
        for (int j = 0; j < n; ++j) {
            tb[j] = tt;
            tt += s.DtSec;
        }
        FTarget.Block(tb, yb, gb, n);
        for (int j = 0; j < n; ++j) {
            if (t >= s.TotalSecs) {
                ended = true;
                break;
            }
            ++k;
            const double iCmd = TargetAfterLag(yb[j], t, gb[j], ts, lag);
            iOut += s.AlphaI * (iCmd - iOut);
            const double Tinf = s.AmbientC + iOut * iOut * heatGain;
            temp += (Tinf - temp) * thermalStep;
            peak = std::max(peak, temp);

            double totalI, totalV;
            sources.StepTotals(std::clamp(iCmd * invImax, 0.0, 1.0), totalI, totalV);

            if (socActive) {
                soc = std::clamp(soc + totalI * dtOverQ, 0.0, 1.0);
                if (s.TargetSOC <= soc) {
                    st.TargetReachedT = t + s.DtSec;
                    t = s.TotalSecs;
                    ended = true;
                    break;
                }
            }

            if (count < tr.Cap && s.TotalSecs > 0 && (count == 0 || t >= nextTraceT)) {
                tr.T[count] = t;
                tr.I[count] = totalI;
                tr.V[count] = totalV;
                tr.Temp[count] = temp;
                tr.IMin[count] = tr.IMax[count] = totalI;
                nextTraceT = t + spacing;
                ++count;
            } else if (count > 0) {
                double& lo = tr.IMin[count - 1];
                double& hi = tr.IMax[count - 1];
                if (totalI < lo) lo = totalI;
                if (totalI > hi) hi = totalI;
            }
            t += s.DtSec;
        }
    }
    st.T = t;
    st.Lag = lag;
    st.IOut = iOut;
    st.TempC = temp;
    st.SOC = soc;
    st.PeakTempC = peak;
    if (tr.Count) *tr.Count = count;
    return k;
}

void THeadlessSession::Prepare(const TSessionSettings& s, const TTargetSource& target,
                               std::span<const TPSConfig> sources, double cycleSec, double initSOC) {
    Engine.SetSettings(s);
    Engine.SetTarget(target);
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
