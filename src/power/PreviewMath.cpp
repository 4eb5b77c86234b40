#include "power/PreviewMath.h"

#include <cmath>
#include <string>

#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "sim/PatternShapes.h"

double PreviewTotalSecFromPeriod(double periodSec) {
    const double p = periodSec > 0 ? periodSec : 0.001;
    if (p < 1) return 1;
    if (p < 10) return 10;
    if (p < 100) return 100;
    return 199;
}

int PreviewSampleCount(double windowSec) {
    const double n = std::round(windowSec * FS_REF);
    return n > 2 ? int(n) : 2;
}

namespace {
// Splits at any of `seps`, skipping empty pieces.
template <class F>
void ForEachPiece(std::string_view text, std::string_view seps, F&& f) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(seps, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) f(text.substr(start, end - start));
        start = end + 1;
    }
}
}  // namespace

std::vector<double> ParseLutPoints(std::string_view text) {
    std::vector<double> out;
    ForEachPiece(text, ",;", [&out](std::string_view piece) {
        double v;
        if (TryStrToFloat(Trim(piece), v, '.')) out.push_back(Clamp01(v));
    });
    return out;
}

double LutPreviewAt(std::span<const double> points, double periodSec, bool linear, double lo, double hi,
                    double tSec) {
    const size_t n = points.size();
    const double ph = Frac(tSec / periodSec);
    const double x = double(n - 1) * ph;
    double fl = std::floor(x);
    if (!(fl > 0)) fl = 0;
    size_t i0 = size_t(fl);
    if (i0 > n - 1) i0 = n - 1;
    const size_t i1 = i0 + 1 < n ? i0 + 1 : n - 1;
    double v = points[i0];
    if (i0 != i1 && linear) {
        const double w = x - double(i0);
        v = (1 - w) * points[i0] + w * points[i1];
    }
    return lo + Clamp01(v) * (hi - lo);
}

std::vector<double> ParsePreviewBezierNumbers(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char ch : text)
        if (ch != '[' && ch != ']') s.push_back(ch);
    std::vector<double> out;
    ForEachPiece(s, ", \t", [&out](std::string_view piece) {
        const std::string item = Trim(piece);
        if (!item.empty()) out.push_back(ReadFloatLocale(item, 0));
    });
    return out;
}
