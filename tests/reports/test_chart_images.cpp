// Chart pictures for paper: the darkening rule, the printed look drawn from a copy (the
// chart on screen stays as it was), bitmaps at the on-screen size, and the letterhead
// look-up beside the program.
#include <gtest/gtest.h>

#include "common/TextFile.h"
#include "support/TempDir.h"
#include "reports/ChartImages.h"
#include "reports/ReportTestUtil.h"
#include "ui/ColorContrast.h"

TEST(ChartImages, DarkenColorTable) {
    const struct {
        TColor in, out;
    } cases[] = {
        {RGB(255, 255, 255), RGB(85, 85, 85)},
        {RGB(255, 255, 200), RGB(85, 85, 66)},
        {RGB(40, 40, 40), RGB(40, 40, 40)},
        {RGB(200, 200, 200), RGB(200, 200, 200)},  // sum 600: kept
        {RGB(201, 200, 200), RGB(67, 66, 66)},
        {clYellow, clYellow},                      // sum 510: kept
        {clBtnFace, RGB(80, 80, 80)},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfDarkenColor(c.in), c.out) << std::hex << c.in;
}

TEST(ChartImages, EveryTraceStandsOutFromPaper) {
    // The light colours keep their hue and get just dark enough; dark ones stay as they are.
    const struct {
        TColor in, out;
    } cases[] = {
        {clYellow, RGB(151, 151, 0)},
        {clAqua, RGB(0, 163, 163)},
        {clLime, RGB(0, 171, 0)},
        {RGB(255, 255, 200), RGB(85, 85, 66)},  // through the darkening rule first
        {clRed, clRed},
        {RGB(40, 40, 40), RGB(40, 40, 40)},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfTraceColor(c.in), c.out) << std::hex << c.in;
    // Every colour a series can have on screen: the named ones and the whole palette.
    std::vector<TColor> colours = {clBlack, clWhite,  clRed,   clLime,  clBlue,  clYellow,     clAqua,
                                   clFuchsia, clSilver, clGray, clGreen, clNavy,  clKhaki, clDarkSalmon,
                                   clHotLight, clAzure, clBtnFace, 0x008B8B};
    for (int i = 0; i < 16; ++i) colours.push_back(DefaultSeriesColor(i));
    for (TColor c : colours) EXPECT_GE(ContrastRatio(PdfTraceColor(c), clWhite), 3.0) << std::hex << c;
}

TEST(ChartImages, AxisColorsReadableOnPaper) {
    const struct {
        TColor in, out;
    } cases[] = {
        {clYellow, RGB(124, 124, 0)},
        {clSilver, RGB(110, 110, 110)},
        {clAqua, RGB(0, 157, 157)},
        {clWhite, RGB(110, 110, 110)},
        {clRed, clRed},          // dark enough already
        {clAzure, clAzure},
        {clDefault, clDefault},  // left to the renderer
    };
    for (const auto& c : cases) EXPECT_EQ(PdfAxisColor(c.in), c.out) << std::hex << c.in;
}

TEST(ChartImages, PrintedLookIsDrawnFromACopy) {
    TChart chart(nullptr, "chTotal");
    chart.BackColor = clBlack;
    chart.BackWallColor = clBlack;
    chart.SetTitle("Total");
    chart.LeftAxis().LabelsColor = clYellow;
    TChartSeries* white = chart.AddSeries("a", TSeriesKind::FastLine);
    white->Color = clWhite;
    white->PenColor = RGB(255, 255, 200);
    white->SetData({0, 1}, {1, 2});
    chart.AddSeries("b", TSeriesKind::Line);                        // palette 1: green
    chart.AddSeries("c", TSeriesKind::Line);                        // palette 2: yellow
    chart.AddSeries("d", TSeriesKind::Line)->Color = RGB(40, 40, 40);
    chart.ClearDirty();
    int notes = 0;
    chart.AddObserver([&](TControl&, TProp) { ++notes; });

    TPictureHost host;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ChartToRGB(host, &chart, 53, 22, rgb));
    EXPECT_EQ(rgb.size(), size_t(53 * 22 * 3));
    ASSERT_EQ(host.Draws.size(), 1u);
    const TPictureHost::Drawn& d = host.Draws[0];
    EXPECT_EQ(d.W, 53);
    EXPECT_EQ(d.H, 22);
    EXPECT_EQ(d.Back, clWhite);
    EXPECT_FALSE(d.BackWallVisible);
    EXPECT_EQ(d.SeriesColors, (std::vector<TColor>{RGB(85, 85, 85), clGreen, PdfTraceColor(clYellow), RGB(40, 40, 40)}));
    EXPECT_EQ(d.PenColors, (std::vector<TColor>{RGB(85, 85, 66), clDefault, clDefault, clDefault}));
    EXPECT_EQ(d.LeftLabels, PdfAxisColor(clYellow));
    // Top row first: the first pixel is the printed background.
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 255);

    // The chart on screen is exactly as before and was never told of a change.
    EXPECT_EQ(notes, 0);
    EXPECT_FALSE(chart.Dirty());
    const TChart& same = chart;
    EXPECT_EQ(chart.BackColor, clBlack);
    EXPECT_EQ(chart.BackWallColor, clBlack);
    EXPECT_TRUE(chart.BackWallVisible);
    EXPECT_EQ(white->Color, clWhite);
    EXPECT_EQ(white->PenColor, RGB(255, 255, 200));
    EXPECT_EQ(same.Series(1)->Color, clDefault);
    EXPECT_EQ(same.LeftAxis().LabelsColor, clYellow);
    EXPECT_EQ(chart.SeriesCount(), 4);
    EXPECT_EQ(white->Count(), 2);
}

