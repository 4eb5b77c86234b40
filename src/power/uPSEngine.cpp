#include "power/uPSEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/Rounding.h"

void TPSEngine::Init(double ACycleSec, double ADtSec, std::span<const TPSConfig> ACfg, double ARingCapSec) {
    // Negated tests so a NaN input takes the floor as well.
    FCycleSec = !(ACycleSec >= MinCycleSec) ? MinCycleSec : ACycleSec;
    FDtSec = !(ADtSec >= MinDtSec) ? MinDtSec : ADtSec;
    FtSec = 0;

    // The history is sized on the requested step, so a step below the floor keeps the
    // history it asked for (up to the cap); a step that is not positive uses the floor.
    // A negative history length cannot mean anything; it is taken as none (ten samples).
    const double histSec = ARingCapSec > 0 ? ARingCapSec : 0.0;
    const double sizingDt = ADtSec > 0 ? ADtSec : FDtSec;
    const double capD = std::ceil(histSec / sizingDt) + 10;  // compared in double: no int overflow
    const int32_t cap = capD >= MaxCapacity ? MaxCapacity : static_cast<int32_t>(capD);

    FFifoCap = cap;
    FFifoHead = 0;
    FFifoCount = 0;
    FFifoVal.assign(size_t(cap), 0.0);

    for (int i = 0; i < MAX_PS; ++i) {
        FCfg[i] = size_t(i) < ACfg.size() ? ACfg[size_t(i)] : DefaultPSConfig();
        RingInit(FRing[i], cap);
        FDelaySteps[i] = DelaySteps(FCfg[i].PhasePct, FCycleSec, FDtSec);
    }
    RingInit(FRingTotal, cap);
    for (TPSRingBuffer& R : FRing) R.T = R.V = {};
    FRingTotal.I = FRingTotal.V = {};
}

double TPSEngine::SourceCurrent(const TPSConfig& c, double f) {
    const double raw = c.IminA + f * (c.ImaxA - c.IminA);
    return c.IminA > raw ? c.IminA : (raw > c.ImaxA ? c.ImaxA : raw);  // the lower bound first
}

double TPSEngine::SourceVoltage(const TPSConfig& c, double I) {
    const double V = c.VmaxV - I * c.R0_Ohm;
    return V < 0 ? 0 : V;
}

void TPSEngine::SyncRingHeads() {
    for (TPSRingBuffer* R : {&FRing[0], &FRing[1], &FRing[2], &FRing[3], &FRingTotal}) {
        R->Head = FFifoHead;
        R->Count = FFifoCount;
    }
}

void TPSEngine::RingInit(TPSRingBuffer& R, int32_t cap) {
    R.Cap = cap;
    R.Head = 0;
    R.Count = 0;
    R.T.assign(size_t(cap), 0.0);
    R.I.assign(size_t(cap), 0.0);
    R.V.assign(size_t(cap), 0.0);
}

void TPSEngine::RingPush(TPSRingBuffer& R, double t, double i, double v) {
    if (R.Cap <= 0) return;
    R.T[size_t(R.Head)] = t;
    R.I[size_t(R.Head)] = i;
    R.V[size_t(R.Head)] = v;
    if (++R.Head == R.Cap) R.Head = 0;
    if (R.Count < R.Cap) ++R.Count;
}

int64_t TPSEngine::DelaySteps(double phasePct, double cycleSec, double dtSec) {
    const double delaySec = phasePct / 100.0 * cycleSec;
    const int64_t d = RoundHalfEven(delaySec / dtSec);
    // A source cannot lead the target: a negative phase reads the current step rather than
    // slots that were never written.
    return d < 0 ? 0 : d;
}

double TPSEngine::FifoReadSteps(int64_t d) const {
    if (FFifoCount < 1) return 0;
    if (d >= FFifoCount) d = FFifoCount - 1;  // longer than the history held: the oldest entry
    // 0 <= d < FFifoCount <= FFifoCap and 0 <= FFifoHead < FFifoCap, so one wrap suffices
    // (the same slot as (head - 1 - d + cap) mod cap, without a division per read).
    int64_t slot = int64_t(FFifoHead) - 1 - d;
    if (slot < 0) slot += FFifoCap;
    return FFifoVal[size_t(slot)];
}

