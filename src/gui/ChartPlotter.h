#pragma once
// Draws a chart model with QCustomPlot. One plotter owns the QCustomPlot items that mirror
// one chart model; Apply() brings styles, data and axis ranges up to date. The window's
// chart widgets and the off-screen picture renderer both use it, so a report picture shows
// what the window shows.
#include <vector>

#include <qcustomplot.h>

#include "gui/ModelTicker.h"
#include "ui/Chart.h"

class TChartPlotter {
public:
    explicit TChartPlotter(QCustomPlot& plot);
    // Reads the model through const access only, so drawing never marks it dirty again.
    // keepTimeRange leaves the bottom axis where the user has zoomed or panned it.
    void Apply(const TChart& chart, bool keepTimeRange = false);
    // The tickers of the left, right and bottom axis.
    TModelTicker& Ticker(TAxisKind k) const { return *FTickers[int(k)]; }
    // Fits the title to the plot's width: a slightly smaller font first, then each line cut
    // short with an ellipsis; the whole title is then the plot's tool tip. Apply does this;
    // call it again when the plot's width changes.
    void FitTitle();
    // The title as drawn, and its font.
    QString ShownTitle() const;
    QFont ShownTitleFont() const;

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
    void ApplyBands(const TChart& chart);
    void ApplyAxis(const TChartAxis& model, QCPAxis* axis, TModelTicker& ticker, const Extent& data, bool shown,
                   bool keepRange = false);

    QCustomPlot& FPlot;
    QCPTextElement* FTitle = nullptr;
    QString FTitleText;  // the model's title, before fitting
    std::vector<Slot> FSlots;
    QSharedPointer<TModelTicker> FTickers[3];
    bool FDark = false;
};
