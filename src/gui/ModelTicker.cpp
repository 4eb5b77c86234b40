#include "gui/ModelTicker.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <exception>

#include "common/Debug.h"
#include "common/NumFormat.h"
#include "gui/QtConvert.h"

namespace {
// Enough optional decimals to show any sensible step, few enough to hide binary noise.
constexpr const char* kAutoPicture = "0.######";
// Intervals an automatic axis aims for when it has room.
constexpr double kPreferredIntervals = 5;
// Labels are spaced this many label extents apart when there is room; closer (but never
// overlapping) only when that is what it takes to show two of them.
constexpr double kRoomySpacing = 1.6;

// The smallest of `mantissas` times a power of ten that is at least x (x > 0).
template <size_t N>
double RoundUp(double x, const double (&mantissas)[N]) {
    if (!(x > 0) || !std::isfinite(x)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : mantissas)
        if (m * p >= x * (1 - 1e-12)) return m * p;
    return 10 * p;
}
}  // namespace

double TModelTicker::NiceStep(double x) {
    static constexpr double kMantissas[] = {1, 2, 2.5, 5, 10};
    return RoundUp(x, kMantissas);
}

int TModelTicker::LabelCount(double lower, double upper, double step) {
    if (!(step > 0) || upper < lower) return 0;
    const double eps = step * 1e-9;
    return int(std::floor((upper + eps) / step) - std::ceil((lower - eps) / step)) + 1;
}

double TModelTicker::StepFor(double lower, double upper, double lengthPx, double labelPx, double increment) {
    const double size = upper - lower;
    if (!(size > 0) || !std::isfinite(size)) return increment > 0 ? increment : 1;
    auto choose = [&](double minStep) {
        if (increment > 0) {
            // Whole multiples that read well: 1, 2, 5, 10, 20 ... times the increment.
            static constexpr double kMultiples[] = {1, 2, 5, 10};
            return minStep > increment ? increment * RoundUp(minStep / increment, kMultiples) : increment;
        }
        return NiceStep(std::max(minStep, size / kPreferredIntervals));
    };
    const double tight = lengthPx > 0 ? size * labelPx / lengthPx : 0;
    const double step = choose(tight * kRoomySpacing);
    if (LabelCount(lower, upper, step) >= 2) return step;
    const double closer = choose(tight);
    return LabelCount(lower, upper, closer) >= 2 ? closer : step;
}

int TModelTicker::AxisLength() const {
    if (!Axis || !Axis->axisRect()) return 0;
    const QRect r = Axis->axisRect()->rect();
    return Axis->orientation() == Qt::Vertical ? r.height() : r.width();
}

double TModelTicker::LabelExtent(const QCPRange& range) const {
    if (!Axis) return 0;
    const QFontMetricsF fm(Axis->tickLabelFont());
    if (Axis->orientation() == Qt::Vertical) return fm.height();
    // Along a horizontal axis a label takes its width: the ends of the range are the widest
    // labels in practice (most digits, a sign). Two characters of room between labels.
    double w = 0;
    for (double v : {range.lower, range.upper, (range.lower + range.upper) / 2})
        w = std::max(w, fm.horizontalAdvance(QStr(LabelText(v))));
    return w + 2 * fm.averageCharWidth();
}

double TModelTicker::getTickStep(const QCPRange& range) {
    FUsedLength = AxisLength();
    const double step = StepFor(range.lower, range.upper, FUsedLength, LabelExtent(range), Increment);
    // Beyond a few hundred labels the axis would stall the window; let the default decide.
    FStep = range.size() / step <= 500 ? step : QCPAxisTicker::getTickStep(range);
    return FStep;
}

std::string TModelTicker::LabelText(double value) const {
    // Ticks are origin + i * step; a zero tick may come out as 1e-17.
    if (FStep > 0 && std::fabs(value) < FStep * 1e-9) value = 0;
    const std::string picture = LabelsFormat.empty() ? kAutoPicture : LabelsFormat;
    if (!OnGetLabel) return FormatFloat(picture, value);
    // The callback reads the default text with a decimal point, as the handlers expect.
    std::string text = FormatFloatInv(picture, value);
    try {
        OnGetLabel(value, text);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Axis label handler failed: ") + e.what());
        text = FormatFloat(picture, value);
    } catch (...) {
        text = FormatFloat(picture, value);
    }
    return text;
}

QString TModelTicker::getTickLabel(double tick, const QLocale&, QChar, int) { return QStr(LabelText(tick)); }