double TPSEngine::FifoRead(double phasePct) const {
    return FifoReadSteps(DelaySteps(phasePct, FCycleSec, FDtSec));
}

TEpumpOutput TPSEngine::Step() { return StepWithFraction(0.0); }

TEpumpOutput TPSEngine::StepWithFraction(double p) {
    TEpumpOutput out;
    if (FFifoCap <= 0) return out;  // not initialised: nothing to step

    // The delay line and the histories share one capacity and move together every step, so one
    // slot serves them all.
    const int32_t slot = FFifoHead;
    FFifoVal[size_t(slot)] = p;
    FFifoHead = slot + 1 == FFifoCap ? 0 : slot + 1;
    if (FFifoCount < FFifoCap) ++FFifoCount;

    double sumI = 0, sumV = 0;
    for (int i = 0; i < MAX_PS; ++i) {
        const TPSConfig& c = FCfg[size_t(i)];
        const double I = SourceCurrent(c, FifoReadSteps(FDelaySteps[size_t(i)]));
        const double V = SourceVoltage(c, I);
        out.PS[size_t(i)] = TPSOutput{I, V, I * V / 1000.0};
        FRing[size_t(i)].I[size_t(slot)] = I;
        sumI += I;
        sumV += V;
    }
    out.TotalI = sumI;
    out.TotalV = sumV / MAX_PS;
    out.TotalP = out.TotalI * out.TotalV / 1000.0;
    FRingTotal.T[size_t(slot)] = FtSec;
    FtSec += FDtSec;
    SyncRingHeads();
    return out;
}

// What FifoReadSteps(d) gives at each step j of the peeked block, had the block's fractions
// been pushed one by one: the delay is limited to the entries held at that step, and an entry
// that is not in the delay line yet comes from the block itself.
void TPSEngine::DelayedFractions(int64_t d, int n, double* f) const {
    const int64_t count0 = FFifoCount, cap = FFifoCap, head0 = FFifoHead;
    auto fromLine = [&](int64_t r) {  // r < 0: the entry r steps before the block's first
        const int64_t slot = head0 + r;
        return FFifoVal[size_t(slot < 0 ? slot + cap : slot)];
    };
    // With the line full, or deep enough for the delay from the first step on, the delay is
    // the same at every step of the block: two straight runs.
    if (count0 == cap || d <= count0) {
        const int64_t dd = std::min(d, cap - 1);
        const int split = int(std::min<int64_t>(dd, n));
        for (int j = 0; j < split; ++j) f[j] = fromLine(j - dd);
        for (int j = split; j < n; ++j) f[j] = FBlockP[j - dd];
        return;
    }
    for (int j = 0; j < n; ++j) {
        const int64_t held = std::min<int64_t>(count0 + j + 1, cap);
        const int64_t r = j - std::min(d, held - 1);
        f[j] = r >= 0 ? FBlockP[r] : fromLine(r);
    }
}

void TPSEngine::PeekBlock(const double* p, int n, double* totalI, double* totalV) {
    n = std::clamp(n, 0, MaxBlock);
    FBlockN = n;
    if (FFifoCap <= 0) {  // not initialised: nothing to step
        std::fill_n(totalI, n, 0.0);
        std::fill_n(totalV, n, 0.0);
        return;
    }
    for (int j = 0; j < n; ++j) FBlockP[j] = p[j] > 0 ? (p[j] < 1 ? p[j] : 1.0) : 0.0;
    // The sources are worked out over the whole block length (the entries past n are zeros
    // and go nowhere): a loop of fixed length is one the compiler turns into vector code.
    double f[MaxBlock] = {}, sumI[MaxBlock] = {}, sumV[MaxBlock] = {};
    for (int i = 0; i < MAX_PS; ++i) {  // summed in the order of the step
        DelayedFractions(FDelaySteps[size_t(i)], n, f);
        const TPSConfig c = FCfg[size_t(i)];
        double* I = FBlockI[i];
        for (int j = 0; j < MaxBlock; ++j) {
            I[j] = SourceCurrent(c, f[j]);
            sumI[j] += I[j];
            sumV[j] += SourceVoltage(c, I[j]);
        }
    }
    for (int j = 0; j < n; ++j) {
        totalI[j] = sumI[j];
        totalV[j] = sumV[j] / MAX_PS;
    }
}

