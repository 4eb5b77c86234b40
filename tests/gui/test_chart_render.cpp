// The chart renderer: pixels and bitmaps at any size, axis labels through the model's
// ticker, series drawing order, the right axis, and the lazy redraw of the chart widget.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "QtTestApp.h"
#include "common/Locale.h"
#include "gui/ChartPlotter.h"
#include "gui/ChartWidget.h"
#include "gui/ModelTicker.h"
#include "gui/QtHost.h"
#include "ui/Chart.h"

namespace {
struct RedLineChart {
    TChart chart{nullptr, "chTest"};
    RedLineChart() {
        chart.BackColor = RGB(0, 0, 96);
        chart.BackWallColor = RGB(0, 0, 96);
        chart.SetTitle("Test");
        chart.LeftAxis().SetMinMax(0, 1);
        chart.BottomAxis().SetMinMax(0, 1);
        TChartSeries* s = chart.AddSeries("ser", TSeriesKind::FastLine);
        s->Color = clRed;
        s->PenWidth = 8;
        s->SetData({0.0, 0.5, 1.0}, {0.5, 0.5, 0.5});
    }
};

int CountPixels(const std::vector<uint8_t>& rgb, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b) ++n;
    return n;
}

uint32_t LE(const QByteArray& d, int at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(d[at + i])) << (8 * i);
    return v;
}
}  // namespace

TEST(ChartRender, DrawsModelIntoRgbOfRequestedSize) {
    TestApp();
    RedLineChart m;
    QtHost host;
    for (auto [w, h] : {std::pair{320, 200}, std::pair{801, 333}}) {
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(host.DrawChart(m.chart, w, h, rgb));
        ASSERT_EQ(rgb.size(), size_t(w) * h * 3);
        // Top-left corner is chart background.
        EXPECT_EQ(rgb[0], 0);
        EXPECT_EQ(rgb[1], 0);
        EXPECT_EQ(rgb[2], 96);
        // The thick red line crosses the plot: a solid band of pure red pixels.
        EXPECT_GT(CountPixels(rgb, 255, 0, 0), w * 3) << w << "x" << h;
    }
    // Drawing reads the model only: it is not left dirty by the renderer.
    m.chart.ClearDirty();
    std::vector<uint8_t> rgb;
    host.DrawChart(m.chart, 50, 50, rgb);
    EXPECT_FALSE(m.chart.Dirty());

    EXPECT_FALSE(host.DrawChart(m.chart, 0, 10, rgb));
    EXPECT_TRUE(rgb.empty());
}

TEST(ChartRender, SavesValid24BitBitmap) {
    TestApp();
    RedLineChart m;
    QtHost host;
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/chart.bmp").toStdString();
    const int w = 123, h = 77;  // odd width: rows are padded to four bytes
    ASSERT_TRUE(host.SaveChartBitmap(m.chart, path, w, h));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray d = f.readAll();
    const int stride = (w * 3 + 3) & ~3;
    ASSERT_EQ(d.size(), 54 + stride * h);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(LE(d, 2, 4), uint32_t(d.size()));
    EXPECT_EQ(LE(d, 10, 4), 54u);
    EXPECT_EQ(LE(d, 14, 4), 40u);
    EXPECT_EQ(LE(d, 18, 4), uint32_t(w));
    EXPECT_EQ(LE(d, 22, 4), uint32_t(h));
    EXPECT_EQ(LE(d, 28, 2), 24u);
    EXPECT_EQ(LE(d, 30, 4), 0u);  // uncompressed

    // Same pixels as the RGB renderer: the last stored row is the top row, in B G R order.
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(host.DrawChart(m.chart, w, h, rgb));
    const int top = 54 + stride * (h - 1);
    for (int x : {0, 61, 122}) {
        EXPECT_EQ(uint8_t(d[top + 3 * x]), rgb[size_t(3 * x + 2)]);
        EXPECT_EQ(uint8_t(d[top + 3 * x + 1]), rgb[size_t(3 * x + 1)]);
        EXPECT_EQ(uint8_t(d[top + 3 * x + 2]), rgb[size_t(3 * x)]);
    }

    const std::string none = (dir.path() + "/none.bmp").toStdString();
    EXPECT_FALSE(host.SaveChartBitmap(m.chart, none, -1, 10));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}

