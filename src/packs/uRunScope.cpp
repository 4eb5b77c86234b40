#include "packs/uRunScope.h"

#include <cmath>

#include "common/NumFormat.h"

namespace {
// Windows are typed in whole or tenth percent; anything closer is the same window.
bool SamePct(double a, double b) { return std::fabs(a - b) < 1e-6; }
}  // namespace

bool RunOfPack(const TRunScope& run, const TVehiclePack& pack) { return run.Recorded && run.Pack == pack; }

bool RunScores(const TRunScope& run, const TVehiclePack& pack, double initSOCPct, double targetSOCPct) {
    return RunOfPack(run, pack) && run.ReachedTarget && SamePct(run.InitSOCPct, initSOCPct) &&
           SamePct(run.TargetSOCPct, targetSOCPct);
}

std::string RunScopeReason(const TRunScope& run, const TVehiclePack& pack, double initSOCPct, double targetSOCPct,
                           double endSOCPct) {
    if (!run.Recorded || RunScores(run, pack, initSOCPct, targetSOCPct)) return "";
    if (!RunOfPack(run, pack)) return "ran with another pack";
    // Tenths, so a run that stopped just short of its target does not read as reaching it.
    const auto pct = [](double v) { return FormatFloat("0.#", v) + "%"; };
    if (!run.ReachedTarget) return "ended at " + pct(endSOCPct) + " SOC, short of " + pct(run.TargetSOCPct);
    return "ran " + pct(run.InitSOCPct) + " -> " + pct(run.TargetSOCPct) + " SOC, not this window";
}
