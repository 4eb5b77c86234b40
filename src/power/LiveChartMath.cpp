#include "power/LiveChartMath.h"

#include <algorithm>
#include <cmath>

#include "common/StrUtil.h"
#include "sim/UChemModel.h"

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

double LiveOcvVoltage(std::string_view chemHint, double soc, double nominalV) {
    const double s = std::clamp(soc, 0.0, 1.0);
    const double vn = nominalV > 0 ? nominalV : 400;
    return OcvOnPackWindow(OcvSlopeNormalized(UpperCase(chemHint), s), vn);
}