TEST(ChartRender, AxisLabelsUseIncrementPictureAndCallback) {
    TestApp();
    ScopedDecimalSeparator comma(',');
    TChart chart(nullptr, "ch");
    chart.AddSeries("s", TSeriesKind::Line)->SetData({0, 30}, {0, 1});
    TChartAxis& b = chart.BottomAxis();
    b.SetMinMax(0, 30);
    b.Increment = 5;
    std::vector<std::string> seen;
    b.OnGetLabel = [&](double, std::string& text) {
        seen.push_back(text);
        text = "t" + text;
    };
    TChartAxis& l = chart.LeftAxis();
    l.SetMinMax(0, 1);
    l.Increment = 0.25;
    l.LabelsFormat = "0.00";

    QCustomPlot plot;
    plot.resize(600, 300);
    TChartPlotter(plot).Apply(chart);
    plot.replot();
    EXPECT_EQ(plot.xAxis->tickVectorLabels(),
              QVector<QString>({"t0", "t5", "t10", "t15", "t20", "t25", "t30"}));
    EXPECT_EQ(plot.yAxis->tickVectorLabels(), QVector<QString>({"0,00", "0,25", "0,50", "0,75", "1,00"}));

    // The callback is handed the default text with a decimal point, whatever the region.
    TModelTicker t;
    t.LabelsFormat = "0.0";
    EXPECT_EQ(t.LabelText(2.5), "2,5");
    std::string given;
    t.OnGetLabel = [&](double, std::string& text) { given = text; };
    EXPECT_EQ(t.LabelText(2.5), "2.5");
    EXPECT_EQ(given, "2.5");
    // A failing callback leaves the default label.
    t.OnGetLabel = [](double, std::string&) { throw std::runtime_error("bad"); };
    EXPECT_EQ(t.LabelText(2.5), "2,5");
}

TEST(ChartRender, SeriesOrderAndAxes) {
    TestApp();
    struct Case {
        bool xSorted;
        std::vector<double> x;
        bool curve;          // drawn in insertion order
        double firstKey;     // first point as drawn
    };
    const Case cases[] = {
        {false, {0, 1, 2, 3}, false, 0},  // ascending keys: a graph, nothing to reorder
        {false, {3, 1, 2, 0}, true, 3},   // unsorted series keep their order
        {true, {3, 1, 2, 0}, false, 0},   // sorted series are drawn by key
    };
    for (const Case& c : cases) {
        TChart chart(nullptr, "ch");
        TChartSeries* s = chart.AddSeries("s", TSeriesKind::Line);
        s->XSorted = c.xSorted;
        s->SetData(c.x, {1, 2, 3, 4});
        QCustomPlot plot;
        TChartPlotter(plot).Apply(chart);
        ASSERT_EQ(plot.plottableCount(), 1);
        if (c.curve) {
            auto* curve = qobject_cast<QCPCurve*>(plot.plottable(0));
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->data()->begin()->key, c.firstKey);
        } else {
            auto* graph = qobject_cast<QCPGraph*>(plot.plottable(0));
            ASSERT_NE(graph, nullptr);
            EXPECT_EQ(graph->data()->begin()->key, c.firstKey);
        }
    }

    // The right axis shows only for series that use it; automatic ranges fit the data.
    TChart chart(nullptr, "ch");
    TChartSeries* i = chart.AddSeries("i", TSeriesKind::Line);
    i->SetData({0, 10}, {-2, 8});
    QCustomPlot plot;
    TChartPlotter plotter(plot);
    plotter.Apply(chart);
    EXPECT_FALSE(plot.yAxis2->visible());
    EXPECT_EQ(plot.yAxis->range(), QCPRange(-2, 8));
    EXPECT_EQ(plot.xAxis->range(), QCPRange(0, 10));
    TChartSeries* v = chart.AddSeries("v", TSeriesKind::Line);
    v->VertAxis = TAxisKind::Right;
    v->SetData({0, 10}, {390, 410});
    plotter.Apply(chart);
    EXPECT_TRUE(plot.yAxis2->visible());
    EXPECT_EQ(plot.yAxis2->range(), QCPRange(390, 410));
    EXPECT_EQ(plot.yAxis->range(), QCPRange(-2, 8));
    chart.RightAxis().Visible = false;
    plotter.Apply(chart);
    EXPECT_FALSE(plot.yAxis2->visible());
    // Removing a series removes its plottable.
    chart.RemoveSeries(v);
    plotter.Apply(chart);
    EXPECT_EQ(plot.plottableCount(), 1);
    // A legend lists the series that ask to be listed.
    EXPECT_EQ(plot.legend->itemCount(), 0);
    chart.LegendVisible = true;
    plotter.Apply(chart);
    EXPECT_EQ(plot.legend->itemCount(), 1);
    i->ShowInLegend = false;
    plotter.Apply(chart);
    EXPECT_EQ(plot.legend->itemCount(), 0);
}

