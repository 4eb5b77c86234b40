#include "gui/ChartWidget.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

TChartWidget::TChartWidget(TChart& model, QWidget* parent) : QCustomPlot(parent), FModel(model), FPlotter(*this) {
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
    setNoAntialiasingOnDrag(true);
    setFocusPolicy(Qt::ClickFocus);
    setStatusTip(QStringLiteral(
        "Chart: click it (or hold Ctrl) and turn the wheel to zoom the time axis, drag to pan, "
        "double-click for the automatic axes"));
    // Any change of the time range that does not come from the model is the user's.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        if (!FApplying) FUserRange = true;
    });
    FApplying = true;
    FPlotter.Apply(FModel);
    FApplying = false;
    FModel.ClearDirty();
}

void TChartWidget::ScheduleRedraw() {
    if (FPending) return;
    FPending = true;
    QMetaObject::invokeMethod(this, [this] { RedrawNow(); }, Qt::QueuedConnection);
}

void TChartWidget::RedrawNow() {
    FPending = false;
    FApplying = true;
    FPlotter.Apply(FModel, FUserRange);
    FApplying = false;
    if (isVisible()) Replot();
    else FReplotOnShow = true;
    FModel.ClearDirty();
}

void TChartWidget::ResetUserRange() {
    FUserRange = false;
    RedrawNow();
}

bool TChartWidget::TicksStale() const {
    for (TAxisKind k : {TAxisKind::Left, TAxisKind::Right, TAxisKind::Bottom}) {
        const TModelTicker& t = FPlotter.Ticker(k);
        if (t.Axis && t.Axis->visible() && t.UsedLength() != t.AxisLength()) return true;
    }
    return false;
}

void TChartWidget::Replot() {
    replot(rpQueuedRefresh);
    if (TicksStale()) replot(rpQueuedRefresh);
}

void TChartWidget::showEvent(QShowEvent* e) {
    QCustomPlot::showEvent(e);
    if (FReplotOnShow) {
        FReplotOnShow = false;
        Replot();
    }
}

void TChartWidget::resizeEvent(QResizeEvent* e) {
    FPlotter.FitTitle();
    QCustomPlot::resizeEvent(e);  // replots
    FModel.ScreenWidth = e->size().width();
    FModel.ScreenHeight = e->size().height();
    if (TicksStale()) replot(rpQueuedRefresh);
}

void TChartWidget::wheelEvent(QWheelEvent* e) {
    const bool zoom = hasFocus() || (e->modifiers() & Qt::ControlModifier);
    if (zoom && axisRect()->rect().contains(e->position().toPoint())) {
        QCustomPlot::wheelEvent(e);
        return;
    }
    // The scrolling area around the chart takes the turn (the plot does not pass mouse
    // events on to its parents by itself).
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), e);
            return;
        }
    }
    e->ignore();
}

void TChartWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    QCustomPlot::mouseDoubleClickEvent(e);
    ResetUserRange();
}

void TChartWidget::paintEvent(QPaintEvent* e) {
    QCustomPlot::paintEvent(e);
    if (!hasFocus()) return;
    // The chart the wheel zooms wears a thin frame.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TChartWidget::focusInEvent(QFocusEvent* e) {
    QCustomPlot::focusInEvent(e);
    update();
}

void TChartWidget::focusOutEvent(QFocusEvent* e) {
    QCustomPlot::focusOutEvent(e);
    update();
}
