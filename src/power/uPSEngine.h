#pragma once
// Power-source engine: turns one normalised target waveform (a fraction 0..1 of the run's
// upper current limit) into the outputs of four phase-shifted power sources and their sum.
//
// Each source reads a shared delay line of target fractions with its own delay (its phase,
// a percentage of the pattern cycle), maps the delayed fraction into [IminA, ImaxA] and
// derives its terminal voltage from VmaxV and R0_Ohm. Rolling histories of every source and
// of the total feed the live charts.
//
// All buffers are sized in Init; Step never allocates. Not safe for concurrent use.
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

constexpr int MAX_PS = 4;

// One source's configuration. Value-initialised it is the all-zero record that GetConfig
// returns for an index out of range; DefaultPSConfig() is what Init uses for missing entries.
// Enabled, SharePct and RespMs are carried for the panel and the analysis only: every source
// is stepped and summed whatever they hold.
struct TPSConfig {
    bool Enabled = false;
    double PhasePct = 0;  // delay behind the target, percent of the pattern cycle
    double SharePct = 0;
    double IminA = 0;     // current at target fraction 0
    double ImaxA = 0;     // current at target fraction 1
    double VmaxV = 0;     // open-circuit voltage ceiling
    double R0_Ohm = 0;    // series resistance
    double RespMs = 0;
};

// Enabled, phase 0 %, share 25 %, 0..100 A, 400 V, 0.01 ohm, 1 ms.
constexpr TPSConfig DefaultPSConfig() { return TPSConfig{true, 0, 25, 0, 100, 400, 0.01, 1}; }

struct TPSOutput {
    double I_A = 0;
    double V_V = 0;
    double P_kW = 0;
};

struct TEpumpOutput {
    std::array<TPSOutput, MAX_PS> PS{};
    double TotalI = 0;  // sum of the four currents
    double TotalV = 0;  // mean of the four voltages
    double TotalP = 0;  // TotalI * TotalV / 1000 (not the sum of the four P_kW)
};

// Fixed-capacity history of (time, current, voltage). The oldest held sample is at slot
// (Head - Count + Cap) mod Cap; once full, each push overwrites the oldest.
struct TPSRingBuffer {
    std::vector<double> T, I, V;
    int32_t Head = 0;   // slot the next sample goes to
    int32_t Count = 0;  // samples held, at most Cap
    int32_t Cap = 0;
};

class TPSEngine {
public:
    static constexpr int32_t MaxCapacity = 500000;  // bounds the delay line and the five histories
    static constexpr double MinCycleSec = 0.001;
    static constexpr double MinDtSec = 0.0001;

    // (Re)starts the engine: time base, configurations (entries beyond ACfg get the default)
    // and all buffers, each holding ceil(ARingCapSec / dt) + 10 samples, at most MaxCapacity.
    void Init(double ACycleSec, double ADtSec, std::span<const TPSConfig> ACfg, double ARingCapSec);

    // One step with target fraction 0 (no callback).
    TEpumpOutput Step();

    // One step. PatternCallback(tSec) yields the target fraction for the engine clock; the value
    // is clamped to [0, 1]. Any callable works and is invoked inline (no type erasure, no
    // allocation); a null function pointer or an empty std::function counts as no callback.
    template <class F>
    TEpumpOutput Step(F&& PatternCallback);

    // Steps in blocks, for a caller that may stop inside one. PeekBlock works out n steps
    // (at most MaxBlock) with target fractions p[0..n) (clamped to [0, 1], NaN to 0) — the total
    // current and mean voltage of each, as Step gives them — without changing the engine;
    // CommitBlock(m) then takes the first m of those steps, exactly as m calls of Step would
    // (nothing else may step the engine in between).
    static constexpr int MaxBlock = 64;
    void PeekBlock(const double* p, int n, double* totalI, double* totalV);
    void CommitBlock(int m);
    // Source i's current at step j of the block PeekBlock last worked out (0 outside it, and
    // after CommitBlock): the parts of that step's total current.
    double PeekedCurrent(int i, int j) const {
        return FFifoCap > 0 && i >= 0 && i < MAX_PS && j >= 0 && j < FBlockN ? FBlockI[i][j] : 0.0;
    }
    // Holds step j of the peeked block to a total current of at most maxTotalA: every source's
    // current is scaled by the same factor, so each keeps its share of the total. totalI and
    // totalV receive the step's new total and mean voltage. Returns the factor (1: untouched).
    double LimitPeekedTotal(int j, double maxTotalA, double& totalI, double& totalV);

