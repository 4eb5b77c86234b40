#pragma once
// Axis ticker driven by a chart axis model: a fixed label step when the model sets an
// increment, labels formatted with the model's picture, and the model's label callback.
// The step also adapts to the axis' length in pixels, so labels never run into each other
// on a short axis (a fixed increment is then shown at a multiple of itself).
#include <functional>
#include <string>

#include <qcustomplot.h>

class TModelTicker : public QCPAxisTicker {
public:
    double Increment = 0;     // 0 = automatic step
    std::string LabelsFormat; // FormatFloat picture; empty = automatic
    std::function<void(double value, std::string& text)> OnGetLabel;
    // The axis this ticker serves; its length and label font size the step.
    QCPAxis* Axis = nullptr;

    // The text of one label as the axis shows it.
    std::string LabelText(double value) const;
    // Axis length in pixels the last step was computed for (0 before the first).
    int UsedLength() const { return FUsedLength; }
    // Current length of the axis in pixels (0 when unknown).
    int AxisLength() const;

    // The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least x (x > 0).
    static double NiceStep(double x);
    // Label step for a range drawn over `lengthPx` pixels with labels `labelPx` pixels long
    // along the axis (gap included): `increment`, or 2, 5, 10 ... times it, when one is set,
    // else a nice step giving about five intervals. Labels keep 1.6 label lengths apart, or
    // just one where that is what it takes to show two labels; they never overlap.
    static double StepFor(double lower, double upper, double lengthPx, double labelPx, double increment);
    // How many multiples of step lie in [lower, upper].
    static int LabelCount(double lower, double upper, double step);

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    double LabelExtent(const QCPRange& range) const;
    double FStep = 0;
    int FUsedLength = 0;
};
