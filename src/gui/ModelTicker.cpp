#include "gui/ModelTicker.h"

#include <cmath>
#include <exception>

#include "common/Debug.h"
#include "common/NumFormat.h"
#include "gui/QtConvert.h"

namespace {
// Enough optional decimals to show any sensible step, few enough to hide binary noise.
constexpr const char* kAutoPicture = "0.######";
// A fixed increment is honoured up to this many labels; beyond it the ticker picks a
// readable multiple rather than painting a solid block of text.
constexpr double kMaxFixedTicks = 200;
}  // namespace

double TModelTicker::getTickStep(const QCPRange& range) {
    if (Increment > 0 && range.size() / Increment <= kMaxFixedTicks) FStep = Increment;
    else FStep = QCPAxisTicker::getTickStep(range);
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
