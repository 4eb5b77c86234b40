#pragma once
// Pure arithmetic of the live power-source charts: thinning, the total current's centred
// moving average and the live point on the OCV chart.
#include <span>
#include <string_view>
#include <vector>

constexpr double WINDOW_SEC = 30;     // seconds of history in the live charts
constexpr int MAX_CHART_PTS = 3000;   // above this many samples a live series is thinned
constexpr int TOTAL_AVG_HALF = 100;   // the total current is averaged over j-100 .. j+100

// Step between drawn samples of a source chart: n div MAX_CHART_PTS, at least 1.
int LiveThinStep(size_t n);
// Step of the total chart: n div MAX_CHART_PTS limited to 1..10.
int TotalThinStep(size_t n);

// For j = 0, step, 2*step, ... < y.size(): the mean of y over max(0, j - half) ..
// min(n - 1, j + half), appended to `out` (cleared first). A running sum keeps the cost at
// one add and one subtract per sample whatever the step.
void CentredMeansAtSteps(std::span<const double> y, int step, int half, std::vector<double>& out);

// Live pack voltage: OcvSlopeNormalized (sim/UChemModel.h) on the pack window; the hint is
// upper-cased, s limited to [0, 1] and Vn taken as 400 when not positive.
double LiveOcvVoltage(std::string_view chemHint, double soc, double nominalV);
