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

    // Only the sources' currents and the clock are kept: a source's voltage follows from its
    // current and configuration, and the total from the four sources at the same slot, so they
    // are worked out when a window is read. The histories move with the delay line and use its
    // slot index.
    for (int i = 0; i < MAX_PS; ++i) {
        FCfg[i] = size_t(i) < ACfg.size() ? ACfg[size_t(i)] : DefaultPSConfig();
        FHistI[size_t(i)].assign(size_t(cap), 0.0);
        FDelaySteps[i] = DelaySteps(FCfg[i].PhasePct, FCycleSec, FDtSec);
    }
    FHistT.assign(size_t(cap), 0.0);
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

template <class Sample>
void TPSEngine::ReadWindow(double cutoff, Sample sample, std::vector<double>& OutT, std::vector<double>& OutI,
                           std::vector<double>& OutV) const {
    if (FFifoCount <= 0 || FFifoCap <= 0) return;
    OutT.reserve(size_t(FFifoCount));
    OutI.reserve(size_t(FFifoCount));
    OutV.reserve(size_t(FFifoCount));
    for (int32_t k = 0; k < FFifoCount; ++k) {
        const size_t slot = size_t((int64_t(FFifoHead) - FFifoCount + k + FFifoCap) % FFifoCap);
        if (FHistT[slot] >= cutoff) {
            const auto [i, v] = sample(slot);
            OutT.push_back(FHistT[slot]);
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
    const std::vector<double>& I = FHistI[size_t(PSIdx)];
    ReadWindow(FtSec - WindowSec, [&](size_t slot) { return std::pair{I[slot], SourceVoltage(c, I[slot])}; },
               OutT, OutI, OutV);
}

void TPSEngine::GetTotalWindow(double WindowSec, std::vector<double>& OutT, std::vector<double>& OutI,
                               std::vector<double>& OutV) const {
    OutT.clear();
    OutI.clear();
    OutV.clear();
    // Summed in the order of the step, so the figures equal the step's own.
    ReadWindow(FtSec - WindowSec, [this](size_t slot) {
        double sumI = 0, sumV = 0;
        for (int i = 0; i < MAX_PS; ++i) {
            const double I = FHistI[size_t(i)][slot];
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
