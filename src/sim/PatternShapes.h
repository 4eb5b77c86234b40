#pragma once
// Target-current pattern shapes and the stages that turn a raw shape value into the
// per-source target current (I-step schedule, global ramp, command lag, rescaling, clamps).
//
// Everything here is pure: settings arrive as already-parsed structs, so the window reads its
// controls once, caches these structs, re-reads them when a setting is edited and calls the
// functions below per simulation step. No evaluation allocates.
//
// Each parameter struct's member defaults are the values the window uses when a control's
// text is not a number; they come from the pattern registry. Guards against non-positive durations, periods and frequencies are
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
#include "patterns/PatternRegistry.h"

// ---------------------------------------------------------------------------------------------
// Small helpers

double EaseCos01(double s);  // 0.5 - 0.5 cos(pi * Clamp01(s))
double Frac(double x);       // x minus its integer part (same sign as x)

// ---------------------------------------------------------------------------------------------
// Shapes

// Sinusoidal tab (also the shape of every tab without one of its own).
struct TSineParams {
    double Min = PatternFallback("EdSineMin");
    double Max = PatternFallback("EdSineMax");
    double FreqHz = PatternFallback("EdSineF");
};
double SineAt(const TSineParams& p, double tSec);

// Superpulse: base, rise, top (with a super-top window), fall, gap. Negative times count as 0.
struct TSuperpulseParams {
    double BaseA = PatternFallback("EdBaseA"), TopA = PatternFallback("EdTopA"), SuperA = PatternFallback("edSprTopA");
    double BaseMs = PatternFallback("EdBase"), RiseMs = PatternFallback("EdRise"), TopMs = PatternFallback("EdTop");
    double FallMs = PatternFallback("EdFall"), GapMs = PatternFallback("EdGap"), SuperMs = PatternFallback("edSprTop");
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
    double BaseA = PatternFallback("EdTanBase"), PeakA = PatternFallback("EdTanPeak");
    // Negative times count as 0.
    double RiseMs = PatternFallback("EdTanRise"), HoldMs = PatternFallback("EdTanHold");
    double FallMs = PatternFallback("EdTanFall");
    double K = PatternFallback("CbTanK");  // 1 when not positive
    TTanProfile Profile = TTanProfile::Power;
};
double TangentialAt(const TTangentialParams& p, double tSec);
double TangentialPeriodSec(const TTangentialParams& p);

// Parabola: (2ph)^Curv up to mid-period, mirrored down.
struct TParabolaParams {
    double I0 = PatternFallback("EdParaI0"), I1 = PatternFallback("EdParaI1");
    double DurMs = PatternFallback("EdParaDur");  // 200 when not positive
    double Curv = PatternFallback("EdParaCurv");  // 1 when not positive
};
double ParabolaAt(const TParabolaParams& p, double tSec);
double ParabolaPeriodSec(const TParabolaParams& p);

// Trapezoid: rise, top, fall, bottom; each time not positive becomes 1 ms.
struct TTrapezoidParams {
    double BaseA = PatternFallback("EdTrapBaseA"), TopA = PatternFallback("EdTrapTopA");
    double RiseMs = PatternFallback("EdTrapRise"), TopMs = PatternFallback("EdTrapTopMs");
    double FallMs = PatternFallback("EdTrapFall"), BottomMs = PatternFallback("EdTrapBottomMs");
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
    double DurMs = PatternFallback("EdBezDur");
    double ScaleMin = PatternFallback("EdBezScaleMin"), ScaleMax = PatternFallback("EdBezScaleMax");
    double DurFallbackMs = PatternFallback("EdBezDur");  // used when DurMs is not positive
    std::vector<double> Y;  // control values; fewer than 2 gives ScaleMin
    // The preview's values for unreadable edits (a shorter cycle, a wider scale).
    static TBezierParams PreviewDefaults() {
        TBezierParams p;
        p.DurMs = p.DurFallbackMs = PatternPreviewFallback("EdBezDur");
        p.ScaleMin = PatternPreviewFallback("EdBezScaleMin");
        p.ScaleMax = PatternPreviewFallback("EdBezScaleMax");
        return p;
    }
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
    double Min = PatternFallback("EdDampMin"), Max = PatternFallback("EdDampMax");
    double FreqHz = PatternFallback("EdDampF");  // 1 when not positive
    double PhaseDeg = PatternFallback("EdDampPhase");
    // The run passes the tab's milliseconds / 1000; 0.001 when <= 1e-6.
    double TauSec = PatternFallback("EdDampTau") / 1000;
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
    double Min = PatternFallback("EdTriMin"), Max = PatternFallback("EdTriMax");
    // 1 when not positive.
    double RiseMs = PatternFallback("EdTriRiseMs"), FallMs = PatternFallback("EdTriFallMs");
    int Mode = 0;
};
double TriangleAt(const TTriangleParams& p, double tSec);
double TrianglePeriodSec(const TTriangleParams& p);

struct TSigmoidParams {
    double DurMs = PatternFallback("EdSigDur");  // 200 when not positive
    double I0 = PatternFallback("EdSigI0"), I1 = PatternFallback("EdSigI1");
    double K = PatternFallback("EdSigK");  // 1 when not positive
};
double SigmoidAt(const TSigmoidParams& p, double tSec);
double SigmoidPeriodSec(const TSigmoidParams& p);

struct TGaussianParams {
    double DurMs = PatternFallback("EdGauDur");  // 200 when not positive
    double Min = PatternFallback("EdGauMin"), Max = PatternFallback("EdGauMax");
    double Mu = PatternFallback("EdGauMu");
    double Sigma = PatternFallback("EdGauSigma");  // 0.001 when <= 1e-6
};
double GaussianAt(const TGaussianParams& p, double tSec);
double GaussianPeriodSec(const TGaussianParams& p);

struct TExponentialParams {
    double DurMs = PatternFallback("EdExpDur");  // 200 when not positive
    double I0 = PatternFallback("EdExpI0"), I1 = PatternFallback("EdExpI1");
    double K = PatternFallback("EdExpK");  // exactly 0 becomes 1; negative K is allowed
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
// edit read leniently.
struct TCcCvParams {
    double CcA = PatternFallback("edtCC_A");
};
double CalcCC_CV_Current(const TCcCvParams& p, double tSec);

// One cached pattern: the kind chosen by the active tab and every shape's parameters.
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
