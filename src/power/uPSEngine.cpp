#include "power/uPSEngine.h"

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
    // Only the sources' currents and the clock are stored: a source's voltage follows from its
    // current and configuration, and the total from the four sources at the same slot, so they
    // are worked out when a window is read. Half the memory traffic per step.
    for (TPSRingBuffer& R : FRing) R.T = R.V = {};
    FRingTotal.I = FRingTotal.V = {};
}

double TPSEngine::SourceVoltage(const TPSConfig& c, double I) {
    const double V = c.VmaxV - I * c.R0_Ohm;
    return V < 0 ? 0 : V;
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
    StepCore(p, &out, out.TotalI, out.TotalV);
    out.TotalP = out.TotalI * out.TotalV / 1000.0;
    return out;
}

void TPSEngine::StepTotals(double p, double& totalI, double& totalV) {
    StepCore(p > 0 ? (p < 1 ? p : 1.0) : 0.0, nullptr, totalI, totalV);
}

void TPSEngine::StepCore(double p, TEpumpOutput* out, double& totalI, double& totalV) {
    totalI = totalV = 0;
    if (FFifoCap <= 0) return;  // not initialised: nothing to step

    FFifoVal[size_t(FFifoHead)] = p;
    if (++FFifoHead == FFifoCap) FFifoHead = 0;
    if (FFifoCount < FFifoCap) ++FFifoCount;

    // The five histories share one capacity and move together every step, so one slot serves
    // them all.
    const size_t slot = size_t(FRingTotal.Head);
    double sumI = 0, sumV = 0;
    for (int i = 0; i < MAX_PS; ++i) {
        const TPSConfig& c = FCfg[i];
        const double f = FifoReadSteps(FDelaySteps[i]);
        const double raw = c.IminA + f * (c.ImaxA - c.IminA);
        double I;
        if (c.IminA > raw) I = c.IminA;  // the lower bound is tested first
        else if (raw > c.ImaxA) I = c.ImaxA;
        else I = raw;
        const double V = SourceVoltage(c, I);
        if (out) out->PS[size_t(i)] = TPSOutput{I, V, I * V / 1000.0};
        FRing[size_t(i)].I[slot] = I;
        sumI += I;
        sumV += V;
    }
    totalI = sumI;
    totalV = sumV / MAX_PS;
    FRingTotal.T[slot] = FtSec;
    const int32_t head = FRingTotal.Head + 1 == FRingTotal.Cap ? 0 : FRingTotal.Head + 1;
    const int32_t held = FRingTotal.Count < FRingTotal.Cap ? FRingTotal.Count + 1 : FRingTotal.Cap;
    for (TPSRingBuffer* R : {&FRing[0], &FRing[1], &FRing[2], &FRing[3], &FRingTotal}) {
        R->Head = head;
        R->Count = held;
    }

    FtSec += FDtSec;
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
