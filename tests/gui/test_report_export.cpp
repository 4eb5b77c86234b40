// The session report of a real run with its pictures drawn by the chart renderer: small
// enough to mail, clean for qpdf, and on paper every trace is dark enough to see.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../reports/ReportTestUtil.h"
#include "QtTestApp.h"
#include "app/TFormPreview.h"
#include "common/TextFile.h"
#include "gui/ChartImage.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace {
// The window's model on a scripted host whose chart pictures come from the real renderer.
struct RenderingHost : THeadlessHost {
    bool DrawChart(TChart& chart, int w, int h, std::vector<uint8_t>& rgb) override {
        return RenderChartRgb(chart, w, h, rgb);
    }
};

// The RGB pixels of a binary PPM file (P6, maxval 255).
std::string PpmPixels(const std::string& ppm, int& w, int& h) {
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return "";
    return ppm.substr(size_t(used) + 1);
}
}  // namespace

TEST(ReportExport, RealRunReportIsSmallCleanAndLegible) {
    TestApp();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    RenderingHost host;
    host.ProgDir = host.DataDir = host.ConfigDir = host.Home = host.Documents = root;
    Application().SetHost(&host);
    {
        TFormPreview f;
        f.FormCreate();
        TVehiclePack p;
        p.Make = "Test";
        p.ModelName = "Cell";
        p.ChemHint = "NMC";
        p.UsableKWh = 0.3;
        p.NominalV = 400;
        p.EstMaxKW = 150;
        f.FActivePack = p;
        f.FPackLoaded = true;
        f.RefreshOCVChart();
        f.EdTotalMs->SetText("1");
        f.btnStart->Click();
        for (int n = 0; f.FIsRunning && n < 100000; ++n) {
            host.NowMs += 30;
            f.tmPlay->Fire();
        }
        ASSERT_GT(f.FSessionCount, 10);
        const std::string pdf = root + "/report.pdf";
        host.SaveReplies.push_back(pdf);
        f.btnExportPDF->Click();
        ASSERT_EQ(host.LastMessage(), "PDF report saved to:\r\n" + pdf);

        // Seven pictures, Flate compressed: well below a megabyte.
        const auto size = std::filesystem::file_size(pdf);
        EXPECT_LT(size, 1000000u);
        EXPECT_GT(size, 20000u);  // the pictures are there
        std::string check;
        EXPECT_TRUE(QpdfClean(pdf, &check)) << check;

        // On the rendered pages (the OCV curve and axis are yellow on screen) no trace is left
        // in a colour as faint as screen yellow or aqua, and the darkened yellow is there.
        int faint = 0, printedYellow = 0;
        for (int page = 1; page <= 3; ++page) {
            const std::string out = root + "/page" + std::to_string(page);
            const TToolResult r = RunTool("pdftoppm -r 100 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                          " -singlefile " + Quote(pdf) + " " + Quote(out));
            ASSERT_EQ(r.Status, 0) << r.Output;
            int w = 0, h = 0;
            const std::string px = PpmPixels(ReadFileBytes(out + ".ppm"), w, h);
            ASSERT_EQ(px.size(), size_t(w) * size_t(h) * 3) << page;
            for (size_t i = 0; i < px.size(); i += 3) {
                const int r = uint8_t(px[i]), g = uint8_t(px[i + 1]), b = uint8_t(px[i + 2]);
                if ((r > 230 && g > 230 && b < 60) || (r < 60 && g > 230 && b > 230)) ++faint;
                if (std::abs(r - 151) < 12 && std::abs(g - 151) < 12 && b < 20) ++printedYellow;
            }
        }
        EXPECT_EQ(faint, 0);
        EXPECT_GT(printedYellow, 100);
        f.FormDestroy();
    }
    Application().SetHost(nullptr);
}