TEST(ChartImages, NoChartOrNoRendererGivesNoPicture) {
    TChart chart(nullptr, "ch");
    TPictureHost pictures;
    std::vector<uint8_t> rgb{1, 2, 3};
    EXPECT_FALSE(ChartToRGB(pictures, nullptr, 10, 10, rgb));
    EXPECT_TRUE(rgb.empty());
    EXPECT_FALSE(ChartToRGB(pictures, &chart, 0, 10, rgb));
    THeadlessHost headless;
    rgb = {1};
    EXPECT_FALSE(ChartToRGB(headless, &chart, 10, 10, rgb));
    EXPECT_TRUE(rgb.empty());

    // A host that returns pixels of the wrong size counts as no picture.
    struct ShortHost : THeadlessHost {
        bool DrawChart(TChart&, int, int, std::vector<uint8_t>& out) override {
            out.assign(5, 0);
            return true;
        }
    } shortHost;
    EXPECT_FALSE(ChartToRGB(shortHost, &chart, 2, 2, rgb));
    EXPECT_TRUE(rgb.empty());
}

TEST(ChartImages, BitmapAtTheOnScreenSize) {
    TTempDir tmp;
    TChart chart(nullptr, "chWave");
    chart.BackColor = clBlack;
    chart.AddSeries("s", TSeriesKind::Line)->Color = clRed;
    chart.Height = 150;  // preferred height while never shown
    TPictureHost host;

    ASSERT_TRUE(SaveChartBitmapFile(host, chart, tmp.Path("a.bmp")));
    EXPECT_EQ(host.Draws.back().W, 600);
    EXPECT_EQ(host.Draws.back().H, 150);
    EXPECT_EQ(host.Draws.back().Back, clBlack);  // as on screen, not the printed look

    chart.ScreenWidth = 321;
    chart.ScreenHeight = 77;
    ASSERT_TRUE(SaveChartBitmapFile(host, chart, tmp.Path("b.bmp")));
    const std::string bmp = ReadBytes(tmp.Path("b.bmp"));
    const size_t stride = (321 * 3 + 3) & ~size_t(3);
    ASSERT_EQ(bmp.size(), 54 + stride * 77);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(le32(18), 321u);
    EXPECT_EQ(le32(22), 77u);
    // Bottom-up rows in B G R order: the middle band is the red series.
    const size_t mid = 54 + stride * (77 - 1 - 77 / 2);
    EXPECT_EQ(uint8_t(bmp[mid]), 0);
    EXPECT_EQ(uint8_t(bmp[mid + 2]), 255);

    THeadlessHost headless;
    EXPECT_FALSE(SaveChartBitmapFile(headless, chart, tmp.Path("c.bmp")));
    EXPECT_FALSE(FileExists(tmp.Path("c.bmp")));
    EXPECT_THROW(SaveChartBitmapFile(host, chart, tmp.Path("missing/d.bmp")), EFileError);
}

TEST(ChartImages, LetterheadIsFoundUpToFourFoldersAbove) {
    TTempDir tmp;
    const std::string exe = tmp.Path("a/b/c/d/e/prog");
    std::filesystem::create_directories(exe);
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe), "");

    WriteBytes(tmp.Path("a/AntHeader.jpg"), "x");  // five folders above: out of reach
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe), "");
    WriteBytes(tmp.Path("a/b/AntHeader.jpg"), "x");  // four above: the last folder looked in
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe), tmp.Path("a/b/AntHeader.jpg"));
    WriteBytes(tmp.Path("a/b/c/d/AntHeader.jpg"), "x");  // two above: nearer, so it wins
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe), tmp.Path("a/b/c/d/AntHeader.jpg"));
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe + "/"), tmp.Path("a/b/c/d/AntHeader.jpg"));
    WriteBytes(exe + "/AntHeader.jpg", "x");
    EXPECT_EQ(FindImg("", "AntHeader.jpg", exe), exe + "/AntHeader.jpg");

    // An existing hint wins; a missing one falls back to the search.
    WriteBytes(tmp.Path("mine.jpg"), "x");
    EXPECT_EQ(FindImg(tmp.Path("mine.jpg"), "AntHeader.jpg", exe), tmp.Path("mine.jpg"));
    EXPECT_EQ(FindImg(tmp.Path("gone.jpg"), "AntHeader.jpg", exe), exe + "/AntHeader.jpg");
}