TEST(ChartRender, NearlyFlatDataGetsDistinctLabels) {
    TestApp();
    // A steady current with rounding noise, and values too close for six decimals.
    const std::vector<std::vector<double>> cases = {
        {685.6, 685.6 + 1e-10, 685.6 - 1e-10}, {0.5, 0.5 + 1e-7}, {0, 1e-9}, {-3, -3}};
    for (const auto& y : cases) {
        TChart chart(nullptr, "ch");
        chart.AddSeries("s", TSeriesKind::Line)->SetData(std::vector<double>(y.size(), 1.0), y);
        QCustomPlot plot;
        plot.resize(400, 200);
        TChartPlotter(plot).Apply(chart);
        plot.replot();
        const QVector<QString> labels = plot.yAxis->tickVectorLabels();
        SCOPED_TRACE(QStringList(labels.begin(), labels.end()).join(' ').toStdString());
        ASSERT_GE(labels.size(), 2);
        for (int i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i].toStdString(), labels[i - 1].toStdString());
        EXPECT_TRUE(plot.yAxis->range().contains(y[0]));
    }
}

TEST(ChartRender, LabelStepFitsTheAxisLength) {
    struct Case {
        double lower, upper, lengthPx, labelPx, increment, step;
    };
    const Case cases[] = {
        {0, 1, 400, 14, 0, 0.2},        // room: about five intervals
        {0, 1, 55, 14, 0, 0.5},         // a 130 px source chart
        {0, 10, 55, 14, 0, 5},
        {322, 357, 55, 14, 0, 10},      // roomy spacing would leave one label (340): closer
        {0, 30, 550, 30, 5, 5},         // a fixed increment that fits is kept
        {0, 1494, 270, 40, 5, 500},     // ... else a round multiple of it
        {0, 30, 90, 30, 5, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " over " << c.lengthPx << " px");
        const double step = TModelTicker::StepFor(c.lower, c.upper, c.lengthPx, c.labelPx, c.increment);
        EXPECT_DOUBLE_EQ(step, c.step);
        // Never closer than one label length.
        EXPECT_GE(step / (c.upper - c.lower) * c.lengthPx, c.labelPx);
    }
    EXPECT_EQ(TModelTicker::LabelCount(322, 357, 20), 1);
    EXPECT_EQ(TModelTicker::LabelCount(0, 1, 0.25), 5);
}

TEST(ChartWidget, RedrawsOnceForManyChangesAndClearsDirty) {
    TestApp();
    TChart chart(nullptr, "ch");
    TChartSeries* s = chart.AddSeries("s", TSeriesKind::FastLine);
    int notes = 0;
    chart.AddObserver([&](TControl&, TProp p) {
        if (p == TProp::Chart) ++notes;
    });
    TChartWidget w(chart, nullptr);
    w.resize(400, 200);
    chart.AddObserver([&](TControl&, TProp p) {
        if (p == TProp::Chart) w.ScheduleRedraw();
    });
    for (int k = 0; k < 100; ++k) s->AddXY(k, k * k);
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(w.RedrawPending());
    PumpUntil([&] { return !w.RedrawPending(); }, 2000);
    EXPECT_FALSE(chart.Dirty());
    auto* g = qobject_cast<QCPGraph*>(w.plottable(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dataCount(), 100);
    // With the flag cleared, the next change notifies again.
    s->AddXY(100, 0);
    EXPECT_EQ(notes, 2);
}

TEST(ChartRender, LargeSeriesDrawsAllPoints) {
    TestApp();
    TChart chart(nullptr, "ch");
    TChartSeries* s = chart.AddSeries("s", TSeriesKind::FastLine);
    const int n = 199000;
    std::vector<double> x(n), y(n);
    for (int k = 0; k < n; ++k) {
        x[size_t(k)] = k * 0.01;
        y[size_t(k)] = (k % 1000) * 0.001;
    }
    s->SetData(std::move(x), std::move(y));
    QCustomPlot plot;
    TChartPlotter(plot).Apply(chart);
    auto* g = qobject_cast<QCPGraph*>(plot.plottable(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dataCount(), n);
    EXPECT_TRUE(g->adaptiveSampling());
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, (n - 1) * 0.01);
}
