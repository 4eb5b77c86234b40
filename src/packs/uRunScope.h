#pragma once
// What a finished run may claim against the conventional CC/CV baseline. A run's charge
// time, speed, time saved and ageing (SEI growth, cycle life) are set against the baseline of
// a SOC window only when the run reached its own target over that same window with the same
// pack; otherwise the comparison stays an estimate, and the run's measured figures (currents,
// energy, time) are shown as what they are. The charge-time memos, the report and the
// post-run analysis all ask here, so they say the same.
#include <string>

#include "packs/uVehiclePackJson.h"

struct TRunScope {
    bool Recorded = false;       // a run has started since the window opened or was reset
    TVehiclePack Pack;           // the pack it ran with
    double InitSOCPct = 0;       // where it started, %
    double TargetSOCPct = 0;     // the target in force when it ended (or now, while it runs), %
    bool ReachedTarget = false;  // it ended at that target, not on session time or Stop
};

// The run was made with this pack.
bool RunOfPack(const TRunScope& run, const TVehiclePack& pack);

// The run's time and ageing may be set against the CC/CV baseline of this pack and window
// (init and target in %, as the calculator holds them).
bool RunScores(const TRunScope& run, const TVehiclePack& pack, double initSOCPct, double targetSOCPct);

// Why a recorded run does not score against the window: "ended at 26% SOC, short of 80%",
// "ran 20% -> 90% SOC, not this window" or "ran with another pack"; empty when it scores.
// endSOCPct: where the run stood at its end.
std::string RunScopeReason(const TRunScope& run, const TVehiclePack& pack, double initSOCPct, double targetSOCPct,
                           double endSOCPct);
