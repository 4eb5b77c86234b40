#include "packs/uChargeCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/NumFormat.h"

namespace {

std::string Num(double v) { return FormatInv("%g", v); }

// Integral of ds / P(s) over a piece where P runs linearly from p0 to p1 across ds.
double PieceIntegral(double ds, double p0, double p1) {
    if (!(p0 > 0) || !(p1 > 0)) return std::numeric_limits<double>::infinity();
    if (p0 == p1) return ds / p0;
    const double x = (p1 - p0) / p0;
    // ln(1 + x) / x loses its digits as x nears 0; the series is exact to double there.
    const double lnOverX = std::fabs(x) < 1e-6 ? 1 - x / 2 + x * x / 3 : std::log1p(x) / x;
    return ds * lnOverX / p0;
}

}  // namespace

std::string ChargeCurveProblem(const TChargeCurvePoints& APoints) {
    if (APoints.size() < 2) return "a curve needs at least 2 points, found " + std::to_string(APoints.size());
    for (size_t i = 0; i < APoints.size(); ++i) {
        const TCurvePoint& p = APoints[i];
        const std::string at = "point " + std::to_string(i + 1);
        if (!std::isfinite(p.SocPct) || p.SocPct < 0 || p.SocPct > 100)
            return at + ": state of charge " + Num(p.SocPct) + " is outside 0..100";
        if (!std::isfinite(p.KW) || p.KW < 0) return at + ": power " + Num(p.KW) + " kW is not a power >= 0";
        if (i > 0 && !(p.SocPct > APoints[i - 1].SocPct))
            return at + ": state of charge " + Num(p.SocPct) + " does not increase";
    }
    return "";
}

double CurveKWAt(const TChargeCurvePoints& APoints, double ASocPct) {
    if (APoints.empty()) return 0;
    if (ASocPct <= APoints.front().SocPct) return APoints.front().KW;
    if (ASocPct >= APoints.back().SocPct) return APoints.back().KW;
    const auto hi = std::upper_bound(APoints.begin(), APoints.end(), ASocPct,
                                     [](double s, const TCurvePoint& p) { return s < p.SocPct; });
    const TCurvePoint& b = *hi;
    const TCurvePoint& a = *(hi - 1);
    return a.KW + (b.KW - a.KW) * (ASocPct - a.SocPct) / (b.SocPct - a.SocPct);
}

bool TCurveTime::Finite() const { return std::isfinite(Minutes); }

TCurveTime CurveTime(const TChargeCurvePoints& APoints, double AUsableKWh, double AFromPct, double AToPct) {
    const double from = std::clamp(AFromPct, 0.0, 100.0);
    const double to = std::clamp(AToPct, 0.0, 100.0);
    TCurveTime t;
    if (!(to > from) || !(AUsableKWh > 0)) return t;

    // Pieces between the window's ends and every point inside it: P is linear on each.
    double integral = 0;  // of d(SOC %) / kW
    double s0 = from;
    double p0 = CurveKWAt(APoints, s0);
    for (const TCurvePoint& pt : APoints) {
        if (pt.SocPct <= from) continue;
        if (pt.SocPct >= to) break;
        integral += PieceIntegral(pt.SocPct - s0, p0, pt.KW);
        s0 = pt.SocPct;
        p0 = pt.KW;
    }
    integral += PieceIntegral(to - s0, p0, CurveKWAt(APoints, to));

    const double kWhPerPct = AUsableKWh / 100;
    const double hours = kWhPerPct * integral;
    t.Minutes = hours * 60;
    t.AvgKW = std::isfinite(hours) && hours > 0 ? kWhPerPct * (to - from) / hours : 0;
    return t;
}