    // Recent history of one source (PSIdx 0..3) or of the total, oldest first: every held sample
    // whose time is at or after TimeSec() - WindowSec. An index out of range gives empty arrays.
    void GetWindow(int PSIdx, double WindowSec, std::vector<double>& OutT, std::vector<double>& OutI,
                   std::vector<double>& OutV) const;
    void GetTotalWindow(double WindowSec, std::vector<double>& OutT, std::vector<double>& OutI,
                        std::vector<double>& OutV) const;

    // A copy of source i's configuration; the all-zero record for i outside 0..3.
    TPSConfig GetConfig(int i) const;

    static void RingInit(TPSRingBuffer& R, int32_t cap);
    static void RingPush(TPSRingBuffer& R, double t, double i, double v);

    // Delayed target fraction for a source whose phase is phasePct percent of the cycle.
    double FifoRead(double phasePct) const;

    double TimeSec() const { return FtSec; }  // engine clock: time of the next step
    double CycleSec() const { return FCycleSec; }
    double DtSec() const { return FDtSec; }
    int32_t Capacity() const { return FFifoCap; }
    int32_t FifoCount() const { return FFifoCount; }

private:
    static int64_t DelaySteps(double phasePct, double cycleSec, double dtSec);
    double FifoReadSteps(int64_t d) const;
    TEpumpOutput StepWithFraction(double p);
    // A source's current for a delayed target fraction f, and its voltage for that current.
    static double SourceCurrent(const TPSConfig& c, double f);
    static double SourceVoltage(const TPSConfig& c, double I);
    // FifoReadSteps(d) at each of the first n steps of the peeked block, into f.
    void DelayedFractions(int64_t d, int n, double* f) const;
    // The five histories move with the delay line: their head and count follow its own.
    void SyncRingHeads();
    // The samples of R's slots whose time is at or after cutoff, oldest first; sample(slot)
    // gives the current and voltage of a slot.
    template <class Sample>
    void ReadWindow(const TPSRingBuffer& R, double cutoff, Sample sample, std::vector<double>& OutT,
                    std::vector<double>& OutI, std::vector<double>& OutV) const;

    std::array<TPSConfig, MAX_PS> FCfg{};
    // Only the sources' currents (FRing[i].I) and the clock (FRingTotal.T) are stored: a
    // source's voltage follows from its current and configuration, and the total from the four
    // sources at the same slot, so they are worked out when a window is read.
    std::array<TPSRingBuffer, MAX_PS> FRing{};
    TPSRingBuffer FRingTotal{};
    std::vector<double> FFifoVal;
    int32_t FFifoHead = 0;
    int32_t FFifoCount = 0;
    int32_t FFifoCap = 0;
    double FCycleSec = 0;
    double FDtSec = 0;
    double FtSec = 0;
    std::array<int64_t, MAX_PS> FDelaySteps{};  // each source's delay in steps, fixed by Init
    // The peeked block waiting for CommitBlock: its clamped fractions and sources' currents.
    int FBlockN = 0;
    double FBlockP[MaxBlock]{};
    double FBlockI[MAX_PS][MaxBlock]{};
};

namespace psengine_detail {
template <class D>
constexpr bool CanBeEmpty = std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                            requires(const D& d) { d.operator bool(); };
}

template <class F>
TEpumpOutput TPSEngine::Step(F&& PatternCallback) {
    using D = std::remove_cvref_t<F>;
    if constexpr (std::is_null_pointer_v<D>) {
        return Step();
    } else {
        if constexpr (psengine_detail::CanBeEmpty<D>) {
            if (!static_cast<bool>(PatternCallback)) return Step();
        }
        const double p = static_cast<double>(std::forward<F>(PatternCallback)(FtSec));
        // Written so that NaN lands on 0 as well.
        return StepWithFraction(p > 0 ? (p < 1 ? p : 1.0) : 0.0);
    }
}
