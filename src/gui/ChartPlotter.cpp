#include "gui/ChartPlotter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "gui/ModelTicker.h"
#include "gui/QtConvert.h"

namespace {
// Series with more points than this are drawn the fast way (no antialiasing, thin pen).
constexpr size_t kDensePoints = 400;

QCPScatterStyle::ScatterShape Shape(TPointerStyle s) {
    switch (s) {
        case TPointerStyle::Circle: return QCPScatterStyle::ssCircle;
        case TPointerStyle::Diamond: return QCPScatterStyle::ssDiamond;
        case TPointerStyle::SmallDot: return QCPScatterStyle::ssDisc;
        case TPointerStyle::Triangle: return QCPScatterStyle::ssTriangle;
        case TPointerStyle::Rectangle: break;
    }
    return QCPScatterStyle::ssSquare;
}

bool KeysAscending(const std::vector<double>& x) {
    // NaN keys compare false both ways and do not break the order test.
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] < x[i - 1]) return false;
    return true;
}

// Spans narrower than this share of the values' size are drawn as flat: the labels
// (six decimals at most) could not tell their ticks apart, and a ripple of rounding noise
// on a steady current would fill the chart.
constexpr double kFlatSpan = 1e-5;

QCPRange RangeOf(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return QCPRange(0, 1);
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo <= kFlatSpan * std::max({1.0, std::fabs(lo), std::fabs(hi)})) {
        lo = hi = (lo + hi) / 2;
        // A flat line sits in the middle of a small band instead of on the frame; near zero
        // the band is +-1, wide enough for labels that read.
        const double pad = std::fabs(lo) < 1e-3 ? 1 : std::fabs(lo) * 0.05;
        return QCPRange(lo - pad, hi + pad);
    }
    return QCPRange(lo, hi);
}
}  // namespace

void TChartPlotter::Extent::Add(double v) {
    if (!std::isfinite(v)) return;
    if (!any) {
        lo = hi = v;
        any = true;
    } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

TChartPlotter::TChartPlotter(QCustomPlot& plot) : FPlot(plot) {
    QCPAxis* axes[3] = {FPlot.yAxis, FPlot.yAxis2, FPlot.xAxis};
    for (int i = 0; i < 3; ++i) {
        FTickers[i] = QSharedPointer<TModelTicker>::create();
        FTickers[i]->Axis = axes[i];
        axes[i]->setTicker(FTickers[i]);
    }
    FPlot.xAxis2->setVisible(false);
    FPlot.setAutoAddPlottableToLegend(false);
}

void TChartPlotter::Apply(const TChart& chart, bool keepTimeRange) {
    ApplyBackground(chart);
    ApplyTitle(chart);
    FPlot.legend->setVisible(chart.LegendVisible);

    Extent keys, left, right;
    ApplySeries(chart, keys, left, right);
    ApplyBands(chart);

    // Dense live traces (pulse trains of thousands of points) cost tens of milliseconds per
    // chart with antialiased wide pens, which would starve the 30 ms run timer. Above a few
    // hundred points per series draw them the fast way; sparse curves keep their smooth look.
    size_t densest = 0;
    for (int i = 0; i < chart.SeriesCount(); ++i) densest = std::max(densest, size_t(chart.Series(i)->Count()));
    const bool dense = densest > kDensePoints;
    FPlot.setPlottingHint(QCP::phFastPolylines, dense);
    if (dense) FPlot.setNotAntialiasedElements(QCP::aePlottables);
    else FPlot.setAntialiasedElements(QCP::aePlottables);

    bool hasRightSeries = false;
    for (int i = 0; i < chart.SeriesCount(); ++i)
        if (chart.Series(i)->VertAxis == TAxisKind::Right && chart.Series(i)->Visible) hasRightSeries = true;
    const TChartAxis& r = chart.RightAxis();
    ApplyAxis(chart.LeftAxis(), FPlot.yAxis, *FTickers[0], left, chart.LeftAxis().Visible);
    // The right axis appears only for the series that use it, as on the desktop chart.
    ApplyAxis(r, FPlot.yAxis2, *FTickers[1], right, r.Visible && hasRightSeries);
    ApplyAxis(chart.BottomAxis(), FPlot.xAxis, *FTickers[2], keys, chart.BottomAxis().Visible, keepTimeRange);
}

void TChartPlotter::ApplyBands(const TChart& chart) {
    auto indexOf = [&chart](const TChartSeries* s) {
        for (int i = 0; i < chart.SeriesCount(); ++i)
            if (chart.Series(i) == s) return i;
        return -1;
    };
    std::vector<int> bandAlpha(FSlots.size(), -1);  // series that bound a band: the band's alpha
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TChartSeries& s = *chart.Series(i);
        auto* g = qobject_cast<QCPGraph*>(FSlots[size_t(i)].plottable);
        const int other = s.FillTo ? indexOf(s.FillTo) : -1;
        auto* og = other >= 0 ? qobject_cast<QCPGraph*>(FSlots[size_t(other)].plottable) : nullptr;
        if (!g) continue;
        if (!og || other == i) {
            g->setChannelFillGraph(nullptr);
            g->setBrush(Qt::NoBrush);
            continue;
        }
        const int alpha = std::clamp(s.FillAlpha, 0, 255);
        QColor fill = g->pen().color();
        fill.setAlpha(alpha);
        g->setBrush(fill);
        g->setChannelFillGraph(og);
        bandAlpha[size_t(i)] = bandAlpha[size_t(other)] = alpha;
    }
    // The edges of a band are as faint as its fill. Like any series, a band covers the
    // series before it and lies under those after it.
    for (size_t i = 0; i < FSlots.size(); ++i) {
        QCPAbstractPlottable* p = FSlots[i].plottable;
        if (!p || bandAlpha[i] < 0) continue;
        QPen pen = p->pen();
        QColor c = pen.color();
        c.setAlpha(std::min(255, bandAlpha[i] * 2));
        pen.setColor(c);
        p->setPen(pen);
    }
}