double TPSEngine::LimitPeekedTotal(int j, double maxTotalA, double& totalI, double& totalV) {
    if (j < 0 || j >= FBlockN || !(totalI > maxTotalA)) return 1;
    const double f = maxTotalA > 0 ? maxTotalA / totalI : 0.0;
    double sumI = 0, sumV = 0;
    for (int i = 0; i < MAX_PS; ++i) {  // summed in the order of the step
        double& I = FBlockI[i][j];
        I *= f;
        sumI += I;
        sumV += SourceVoltage(FCfg[size_t(i)], I);
    }
    totalI = sumI;
    totalV = sumV / MAX_PS;
    return f;
}

void TPSEngine::CommitBlock(int m) {
    m = std::clamp(m, 0, FBlockN);
    FBlockN = 0;
    if (FFifoCap <= 0) return;
    // The block's entries go to consecutive slots, in runs up to the end of the line.
    for (int j = 0; j < m;) {
        const int head = FFifoHead;
        const int len = std::min(m - j, FFifoCap - head);
        std::copy_n(FBlockP + j, len, FFifoVal.begin() + head);
        for (int i = 0; i < MAX_PS; ++i) std::copy_n(FBlockI[i] + j, len, FRing[size_t(i)].I.begin() + head);
        for (int q = 0; q < len; ++q) {
            FRingTotal.T[size_t(head + q)] = FtSec;
            FtSec += FDtSec;
        }
        FFifoHead = head + len == FFifoCap ? 0 : head + len;
        FFifoCount = std::min(FFifoCount + len, FFifoCap);
        j += len;
    }
    SyncRingHeads();
}

template <class Sample>
void TPSEngine::ReadWindow(const TPSRingBuffer& R, double cutoff, Sample sample, std::vector<double>& OutT,
                           std::vector<double>& OutI, std::vector<double>& OutV) const {
    if (R.Count <= 0 || R.Cap <= 0) return;
    OutT.reserve(size_t(R.Count));
    OutI.reserve(size_t(R.Count));
    OutV.reserve(size_t(R.Count));
    const std::vector<double>& T = FRingTotal.T;
    for (int32_t k = 0; k < R.Count; ++k) {
        const size_t slot = size_t((int64_t(R.Head) - R.Count + k + R.Cap) % R.Cap);
        if (T[slot] >= cutoff) {
            const auto [i, v] = sample(slot);
            OutT.push_back(T[slot]);
            OutI.push_back(i);
            OutV.push_back(v);
        }
    }
}

void TPSEngine::GetWindow(int PSIdx, double WindowSec, std::vector<double>& OutT, std::vector<double>& OutI,
                          std::vector<double>& OutV) const {
    OutT.clear();
    OutI.clear();
    OutV.clear();
    if (PSIdx < 0 || PSIdx >= MAX_PS) return;
    const TPSConfig& c = FCfg[size_t(PSIdx)];
    const std::vector<double>& I = FRing[size_t(PSIdx)].I;
    ReadWindow(FRing[size_t(PSIdx)], FtSec - WindowSec,
               [&](size_t slot) { return std::pair{I[slot], SourceVoltage(c, I[slot])}; }, OutT, OutI, OutV);
}

void TPSEngine::GetTotalWindow(double WindowSec, std::vector<double>& OutT, std::vector<double>& OutI,
                               std::vector<double>& OutV) const {
    OutT.clear();
    OutI.clear();
    OutV.clear();
    // Summed in the order of the step, so the figures equal the step's own.
    ReadWindow(FRingTotal, FtSec - WindowSec, [this](size_t slot) {
        double sumI = 0, sumV = 0;
        for (int i = 0; i < MAX_PS; ++i) {
            const double I = FRing[size_t(i)].I[slot];
            sumI += I;
            sumV += SourceVoltage(FCfg[size_t(i)], I);
        }
        return std::pair{sumI, sumV / MAX_PS};
    }, OutT, OutI, OutV);
}

TPSConfig TPSEngine::GetConfig(int i) const {
    if (i < 0 || i >= MAX_PS) return TPSConfig{};
    return FCfg[size_t(i)];
}
