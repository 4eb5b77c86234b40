#pragma once
// Target-current pattern shapes and the stages that turn a raw shape value into the
// per-source target current (I-step schedule, global ramp, command lag, rescaling, clamps).
//
// Everything here is pure: settings arrive as already-parsed structs, so the window reads its
// controls once, caches these structs, re-reads them when a setting is edited and calls the
// functions below per simulation step. No evaluation allocates.
//
// Each parameter struct's member defaults are the values the window uses when a control's
// text is not a number. Guards against non-positive durations, periods and frequencies are
// applied inside the evaluation functions, so a struct filled with any numbers is safe.
// Times in the shape structs are milliseconds, levels amperes, t is simulated seconds.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clamp.h"
#include "common/Fixed4.h"

// ---------------------------------------------------------------------------------------------
// Small helpers

double EaseCos01(double s);  // 0.5 - 0.5 cos(pi * Clamp01(s))
double Frac(double x);       // x minus its integer part (same sign as x)

// ---------------------------------------------------------------------------------------------
// Shapes

// Sinusoidal tab (also the shape of every tab without one of its own).
struct TSineParams {
    double Min = 0.4;
    double Max = 2;
    double FreqHz = 3;
};
double SineAt(const TSineParams& p, double tSec);

// Superpulse: base, rise, top (with a super-top window), fall, gap. Negative times count as 0.
struct TSuperpulseParams {
    double BaseA = 1, TopA = 3, SuperA = 4;
    double BaseMs = 50, RiseMs = 10, TopMs = 150, FallMs = 10, GapMs = 0, SuperMs = 20;
    bool Soft = true;  // "Soft edges": cosine edges and a parabolic super bump over the whole top
};
double SuperpulseAt(const TSuperpulseParams& p, double tSec);
double SuperpulsePeriodSec(const TSuperpulseParams& p);

// Tangential: rise with a profile, hold at the peak, mirrored fall.
enum class TTanProfile { Power, Smoothstep, Exp, Sigmoid };  // Power covers "linear": u^K
// The profile combo's text, trimmed and lower-cased: "exp(k)", "sigmoid(k)", "smoothstep",
// anything else is the power profile.
TTanProfile TanProfileFromText(std::string_view text);
struct TTangentialParams {
    double BaseA = 0, PeakA = 3;
    double RiseMs = 40, HoldMs = 5, FallMs = 40;  // negative times count as 0
    double K = 1.5;                               // 1 when not positive
    TTanProfile Profile = TTanProfile::Power;
};
double TangentialAt(const TTangentialParams& p, double tSec);
double TangentialPeriodSec(const TTangentialParams& p);

// Parabola: (2ph)^Curv up to mid-period, mirrored down.
struct TParabolaParams {
    double I0 = 2, I1 = 3;
    double DurMs = 200;  // 200 when not positive
    double Curv = 0.2;   // 1 when not positive
};
double ParabolaAt(const TParabolaParams& p, double tSec);
double ParabolaPeriodSec(const TParabolaParams& p);

// Trapezoid: rise, top, fall, bottom; each time not positive becomes 1 ms.
struct TTrapezoidParams {
    double BaseA = 0, TopA = 60;
    double RiseMs = 200, TopMs = 200, FallMs = 200, BottomMs = 200;
    // The preview places the phase boundaries on the period rounded to whole milliseconds
    // (the period itself stays exact) and guards its ramps with 1e-6 instead of 1e-9.
    bool WholeMsBoundaries = false;
    double RampGuard = 1e-9;
    TTrapezoidParams AsPreview() const {
        TTrapezoidParams q = *this;
        q.WholeMsBoundaries = true;
        q.RampGuard = 1e-6;
        return q;
    }
};
double TrapezoidAt(const TTrapezoidParams& p, double tSec);
double TrapezoidPeriodSec(const TTrapezoidParams& p);

// Bezier over the y values of the point list, evaluated by de Casteljau.
struct TBezierParams {
    double DurMs = 2000;
    double ScaleMin = 2, ScaleMax = 5;
    double DurFallbackMs = 2000;  // used when DurMs is not positive (the preview uses 200)
    std::vector<double> Y;        // control values; fewer than 2 gives ScaleMin
};
// Numbers of a point text: maximal runs of digits, '+', '-', '.', 'E', 'e', each read with
// the window's lenient reader; runs that are not numbers are dropped.
std::vector<double> ScanBezierNumbers(std::string_view text);
// Takes the y values of (x, y) pairs; with fewer than 4 numbers or an odd count the curve
// has no control values (the shape then yields ScaleMin). Returns whether the points were taken.
bool SetBezierPoints(TBezierParams& p, std::span<const double> numbers);
double BezierAt(const TBezierParams& p, double tSec);
double BezierPeriodSec(const TBezierParams& p);