void TChartPlotter::ApplyBackground(const TChart& chart) {
    const QColor back = QColOr(chart.BackColor, QCol(clBtnFace));
    FDark = IsDark(back);
    FPlot.setBackground(QBrush(back));
    QBrush wall(Qt::NoBrush);
    if (chart.BackWallVisible) {
        if (chart.BackWallColor != clDefault) wall = QBrush(QCol(chart.BackWallColor));
        else if (chart.BackColor == clDefault) wall = QBrush(Qt::white);
    }
    FPlot.axisRect()->setBackground(wall);
}

void TChartPlotter::ApplyTitle(const TChart& chart) {
    const bool show = chart.TitleVisible && !chart.Title().empty();
    if (!show) {
        if (FTitle) {
            FPlot.plotLayout()->remove(FTitle);
            FPlot.plotLayout()->simplify();
            FTitle = nullptr;
        }
        FitTitle();
        return;
    }
    if (!FTitle) {
        FPlot.plotLayout()->insertRow(0);
        QFont f = FPlot.font();
        f.setBold(true);
        FTitle = new QCPTextElement(&FPlot, QString(), f);
        FTitle->setMargins(QMargins(2, 2, 2, 0));
        FPlot.plotLayout()->addElement(0, 0, FTitle);
    }
    FTitleText = QStr(chart.Title());
    FTitle->setTextColor(FDark ? QColor(Qt::white) : QColor(Qt::black));
    FitTitle();
}

void TChartPlotter::FitTitle() {
    if (!FTitle) {
        if (!FTitleText.isEmpty()) FPlot.setToolTip(QString());
        FTitleText.clear();
        return;
    }
    const QStringList lines = FTitleText.split(QLatin1Char('\n'));
    const int room = FPlot.width() - 8;
    QFont font = FPlot.font();
    font.setBold(true);
    auto fits = [&](const QFont& f) {
        const QFontMetricsF fm(f);
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) > room) return false;
        return true;
    };
    // Down to two pixels (or points) smaller before any text is cut.
    const bool pixels = font.pixelSize() > 0;
    const double base = pixels ? font.pixelSize() : font.pointSizeF();
    for (double size = base; size >= base - 2 && size >= 8; size -= 1) {
        if (pixels) font.setPixelSize(int(size));
        else font.setPointSizeF(size);
        if (fits(font)) break;
    }
    QString shown = FTitleText;
    if (room > 0 && !fits(font)) {
        const QFontMetricsF fm(font);
        QStringList cut;
        for (const QString& line : lines) cut << fm.elidedText(line, Qt::ElideRight, room);
        shown = cut.join(QLatin1Char('\n'));
    }
    FTitle->setFont(font);
    FTitle->setText(shown);
    FPlot.setToolTip(shown == FTitleText ? QString() : FTitleText);
}

QString TChartPlotter::ShownTitle() const { return FTitle ? FTitle->text() : QString(); }

QFont TChartPlotter::ShownTitleFont() const { return FTitle ? FTitle->font() : FPlot.font(); }

