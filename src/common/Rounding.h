#pragma once
// Round to nearest with ties to even (the rounding of the program's integer conversions
// and of its fixed-point numbers).
#include <cmath>
#include <cstdint>

inline double RoundHalfEvenD(double x) { return std::nearbyint(x); }  // FE_TONEAREST is ties-to-even

// Clamped to the int64 range so that huge or non-finite inputs cannot trap.
inline int64_t RoundHalfEven(double x) {
    if (!(x == x)) return 0;
    if (x >= 9.2e18) return INT64_MAX;
    if (x <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyint(x));
}

// Rounds to a number of decimals, ties to even on the scaled value.
inline double RoundToDecimals(double x, int decimals) {
    double f = std::pow(10.0, decimals);
    return std::nearbyint(x * f) / f;
}
