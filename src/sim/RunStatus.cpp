#include "sim/RunStatus.h"

#include <algorithm>
#include <cmath>

#include "common/NumFormat.h"

namespace {
// Whole amperes for currents that size a charger; small currents keep their decimals.
std::string Amps(double a) { return FormatFloat(std::fabs(a) >= 10 ? "0" : "0.##", a) + " A"; }

std::string PackTail(const TRunLimits& L) {
    if (!L.PackApplied) return "; no pack applied";
    if (L.PackPerSourceA > 0) return "; the pack allows " + Amps(L.PackPerSourceA);
    return "";
}
}  // namespace

std::string RunLimitText(const TRunLimits& L) {
    if (L.TightestSource >= 0)
        return Format("Limited by PS%d I max (clamp) ", L.TightestSource + 1) + Amps(L.TightestA) + PackTail(L);
    // The edit shows the pack's figure to a tenth of an ampere: that much below is no limit.
    const bool belowPack = L.PackApplied && L.PackPerSourceA > 0 && L.RunMaxA < L.PackPerSourceA - 0.05;
    if (belowPack || !L.PackApplied)
        return "Limited by I Limit Max (A) " + Amps(L.RunMaxA) + " per source" + PackTail(L);
    return "Up to " + Amps(L.RunMaxA) + " per source" + PackTail(L);
}

std::string CurveLimitText(double curveKW, double soc) {
    return Format("Limited by the vehicle's charge curve: %.0f kW at %.0f %% SOC", curveKW, soc * 100);
}

std::string CurveShareText(double share) {
    if (!(share > 0)) return "";
    // Any part at all reads as at least 1 %.
    return Format("; the vehicle's charge curve limited %.0f %% of it", std::max(share * 100, 1.0));
}

std::string RunEndText(TRunEnd how, bool socTracked, double soc, double targetSoc, double simSeconds) {
    switch (how) {
        case TRunEnd::Stopped: return "Stopped by the user";
        case TRunEnd::TargetSoc:
            return Format("Target SOC %.0f %% reached after %.1f min", targetSoc * 100, simSeconds / 60);
        case TRunEnd::SessionTime: break;
    }
    if (socTracked) return Format("Session time reached at SOC %.0f %% (target %.0f %%)", soc * 100, targetSoc * 100);
    return Format("Session time reached after %.1f min", simSeconds / 60);
}
