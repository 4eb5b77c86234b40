#pragma once
// Axis ticker driven by a chart axis model: a fixed label step when the model sets an
// increment, labels formatted with the model's picture, and the model's label callback.
#include <functional>
#include <string>

#include <qcustomplot.h>

class TModelTicker : public QCPAxisTicker {
public:
    double Increment = 0;     // 0 = automatic step
    std::string LabelsFormat; // FormatFloat picture; empty = automatic
    std::function<void(double value, std::string& text)> OnGetLabel;

    // The text of one label as the axis shows it.
    std::string LabelText(double value) const;

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    double FStep = 0;
};
