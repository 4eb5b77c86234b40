#pragma once
// Draws a chart model with QCustomPlot. One plotter owns the QCustomPlot items that mirror
// one chart model; Apply() brings styles, data and axis ranges up to date. The window's
// chart widgets and the off-screen picture renderer both use it, so a report picture shows
// what the window shows.
#include <vector>

#include <qcustomplot.h>

#include "ui/Chart.h"

class TModelTicker;

class TChartPlotter {
public:
    explicit TChartPlotter(QCustomPlot& plot);
    // Reads the model through const access only, so drawing never marks it dirty again.
    void Apply(const TChart& chart);

private:
    struct Slot {
        QCPAbstractPlottable* plottable = nullptr;
        bool curve = false;  // QCPCurve (insertion order) instead of QCPGraph (key order)
    };
    struct Extent {
        double lo = 0, hi = 0;
        bool any = false;
        void Add(double v);
    };
    void ApplyBackground(const TChart& chart);
    void ApplyTitle(const TChart& chart);
    void ApplySeries(const TChart& chart, Extent& keys, Extent& left, Extent& right);
    void ApplyAxis(const TChartAxis& model, QCPAxis* axis, TModelTicker& ticker, const Extent& data, bool shown);

    QCustomPlot& FPlot;
    QCPTextElement* FTitle = nullptr;
    std::vector<Slot> FSlots;
    QSharedPointer<TModelTicker> FTickers[3];
    bool FDark = false;
};
