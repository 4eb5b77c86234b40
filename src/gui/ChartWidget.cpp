#include "gui/ChartWidget.h"

#include <QMetaObject>
#include <QResizeEvent>

TChartWidget::TChartWidget(TChart& model, QWidget* parent) : QCustomPlot(parent), FModel(model), FPlotter(*this) {
    // Charts only display; wheel events scroll the chart stack instead of zooming.
    setInteractions(QCP::Interactions());
    setNoAntialiasingOnDrag(true);
    FPlotter.Apply(FModel);
    FModel.ClearDirty();
}

void TChartWidget::ScheduleRedraw() {
    if (FPending) return;
    FPending = true;
    QMetaObject::invokeMethod(this, [this] { RedrawNow(); }, Qt::QueuedConnection);
}

void TChartWidget::RedrawNow() {
    FPending = false;
    FPlotter.Apply(FModel);
    if (isVisible()) replot(rpQueuedRefresh);
    else FReplotOnShow = true;
    FModel.ClearDirty();
}

void TChartWidget::showEvent(QShowEvent* e) {
    QCustomPlot::showEvent(e);
    if (FReplotOnShow) {
        FReplotOnShow = false;
        replot(rpQueuedRefresh);
    }
}

void TChartWidget::resizeEvent(QResizeEvent* e) {
    QCustomPlot::resizeEvent(e);
    FModel.ScreenWidth = e->size().width();
    FModel.ScreenHeight = e->size().height();
}
