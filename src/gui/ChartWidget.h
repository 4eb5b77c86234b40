#pragma once
// On-screen chart: a QCustomPlot that mirrors one chart model. A model change schedules one
// queued redraw however many changes arrive before the event loop runs; the redraw reads
// the model, replots and clears the model's dirty flag so the next change notifies again.
//
// The user may look closer at the time axis: with the chart clicked (it then has the focus)
// or with Ctrl held, the wheel zooms the time axis; a drag pans it; a double-click gives
// the axes back to the model. Until then live refreshes leave the user's time range alone.
// Without focus or Ctrl the wheel goes to the scrolling area around the chart.
#include <qcustomplot.h>

#include "gui/ChartPlotter.h"

class TChartWidget : public QCustomPlot {
public:
    TChartWidget(TChart& model, QWidget* parent);
    TChart& Model() const { return FModel; }
    const TChartPlotter& Plotter() const { return FPlotter; }
    // Coalesced: several calls before the event loop runs give one redraw.
    void ScheduleRedraw();
    // Reads the model now; replots when visible, else on the next show.
    void RedrawNow();
    bool RedrawPending() const { return FPending; }
    // True while the user's zoom or pan holds the time axis.
    bool UserTimeRange() const { return FUserRange; }
    // Back to the model's axes (what a double-click does).
    void ResetUserRange();

protected:
    void showEvent(QShowEvent* e) override;
    // Keeps the model's on-screen size current (pictures "at the on-screen size").
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Replots; again when the label step was worked out for an axis length the layout has
    // since changed (the plot sizes its axes after it has chosen their ticks).
    void Replot();
    bool TicksStale() const;

    TChart& FModel;
    TChartPlotter FPlotter;
    bool FPending = false;
    bool FReplotOnShow = false;
    bool FApplying = false;
    bool FUserRange = false;
};
