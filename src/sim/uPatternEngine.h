#pragma once
// Reference-wave synthesis: a pattern document and a session document become the
// sampled target current (A per sample at the session's fs over its duration).
// Free functions without state; the result belongs to the caller.
#include <cstdint>
#include <string_view>
#include <vector>

class TPatternRoot;
class TSimRoot;
class TWqFacade;

// fs is at least this (Hz); the generators use at least kMinWaveDurationS seconds.
inline constexpr double kMinWaveSampleRateHz = 1e-6;
inline constexpr double kMinWaveDurationS = 0.1;
// A wave longer than this is refused with an error rather than exhausting memory
// (one hour at 1 kHz is 3.6 million samples).
inline constexpr int64_t kMaxReferenceSamples = 100'000'000;

// Empty when the pattern, its body, the session or its time base is missing.
std::vector<double> BuildReferenceWave(const TPatternRoot* Pattern, const TSimRoot* Sim);
// The session normalised in place, then the wave of the pattern document it names, loaded
// through Docs with its calibration document (whose errors propagate); empty for a null
// session.
std::vector<double> BuildRefWaveFromFiles(const TWqFacade& Docs, TSimRoot* Sim);

std::vector<double> SynthesizeSinusoidal(const TPatternRoot& Pattern, const TSimRoot& Sim);
std::vector<double> SynthesizeRampedSquare(const TPatternRoot& Pattern, const TSimRoot& Sim);
std::vector<double> SynthesizeShapePattern(const TPatternRoot& Pattern, const TSimRoot& Sim, std::string_view Shape);

// Global fade-in and fade-out of the time base, in place.
void ApplySimGlobalRamp(std::vector<double>& A, const TSimRoot& Sim);

double ShapeValue(std::string_view Shape, double Phase);  // 0..1 over one period
double Easing(std::string_view Shape, double X);          // 0..1 for X in 0..1
double TanhApprox(double X);                              // (e^2x - 1) / (e^2x + 1)
