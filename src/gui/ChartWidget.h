#pragma once
// On-screen chart: a QCustomPlot that mirrors one chart model. A model change schedules one
// queued redraw however many changes arrive before the event loop runs; the redraw reads
// the model, replots and clears the model's dirty flag so the next change notifies again.
#include <qcustomplot.h>

#include "gui/ChartPlotter.h"

class TChartWidget : public QCustomPlot {
public:
    TChartWidget(TChart& model, QWidget* parent);
    TChart& Model() const { return FModel; }
    // Coalesced: several calls before the event loop runs give one redraw.
    void ScheduleRedraw();
    // Reads the model now; replots when visible, else on the next show.
    void RedrawNow();
    bool RedrawPending() const { return FPending; }

protected:
    void showEvent(QShowEvent* e) override;
    // Keeps the model's on-screen size current (pictures "at the on-screen size").
    void resizeEvent(QResizeEvent* e) override;

private:
    TChart& FModel;
    TChartPlotter FPlotter;
    bool FPending = false;
    bool FReplotOnShow = false;
};
