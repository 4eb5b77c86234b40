#pragma once
// The status-line texts of a run: at Start, what bounds the current each source may
// deliver; at the end, why the run ended. Pure: the window gathers the numbers.
#include <string>

struct TRunLimits {
    double RunMaxA = 0;         // the run's per-source limit (ImaxLim)
    bool PackApplied = false;
    double PackPerSourceA = 0;  // what the applied pack allows per source; 0 = not known
    int TightestSource = -1;    // an active source whose own "I max (clamp)" is below RunMaxA
    double TightestA = 0;       // that source's limit
};

// "Limited by I Limit Max (A) 10 A per source; the pack allows 156 A" and its variants.
std::string RunLimitText(const TRunLimits& L);

// While the vehicle's charge curve holds the run below what the sources would deliver:
// "Limited by the vehicle's charge curve: 152 kW at 58 % SOC" (SOC as a fraction).
std::string CurveLimitText(double curveKW, double soc);
// Added to the end of a run the curve held back for a share (0..1] of its steps:
// "; the vehicle's charge curve limited 85 % of it". Empty for a share of 0.
std::string CurveShareText(double share);

enum class TRunEnd { SessionTime, TargetSoc, Stopped };

// "Session time reached at SOC 26 % (target 80 %)", "Target SOC 80 % reached after 18.4 min",
// "Stopped by the user". SOC values are fractions (0..1); socTracked is false without a pack,
// when the run has no state of charge to speak of.
std::string RunEndText(TRunEnd how, bool socTracked, double soc, double targetSoc, double simSeconds);
