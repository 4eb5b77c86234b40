#pragma once
// Input limits of the two calculators. What they read may be typed by the user or come
// from a catalogue or template; values no pack or pattern could mean are brought back
// into a range where no figure overflows or divides by (almost) zero, so a memo never
// shows "NAN" or "INF".
#include <cmath>
#include <optional>

// Amperes, volts, kilowatts, kilowatt-hours, milliseconds, seconds and C-rates above this
// are taken as this.
inline constexpr double kCalcInputLimit = 1e9;

// Not a number: 0. Below the program's four-decimal resolution: 0. Beyond the limit: the limit.
inline double LimitInput(double x) {
    if (!std::isfinite(x)) return 0;
    const double a = std::fabs(x);
    if (a < 1e-4) return 0;
    if (a > kCalcInputLimit) return std::copysign(kCalcInputLimit, x);
    return x;
}

// The same without the resolution floor, for values only ever compared with small thresholds.
inline double LimitMagnitude(double x) {
    if (!std::isfinite(x)) return 0;
    return std::fabs(x) > kCalcInputLimit ? std::copysign(kCalcInputLimit, x) : x;
}

// An edit value, or the default when its text is not a number.
inline double EditOr(const std::optional<double>& v, double def) { return LimitInput(v ? *v : def); }