// Damped sine: mid + amp * e^(-tl/tau) * sin(2 pi F tl + phase).
struct TDampedSineParams {
    double Min = 0, Max = 60;
    double FreqHz = 3;     // 1 when not positive
    double PhaseDeg = 0;
    double TauSec = 0.5;   // the run passes the tab's milliseconds / 1000; 0.001 when <= 1e-6
    // The run restarts the decay every period and limits the value to [Min, Max]; the preview
    // lets the decay run over the whole window and does not limit it.
    bool RestartEachPeriod = true;
    bool LimitToRange = true;
    TDampedSineParams AsPreview() const {
        TDampedSineParams q = *this;
        q.RestartEachPeriod = false;
        q.LimitToRange = false;
        return q;
    }
};
double DampedSineAt(const TDampedSineParams& p, double tSec);

// Triangle: Mode is the mode combo's item index: 0 "up", 1 "down", 2 "updown", other "downup".
struct TTriangleParams {
    double Min = 0, Max = 60;
    double RiseMs = 200, FallMs = 200;  // 1 when not positive
    int Mode = 0;
};
double TriangleAt(const TTriangleParams& p, double tSec);
double TrianglePeriodSec(const TTriangleParams& p);

struct TSigmoidParams {
    double DurMs = 200;  // 200 when not positive
    double I0 = 0, I1 = 60;
    double K = 10;       // 1 when not positive
};
double SigmoidAt(const TSigmoidParams& p, double tSec);
double SigmoidPeriodSec(const TSigmoidParams& p);

struct TGaussianParams {
    double DurMs = 200;  // 200 when not positive
    double Min = 0, Max = 60;
    double Mu = 0.5;
    double Sigma = 0.15;  // 0.001 when <= 1e-6
};
double GaussianAt(const TGaussianParams& p, double tSec);
double GaussianPeriodSec(const TGaussianParams& p);

struct TExponentialParams {
    double DurMs = 200;  // 200 when not positive
    double I0 = 0, I1 = 60;
    double K = 5;        // exactly 0 becomes 1; negative K is allowed
};
double ExponentialAt(const TExponentialParams& p, double tSec);
double ExponentialPeriodSec(const TExponentialParams& p);

// Chemistry look-up table played as a staircase: n values over n equal slots of the cycle.
struct TChemLutParams {
    bool Valid = false;             // a template is loaded
    std::span<const double> Table;  // the template's table, values 0..1 (owned by the caller)
    double CycleMs = 0;             // see ResolveLutCycleMs
    double Lo = 0, Hi = 0;          // parsed Scale Min / Scale Max, defaults the template's scale
};
// The template's cycle, replaced by the Duration edit's value when that is positive
// (the window reads the edit with the template's cycle as its default).
inline double ResolveLutCycleMs(double templateCycleMs, double durEditMs) {
    return durEditMs > 0 ? durEditMs : templateCycleMs;
}
double ChemLutAtTime(const TChemLutParams& p, double tSec);

// CC/CV reference: the set point for every time. The window passes the "Current Set Point"
// edit read leniently with default 1.
struct TCcCvParams {
    double CcA = 1;
};
double CalcCC_CV_Current(const TCcCvParams& p, double tSec);

// One cached pattern: the kind chosen by the active tab and every shape's parameters.
enum class TPatternKind {
    Sine, Superpulse, Tangential, Parabola, Trapezoid, Bezier, DampedSine,
    Triangle, Sigmoid, Gaussian, Exponential, ChemLut, CcCv
};
struct TRawPattern {
    TPatternKind Kind = TPatternKind::Sine;
    TSineParams Sine;
    TSuperpulseParams Superpulse;
    TTangentialParams Tangential;
    TParabolaParams Parabola;
    TTrapezoidParams Trapezoid;
    TBezierParams Bezier;
    TDampedSineParams DampedSine;
    TTriangleParams Triangle;
    TSigmoidParams Sigmoid;
    TGaussianParams Gaussian;
    TExponentialParams Exponential;
    TChemLutParams ChemLut;
    TCcCvParams CcCv;
};
double RawPatternAt(const TRawPattern& p, double tSec);
// RawPatternAt at n times t[0..n) into out[0..n).
void RawPatternBlock(const TRawPattern& p, const double* t, double* out, int n);

// Pattern type name for a pattern tab's caption ("Superpulse" -> "superpulse",
// "Trapezoid" -> "ramped_square", the CC_CV tab and unknown captions -> "sinusoidal").
std::string PatternTypeFromCaption(std::string_view caption);

// ---------------------------------------------------------------------------------------------
// I-step schedule, ramp, lag, rescaling

struct TStepPt {
    double tMin = 0;   // minutes from session start
    double IMaxA = 0;  // total target current over all sources
};

// "min,A; min,A; ..." in written order (no sorting). Pieces without a comma or with a part
// that is not a number are skipped. Returns whether at least one pair was accepted; steps is
// replaced either way.
bool ParseISteps(std::string_view S, std::vector<TStepPt>& steps);

// Total target at tSec: each step entered so far pulls the level towards its own with the
// up or down time constant. Scanning stops at the first entry still in the future.
double StepTargetAvgWithRamp(double tSec, std::span<const TStepPt> steps, double TauUpS, double TauDnS);
// The same value, for callers whose times never go back: settled is the count of leading
// entries (after the first) known settled at an earlier time — they stay settled, so the scan
// starts after them — and is advanced over the entries found settled now. Start it at 0, and
// again whenever the time goes back or the schedule changes.
double StepTargetAvgSettledFrom(double tSec, std::span<const TStepPt> steps, double TauUpS, double TauDnS,
                                size_t& settled);

