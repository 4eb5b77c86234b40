#include "power/LiveChartMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/StrUtil.h"

int LiveThinStep(size_t n) { return std::max(1, int(n / MAX_CHART_PTS)); }

int TotalThinStep(size_t n) { return int(std::clamp<size_t>(n / MAX_CHART_PTS, 1, 10)); }

void CentredMeansAtSteps(std::span<const double> y, int step, int half, std::vector<double>& out) {
    out.clear();
    const long n = long(y.size());
    if (n == 0) return;
    if (step < 1) step = 1;
    out.reserve(size_t((n + step - 1) / step));
    // Window [lo, hi] of the previous point and the sum over it.
    long lo = 0, hi = -1;
    double sum = 0;
    for (long j = 0; j < n; j += step) {
        const long newLo = std::max(0L, j - half), newHi = std::min(n - 1, j + half);
        if (newLo > hi) {
            // Steps wider than the window: nothing to carry over.
            sum = 0;
            for (long k = newLo; k <= newHi; ++k) sum += y[size_t(k)];
        } else {
            for (long k = hi + 1; k <= newHi; ++k) sum += y[size_t(k)];
            for (long k = lo; k < newLo; ++k) sum -= y[size_t(k)];
        }
        lo = newLo;
        hi = newHi;
        out.push_back(sum / double(hi - lo + 1));
    }
}

double LiveOcvNormalised(std::string_view chemUpper, double s) {
    if (chemUpper == "LFP" || chemUpper == "LFP-BL") {
        if (s < 0.05) return 0.82 + 2 * s;
        if (s < 0.9) return 0.92 + 0.06 * s;
        return 0.976 + 0.24 * (s - 0.9);
    }
    if (chemUpper == "NCA" || chemUpper == "NCMA") return 0.75 + 0.25 * s + 0.02 * std::sin(std::numbers::pi * s);
    if (chemUpper == "LTO") return 0.87 + 0.02 * s;
    return 0.78 + 0.22 * s + 0.03 * std::sin(std::numbers::pi * s);
}

double LiveOcvVoltage(std::string_view chemHint, double soc, double nominalV) {
    const double s = std::clamp(soc, 0.0, 1.0);
    const double vn = nominalV > 0 ? nominalV : 400;
    const double o = LiveOcvNormalised(UpperCase(chemHint), s);
    return 0.8 * vn + o * (1.02 * vn - 0.8 * vn);
}
