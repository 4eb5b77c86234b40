// Report pictures through the real chart renderer: a chart coloured for the dark window
// comes out on white with its light series darkened, and the window's chart keeps its look.
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "gui/ChartWidget.h"
#include "gui/QtHost.h"
#include "reports/ChartImages.h"
#include "ui/Chart.h"

namespace {
int CountPixels(const std::vector<uint8_t>& rgb, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b) ++n;
    return n;
}
}  // namespace

TEST(ReportPictures, DarkChartIsPrintedOnWhite) {
    TestApp();
    TChart chart(nullptr, "chTotal");
    chart.BackColor = clBlack;
    chart.BackWallColor = clBlack;
    chart.SetTitle("Total");
    chart.LeftAxis().SetMinMax(0, 1);
    chart.BottomAxis().SetMinMax(0, 1);
    TChartSeries* s = chart.AddSeries("s", TSeriesKind::Line);
    s->Color = clWhite;
    s->PenWidth = 8;
    s->SetData({0.0, 0.5, 1.0}, {0.5, 0.5, 0.5});

    QtHost host;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ChartToRGB(host, &chart, 530, 220, rgb));
    ASSERT_EQ(rgb.size(), size_t(530 * 220 * 3));
    EXPECT_EQ(rgb[0], 255);  // top left: white paper
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_GT(CountPixels(rgb, 85, 85, 85), 530 * 3);  // the white trace, darkened
    EXPECT_GT(CountPixels(rgb, 0, 0, 0), 0);            // title text, black on white

    // The window's picture of the same chart is still the dark one.
    EXPECT_EQ(chart.BackColor, clBlack);
    EXPECT_EQ(s->Color, clWhite);
    std::vector<uint8_t> screen;
    ASSERT_TRUE(host.DrawChart(chart, 100, 50, screen));
    EXPECT_EQ(screen[0], 0);
}

TEST(ReportPictures, ChartWidgetKeepsItsOnScreenSizeInTheModel) {
    TestApp();
    TChart chart(nullptr, "chWave");
    TChartWidget w(chart, nullptr);
    w.resize(333, 144);
    w.show();
    PumpUntil([&] { return chart.ScreenWidth == 333; }, 2000);
    EXPECT_EQ(chart.ScreenWidth, 333);
    EXPECT_EQ(chart.ScreenHeight, 144);
}