// Time constant of a schedule step from a ramp length: rampS / 5 limited to [0.2, 10] s.
double StepRampTauS(double rampS);

// Linear envelope at the start and end of the session; 1 when the ramp is off.
double GlobalRampEnvelope(double tSec, bool rampOn, double rampUpS, double rampDnS, double totalSecs);

// First-order command lag with the output tick as its time constant.
struct TCommandLagState {
    double FPrevIOut = 0;   // last lagged value, A
    double FPrevIOutT = 0;  // time of that value, s
    bool FPrevIOutInit = false;
    void Reset() { *this = TCommandLagState{}; }
};
// The lag's step once the tick is known to be on: coef(dt) is the filter coefficient for the
// time since the last value.
template <class Coef>
inline double CommandLagAdvance(TCommandLagState& s, double y, double tSec, Coef&& coef) {
    if (!s.FPrevIOutInit) {
        s.FPrevIOut = y;
        s.FPrevIOutT = tSec;
        s.FPrevIOutInit = true;
        return s.FPrevIOut;
    }
    const double a = coef(std::clamp(tSec - s.FPrevIOutT, 0.0, 1.0));
    s.FPrevIOut += a * (y - s.FPrevIOut);
    s.FPrevIOutT = tSec;
    return s.FPrevIOut;
}
// The coefficient: min(dt / tau, 1) with tau at least 1e-6 s.
inline double CommandLagCoef(double dt, double tau) { return std::min(dt / std::max(tau, 1e-6), 1.0); }

// Returns y lagged (and advances the state) when respMs > 0, else y unchanged.
inline double CommandLagStep(TCommandLagState& s, double y, double tSec, double respMs) {
    if (!(respMs > 0)) return y;
    const double tau = respMs / 1000;
    return CommandLagAdvance(s, y, tSec, [tau](double dt) { return CommandLagCoef(dt, tau); });
}

// Mean of a template table in four-decimal fixed point: each value rounded as it is added,
// the mean rounded again. Zero for an empty table.
Fixed4 LutMeanFixed4(std::span<const double> table);

// Mean per-source current of the raw waveform that the rescaling divides by, to 0.0001 A.
// With a valid template table of at least 2 values: lutLo + mean(table) * (lutHi - lutLo),
// lutHi limited to imaxLim when imaxLim > 1e-9; otherwise refAvgA when > 1e-9. The table sum,
// its mean and the result are each rounded half-even to four decimals. Zero means there is
// no mean (also for a result below 0.0001 A).
Fixed4 RescaleMeanA(bool chemValid, std::span<const double> table, double lutLo, double lutHi,
                    double imaxLim, double refAvgA);

// Everything the target stages need, parsed once by the window.
struct TTargetSettings {
    std::vector<TStepPt> Steps;  // ParseISteps of the I-step text; empty when it failed
    double StepTauUpS = 2;       // StepRampTauS(ramp up, default 60 s)
    double StepTauDnS = 2;       // StepRampTauS(ramp down, default 60 s)
    int ActiveSources = 4;       // checked enable boxes; 0 counts as 4
    bool RampOn = false;
    double RampUpS = 60, RampDnS = 60;
    double TotalSecs = 0;
    double RespMs = 0;  // output tick; no lag when not positive
    double MeanA = 0;   // RescaleMeanA as a double; no rescaling when not positive
    double IminLim = 0, ImaxLim = 0;
};

// Stages after the raw value, in order: per-source target from the schedule (ImaxLim without
// one), ramp envelope, command lag, 0 A when the target is not positive, rescaling of the mean
// to the target, then the clamps (lower first, so the upper wins when they cross).
double TargetFromRaw(double raw, double tSec, const TTargetSettings& s, TCommandLagState& lag);
// TargetFromRaw in two parts: the per-source target of the schedule (ImaxLim without one),
// which depends on the time alone, and the stages from the lag on, applied to the raw value
// already through the ramp envelope.
double ScheduledTargetA(double tSec, const TTargetSettings& s);
// The stages from the rescaling on, applied to the lagged value.
inline double TargetAfterLagged(double y, double tgt, const TTargetSettings& s) {
    if (!(tgt > 0)) return 0;
    if (s.MeanA > 0) y = y * tgt / s.MeanA;
    if (y < s.IminLim) y = s.IminLim;
    if (y > s.ImaxLim) y = s.ImaxLim;
    return y;
}
inline double TargetAfterLag(double y, double tSec, double tgt, const TTargetSettings& s, TCommandLagState& lag) {
    return TargetAfterLagged(CommandLagStep(lag, y, tSec, s.RespMs), tgt, s);
}
// Per-source share of a scheduled total: 0 when the total is not positive.
inline double PerSourceTargetA(double total, int activeSources) {
    return total > 0 ? total / (activeSources > 0 ? activeSources : 4) : 0.0;
}
