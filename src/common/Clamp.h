#pragma once
// x limited to [0, 1]; NaN gives 0, so a broken input never leaks into a level or a table.
inline double Clamp01(double x) { return x > 0 ? (x < 1 ? x : 1.0) : 0.0; }
// x when positive, else 0 (NaN too): a length or a time that cannot be negative.
inline double NonNeg(double x) { return x > 0 ? x : 0.0; }