void TChartPlotter::ApplySeries(const TChart& chart, Extent& keys, Extent& left, Extent& right) {
    const int n = chart.SeriesCount();
    // Drop plottables of removed series first so indices line up again.
    while (int(FSlots.size()) > n) {
        FPlot.removePlottable(FSlots.back().plottable);
        FSlots.pop_back();
    }
    FSlots.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const TChartSeries& s = *chart.Series(i);
        const std::vector<double>& x = s.XValues();
        const std::vector<double>& y = s.YValues();
        const bool ascending = KeysAscending(x);
        // Unsorted series keep their insertion order; ascending keys draw faster as a graph.
        const bool curve = !s.XSorted && !ascending;
        QCPAxis* valueAxis = s.VertAxis == TAxisKind::Right ? FPlot.yAxis2 : FPlot.yAxis;

        Slot& slot = FSlots[size_t(i)];
        if (slot.plottable && (slot.curve != curve || slot.plottable->valueAxis() != valueAxis)) {
            FPlot.removePlottable(slot.plottable);
            slot.plottable = nullptr;
        }
        if (!slot.plottable) {
            if (curve) slot.plottable = new QCPCurve(FPlot.xAxis, valueAxis);
            else slot.plottable = FPlot.addGraph(FPlot.xAxis, valueAxis);
            slot.curve = curve;
        }

        const size_t count = std::min(x.size(), y.size());
        if (curve) {
            QVector<QCPCurveData> data(static_cast<qsizetype>(count));
            for (size_t k = 0; k < count; ++k) data[qsizetype(k)] = QCPCurveData(double(k), x[k], y[k]);
            static_cast<QCPCurve*>(slot.plottable)->data()->set(data, true);
        } else {
            QVector<QCPGraphData> data(static_cast<qsizetype>(count));
            for (size_t k = 0; k < count; ++k) data[qsizetype(k)] = QCPGraphData(x[k], y[k]);
            static_cast<QCPGraph*>(slot.plottable)->data()->set(data, ascending);
        }
        if (s.Visible) {
            Extent& values = s.VertAxis == TAxisKind::Right ? right : left;
            for (size_t k = 0; k < count; ++k) {
                keys.Add(x[k]);
                values.Add(y[k]);
            }
        }

        const QColor color = QColOr(s.Color, QCol(DefaultSeriesColor(i)));
        const QColor penColor = QColOr(s.PenColor, color);
        const bool points = s.Kind == TSeriesKind::Point || s.Pointer.Visible;
        const bool line = s.Kind != TSeriesKind::Point && s.LineVisible;
        // A dense trace is drawn with a one-pixel cosmetic pen: wide pens cost ~10x more on
        // thousands of segments (see Apply), and at that density the width does not show.
        QPen pen(penColor, count > kDensePoints ? 0 : std::max(1, s.PenWidth));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        QCPScatterStyle scatter;
        if (points) {
            const QColor fill = QColOr(s.Pointer.Color, color);
            const QColor outline = QColOr(s.Pointer.OutlineColor, fill);
            const double size = s.Pointer.Style == TPointerStyle::SmallDot ? 3 : std::max(2, s.Pointer.Size * 2);
            scatter = QCPScatterStyle(Shape(s.Pointer.Style), outline, fill, size);
        }
        slot.plottable->setName(QStr(s.Title));
        slot.plottable->setVisible(s.Visible);
        if (chart.LegendVisible && s.ShowInLegend && s.Visible) slot.plottable->addToLegend();
        else slot.plottable->removeFromLegend();
        slot.plottable->setPen(pen);
        if (curve) {
            auto* c = static_cast<QCPCurve*>(slot.plottable);
            c->setLineStyle(line ? QCPCurve::lsLine : QCPCurve::lsNone);
            c->setScatterStyle(scatter);
        } else {
            auto* g = static_cast<QCPGraph*>(slot.plottable);
            g->setLineStyle(line ? QCPGraph::lsLine : QCPGraph::lsNone);
            g->setScatterStyle(scatter);
            g->setAdaptiveSampling(true);
        }
    }
}

void TChartPlotter::ApplyAxis(const TChartAxis& m, QCPAxis* axis, TModelTicker& ticker, const Extent& data,
                              bool shown, bool keepRange) {
    axis->setVisible(shown);
    axis->setTickLabels(shown);
    const QColor text = FDark ? QColor(0xD8, 0xD8, 0xD8) : QColor(Qt::black);
    const QColor line = FDark ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x40, 0x40, 0x40);
    const QColor axisColor = QColOr(m.AxisColor, line);
    QPen axisPen(axisColor);
    axis->setBasePen(axisPen);
    axis->setTickPen(axisPen);
    axis->setSubTickPen(axisPen);
    axis->setSubTicks(m.MinorTicksVisible);
    axis->setTickLabelColor(QColOr(m.LabelsColor, text));
    axis->setLabel(QStr(m.Title));
    axis->setLabelColor(QColOr(m.TitleColor, text));

    QPen gridPen(FDark ? QColor(0x40, 0x40, 0x40) : QColor(0xC8, 0xC8, 0xC8), 0, FDark ? Qt::SolidLine : Qt::DotLine);
    axis->grid()->setPen(gridPen);
    axis->grid()->setZeroLinePen(gridPen);
    axis->grid()->setVisible(shown && m.GridVisible);
    axis->grid()->setSubGridVisible(false);

    ticker.Increment = m.Increment;
    ticker.LabelsFormat = m.LabelsFormat;
    ticker.OnGetLabel = m.OnGetLabel;

    if (keepRange) return;
    if (!m.Automatic) axis->setRange(RangeOf(m.Minimum, m.Maximum));
    else if (data.any) axis->setRange(RangeOf(data.lo, data.hi));
    else axis->setRange(0, 1);
}
