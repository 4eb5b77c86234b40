#pragma once
// Session engine: the physics of one charging run without a window. Prepared once from a
// small settings record, the target-current source and the power-source configurations, it
// advances the run in fixed time steps: command filter, lumped thermal model, state-of-charge
// integration with the end at the target, and the decimated session trace.
//
// Stepping never allocates and evaluates the target current once per step. The window runs
// its sessions through it (and refreshes the settings when a control changes); the batch
// runner drives it headless.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "packs/uChargeCurve.h"
#include "power/uPSEngine.h"
#include "sim/PatternShapes.h"

// What the target's time-only stages carry from one block of a run to the next: the schedule
// entries already settled and the last scheduled total with its per-source share. Valid while
// the times grow; Block starts afresh when they go back.
struct TTargetCursor {
    double LastT = -1e300;
    size_t Settled = 0;  // see StepTargetAvgSettledFrom
    double Total = std::numeric_limits<double>::quiet_NaN();
    double PerSource = 0;  // PerSourceTargetA of Total
};

// The target current of a run, prepared from the pattern tab and the template: the raw shape
// followed by the schedule, ramp, lag, rescaling and clamp stages.
struct TTargetSource {
    TRawPattern Pattern;
    TTargetSettings Settings;
    bool NoShape = false;     // no pattern page and no template: the raw shape is 0
    bool UseChemLut = false;  // a loaded template plays whatever the pattern tab

    // Target current at tSec; advances the command lag.
    double At(double tSec, TCommandLagState& lag) const {
        double raw;
        if (NoShape) raw = 0;
        else if (UseChemLut) raw = ChemLutAtTime(Pattern.ChemLut, tSec);
        else raw = RawPatternAt(Pattern, tSec);
        return TargetFromRaw(raw, tSec, Settings, lag);
    }
    // The stages that depend on the time alone, over a block of times: y = the raw shape
    // through the ramp envelope, tgt = the schedule's per-source target. TargetAfterLag then
    // finishes each value in order; together they give At exactly. The cursor only saves work.
    void Block(const double* t, double* y, double* tgt, int n, TTargetCursor& cur) const;
};

struct TSessionSettings {
    double DtSec = 0.02;       // simulation step
    double TotalSecs = 0;      // session length; the run ends there
    double AmbientC = 25;
    double TargetSOC = 0.8;    // fraction; the run ends when the state of charge reaches it
    double PackChargeAs = 0;   // usable pack charge in ampere-seconds; 0: no charge tracking
    double AlphaI = 1;         // output filter coefficient per step
    double ImaxLim = 0;        // run's upper current limit: the sources' full-scale target
    // Lumped pack model: series resistance for the ohmic heat, thermal resistance and capacity.
    double R_Ohm = 0.01, Rth_KperW = 0.05, Cth_JperK = 50000.0;
};

// The vehicle's charge curve as a limit on the sources' total current: at every step the
// total may not exceed kW(SOC) x 1000 / Volts, with the state of charge before the step's
// charge. When the four sources together deliver more, each is scaled by the same factor, so
// every source keeps its share and its phase pattern (a source may then fall below its own
// minimum current: the vehicle's limit comes first), and the pack heats with the current it
// receives. An empty curve sets no limit; nor does a run without charge tracking.
struct TCurveLimit {
    TChargeCurvePoints Points;
    double Volts = 400;
    bool On() const { return !Points.empty(); }
    friend bool operator==(const TCurveLimit&, const TCurveLimit&) = default;
};

// What changes from step to step.
struct TSessionState {
    double T = 0;                // simulated time of the next step, s
    double IOut = 0;             // filtered command current, A
    double TempC = 25;           // pack temperature
    double SOC = 0;              // fraction
    double TargetReachedT = -1;  // time the target charge was reached; -1 while not reached
    double PeakTempC = -1e300;   // highest pack temperature of the run so far
    TCommandLagState Lag;
    // The charge curve's part: steps whose total it cut, and its power (kW) at the last step
    // when that step was cut (-1 when it was not).
    int64_t CurveCutSteps = 0;
    double CurveCutKW = -1;
};

// The decimated session trace: up to Cap points spaced TotalSecs / (TSessionTrace::Len - 1)
// apart, each with the range of total currents seen until the next point. The arrays are
// owned by the caller. The state of charge (fraction) and the sources' currents at each point
// are recorded only into the arrays that are given (they feed the run export, not the run).
struct TSessionTraceView {
    double *T = nullptr, *I = nullptr, *V = nullptr, *Temp = nullptr, *IMin = nullptr, *IMax = nullptr;
    int Cap = 0;
    int* Count = nullptr;
    double* SOC = nullptr;
    double* PSI[MAX_PS] = {};
};

// A trace that owns its arrays, for runs without a window.
struct TSessionTrace {
    // Points of a whole session's trace, with or without a window; the spacing follows it.
    static constexpr int Len = 3000;
    std::vector<double> T, I, V, Temp, IMin, IMax, SOC;
    std::vector<double> PSI[MAX_PS];
    int Count = 0;
    void Reset();
    TSessionTraceView View();
};

class TSessionEngine {
public:
    // Settings and target; also mid-run, when the state and the sources carry on.
    void SetSettings(const TSessionSettings& s);
    void SetTarget(const TTargetSource& target);
    // The target's session length and clamps alone, without copying its tables.
    void SetTargetLimits(double totalSecs, double iminLim, double imaxLim);
    // The charge curve the run follows (copied only when it differs from the one held).
    void SetCurveLimit(const TCurveLimit& c);
    const TSessionSettings& Settings() const { return FSet; }
    const TTargetSource& Target() const { return FTarget; }
    const TCurveLimit& CurveLimit() const { return FCurve; }

    // Up to steps steps of the run in st, the power sources stepped with the target's
    // fraction of ImaxLim, recording into tr. Stops early at the end of the session or when the
    // target charge is reached (then T is set to TotalSecs). Returns the steps taken.
    int Run(TSessionState& st, TPSEngine& sources, const TSessionTraceView& tr, int steps);
    bool Finished(const TSessionState& st) const { return st.T >= FSet.TotalSecs; }

private:
    // The run without and with the curve limit: the first is the plain run, untouched by the
    // limit's bookkeeping.
    template <bool FollowCurve>
    int RunSteps(TSessionState& st, TPSEngine& sources, const TSessionTraceView& tr, int steps);

    TSessionSettings FSet;
    TTargetSource FTarget;
    TTargetCursor FCursor;
    TCurveLimit FCurve;
    double FTauTh = 2500;
};

// The sources' delay line keeps as much history as the window's live charts show, so a run
// with and without the window steps alike.
constexpr double kSourceHistorySec = 35.0;

// A whole session without a window.
struct THeadlessSession {
    TSessionEngine Engine;
    TPSEngine Sources;
    TSessionState State;
    TSessionTrace Trace;
    // Settings, target and sources (with the pattern cycle for their phases); state and trace
    // start afresh at the initial charge and the ambient temperature.
    void Prepare(const TSessionSettings& s, const TTargetSource& target, std::span<const TPSConfig> sources,
                 double cycleSec, double initSOC, const TCurveLimit& curve = {});
    // Runs from State to the end of the session.
    void RunToEnd();
};
