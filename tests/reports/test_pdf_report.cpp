// The session report: object order and resources, the layout rules of the three pages, and
// the finished file as qpdf and poppler read it.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/NumFormat.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "reports/PdfTextWidth.h"
#include "reports/ReportMetrics.h"
#include "reports/ReportTestUtil.h"
#include "reports/uPdfExportDist.h"

namespace {
// The first worked example: 60 kWh, 400 V, 150 kW, 20 -> 80 %, no run.
TDistPdfMetrics ExampleMetrics(int mode, double cRate) {
    TReportInputs in;
    in.PackLoaded = true;
    in.Pack.Make = "Tesla";
    in.Pack.ModelName = "Model 3";
    in.Pack.Trim = "Long Range AWD";
    in.Pack.ChemHint = "NCA";
    in.Pack.UsableKWh = 60;
    in.Pack.NominalV = 400;
    in.Pack.EstMaxKW = 150;
    in.WQCMode = mode;
    in.WQCModeName = "Mega Charge Aggressive (High C-rate)";
    in.MegaCRate = cRate;
    in.ImaxLim = 156;
    in.Now = {2024, 3, 7, 9, 5};
    return ComputeReportMetrics(in);
}

bool Has(const TPdfContent& c, const std::string& line) { return std::find(c.begin(), c.end(), line) != c.end(); }

// Index of the first line containing `part`, or -1.
int Find(const TPdfContent& c, const std::string& part) {
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].find(part) != std::string::npos) return int(i);
    return -1;
}

struct Fixture7Charts {
    TChart total{nullptr, "chTotal"}, ps1{nullptr, "chPS1"}, ps2{nullptr, "chPS2"}, ps3{nullptr, "chPS3"},
        ps4{nullptr, "chPS4"}, ocv{nullptr, "chOCV"}, temp{nullptr, "chT"};
    TReportCharts Charts() {
        TReportCharts c;
        c.Total = &total;
        c.PS[0] = &ps1;
        c.PS[1] = &ps2;
        c.PS[2] = &ps3;
        c.PS[3] = &ps4;
        c.OCV = &ocv;
        c.Temp = &temp;
        return c;
    }
};
}  // namespace

TEST(PdfReport, TenObjectsWithoutPictures) {
    TTempDir tmp;
    THeadlessHost host;
    host.ProgDir = tmp.Root();
    Fixture7Charts charts;
    TPdfDoc doc;
    TDistPdfExporter::BuildReport(doc, host, ExampleMetrics(0, 1), charts.Charts(), "", "");
    ASSERT_EQ(doc.Count(), 10);
    EXPECT_NE(doc.Obj(1).find("/BaseFont /Helvetica /Encoding"), std::string::npos);
    EXPECT_NE(doc.Obj(2).find("/BaseFont /Helvetica-Bold "), std::string::npos);
    for (int k : {3, 4, 5}) EXPECT_EQ(doc.Obj(k).rfind(std::to_string(k) + " 0 obj\n<< /Length ", 0), 0u);
    EXPECT_EQ(doc.Obj(6), "6 0 obj\n<< /Type /Pages /Count 3 /Kids [7 0 R 8 0 R 9 0 R] >>\nendobj");
    for (int k : {7, 8, 9})
        EXPECT_EQ(doc.Obj(k), std::to_string(k) + " 0 obj\n<< /Type /Page /Parent 6 0 R /MediaBox [0 0 595 842]\n /Contents " +
                                  std::to_string(k - 4) + " 0 R /Resources << /Font << /F1 1 0 R /F2 2 0 R >> >> >>\nendobj");
    EXPECT_EQ(doc.Obj(10), "10 0 obj << /Type /Catalog /Pages 6 0 R >> endobj");
    // No picture: no Do operator anywhere.
    EXPECT_EQ(doc.Bytes().find(" Do Q"), std::string::npos);
}

TEST(PdfReport, PicturesAndLetterheadInObjectOrder) {
    TTempDir tmp;
    TPictureHost host;
    host.ProgDir = tmp.Path("x/prog");
    std::filesystem::create_directories(host.ProgDir);
    // A letterhead found beside the program and one two folders up; JPEG bytes pass through.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x50\x02\x53", 11) + std::string(30, '\0');
    WriteBytes(tmp.Path("x/prog/AntHeader.jpg"), jpeg);
    WriteBytes(tmp.Path("AntFooter.jpg"), jpeg);
    Fixture7Charts charts;
    TPdfDoc doc;
    TDistPdfExporter::BuildReport(doc, host, ExampleMetrics(0, 1), charts.Charts(), "", "");
    ASSERT_EQ(doc.Count(), 19);
    EXPECT_NE(doc.Obj(3).find("/Width 595 /Height 80\n"), std::string::npos);
    EXPECT_NE(doc.Obj(4).find("/DCTDecode"), std::string::npos);
    EXPECT_NE(doc.Obj(5).find("/Width 1100 /Height 300\n"), std::string::npos);
    for (int k = 6; k <= 11; ++k) EXPECT_NE(doc.Obj(k).find("/Width 530 /Height 220\n"), std::string::npos) << k;
    ASSERT_EQ(host.Draws.size(), 7u);
    const char* order[7] = {"chTotal", "chPS1", "chPS2", "chPS3", "chPS4", "chOCV", "chT"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(host.Draws[size_t(i)].Name, order[i]);
    EXPECT_NE(doc.Obj(16).find("/Contents 12 0 R /Resources << /Font << /F1 1 0 R /F2 2 0 R >> /XObject << /ImHdr 3 0 R "
                               "/ImFtr 4 0 R /ImTotal 5 0 R /ImPS1 6 0 R /ImPS2 7 0 R /ImPS3 8 0 R /ImPS4 9 0 R "
                               "/ImOCV 10 0 R /ImTemp 11 0 R >> >> >>"),
              std::string::npos);
    EXPECT_EQ(doc.Obj(19), "19 0 obj << /Type /Catalog /Pages 15 0 R >> endobj");

    // A missing chart is left out; its title is still there.
    TReportCharts some = charts.Charts();
    some.PS[2] = nullptr;
    some.Temp = nullptr;
    TPdfDoc doc2;
    TDistPdfExporter::BuildReport(doc2, host, ExampleMetrics(0, 1), some, tmp.Path("none.jpg"), "");
    EXPECT_EQ(doc2.Count(), 17);
    const std::string page2 = doc2.Obj(11);  // contents of page 2
    EXPECT_EQ(page2.find("/ImPS3"), std::string::npos);
    EXPECT_NE(page2.find("(PS3  Phase=50%  Share=25%)"), std::string::npos);
    EXPECT_NE(page2.find("/ImPS4 Do"), std::string::npos);
}

TEST(PdfReport, FrameAndFirstPage) {
    TDistPdfMetrics m = ExampleMetrics(2, 1.6);
    m.WQCModeName = "Mega Charge Aggressive (High C-rate)";
    TReportImages im;
    im.Hdr = im.Total = true;
    const TPdfContent p1 = ReportPage1(m, im);
    EXPECT_EQ(p1[0], "q 595 0 0 80 0 762 cm /ImHdr Do Q");
    EXPECT_EQ(p1[1], "0.094 0.165 0.306 rg");
    EXPECT_EQ(p1[2], "BT /F1 6 Tf 22.0 10.0 Td (WQSimRizadiRero v1.0   2024-03-07 09:05   Mega Charge Aggressive "
                     "\\(High C-rate\\)   Page 1/3) Tj ET");
    EXPECT_EQ(p1[5], "BT /F2 11 Tf 22.0 736.0 Td (Ondrix Charging \\(WQC\\) - Energy Station Simulation Report) Tj ET");
    // The whole mode name, on two lines; the rows below it move down by one.
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 698.0 Td (Mega Charge Aggressive) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 686.0 Td (\\(High C-rate\\)) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 193.0 674.0 Td (C-rate:) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 674.0 Td (1.6 C  Imax=156A) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 107.0 675.0 Td (60.0 kWh  [NCA]) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 107.0 639.0 Td (20->80%  36.0 kWh) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 650.0 Td (0/25/50/75 %) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 193.0 638.0 Td (IStep:) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 8 Tf 374.0 674.0 Td (Grid saving: 33%) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 8 Tf 22.0 624.0 Td (Total Output Current - 624 A peak) Tj ET"));
    EXPECT_TRUE(Has(p1, "q 551 0 0 162 22 454 cm /ImTotal Do Q"));
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 28.0 397.0 Td (WQC estimate:      9.0 min) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 28.0 385.0 Td (Saved: 5.4 min/session) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 28.0 373.0 Td (Annual: 65.7 hrs/yr) Tj ET"));
    EXPECT_EQ(Find(p1, "(Grid decoupling mode"), -1);
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 28.0 361.0 Td (psi_MC = 1.60) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 203.0 385.0 Td (Peak reduction: 33%) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 203.0 373.0 Td (BESS needed: 21.0 kWh) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 378.0 361.0 Td (Stress S = 2.75 \\(lim 3.5\\)) Tj ET"));
    // Boxes: rectangle, then the title in its colour, then black.
    const int box2 = Find(p1, "0.950 1.000 0.950 rg 197.0 356.0 165.0 76.0 re f");
    ASSERT_GE(box2, 0);
    EXPECT_EQ(p1[size_t(box2 + 2)], "0.0 0.5 0.0 rg");
    EXPECT_EQ(p1[size_t(box2 + 3)], "BT /F2 7 Tf 203.0 423.0 Td (GRID & INFRASTRUCTURE) Tj ET");

    // Without time saved the speed box shows the grey note instead.
    TDistPdfMetrics flat = ExampleMetrics(1, 1);
    flat.WQCModeName = "WQC Pulsed";  // fits its column: the rows keep their places
    const TPdfContent q = ReportPage1(flat, {});
    EXPECT_EQ(q[0], "0.094 0.165 0.306 rg");  // no letterhead
    // In the place of the two lines it stands for, clear of the "WQC ..." line at 397.
    EXPECT_TRUE(Has(q, "BT /F1 6 Tf 28.0 385.0 Td (\\(Grid decoupling mode\\)) Tj ET"));
    EXPECT_EQ(Find(q, "(Saved:"), -1);
    EXPECT_TRUE(Has(q, "BT /F1 7 Tf 193.0 686.0 Td (Pattern:) Tj ET"));
    EXPECT_EQ(Find(q, "/ImTotal"), -1);

    // The long mode name is whole on page 2.
    const TPdfContent p2 = ReportPage2(m, im);
    EXPECT_TRUE(Has(p2, "BT /F2 7 Tf 455.0 310.0 Td (Mega Charge Aggressive \\(High C-rate\\)) Tj ET"));
    EXPECT_TRUE(Has(p2, "BT /F2 7 Tf 475.0 298.0 Td (1.6 C) Tj ET"));
    EXPECT_EQ(Find(p2, "(Avg I:)"), -1);  // no finished run
}

TEST(PdfReport, ModeNameIsWholeOnTheFirstPage) {
    // Too wide for the configuration column, a name goes on two lines (the rows below move
    // down by one); a name that fits keeps the column as it was.
    const struct {
        std::string name, line1, line2;
    } cases[] = {
        {"WQC Pulsed", "WQC Pulsed", ""},
        {"WQC Pulsed - Mega Charge", "WQC Pulsed - Mega", "Charge"},
        {"WQC Grid Decoupling - Grid flat", "WQC Grid Decoupling -", "Grid flat"},
        // One word wider than the column is broken by characters, not bytes.
        {"\xC3\x9C" + std::string(30, 'x'), "?" + std::string(22, 'x'), std::string(8, 'x')},
    };
    for (const auto& c : cases) {
        TDistPdfMetrics m = ExampleMetrics(0, 1);
        m.WQCModeName = c.name;
        const TPdfContent p1 = ReportPage1(m, {});
        EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 698.0 Td (" + c.line1 + ") Tj ET")) << c.name;
        const double patternY = c.line2.empty() ? 686 : 674;
        if (!c.line2.empty()) {
            EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 278.0 686.0 Td (" + c.line2 + ") Tj ET")) << c.name;
        }
        EXPECT_TRUE(Has(p1, FormatInv("BT /F1 7 Tf 193.0 %.1f Td (Pattern:) Tj ET", patternY))) << c.name;
        EXPECT_TRUE(Has(p1, FormatInv("BT /F1 7 Tf 193.0 %.1f Td (IStep:) Tj ET", patternY - 36))) << c.name;
        // Whole in the footer too.
        EXPECT_NE(p1[1].find(PS(c.name)), std::string::npos) << c.name;
    }
}

TEST(PdfReport, RunClaimsFollowTheirFigures) {
    // A run that reached its target over the window, slower than CC/CV and with more SEI
    // growth: "actual", the time lost in the place of the saving, and signs from the figures.
    TDistPdfMetrics m = ExampleMetrics(0, 1);
    m.HasRealSim = m.RunScored = true;
    m.tWQC_min = 33.3;
    m.TimeSavedMin = 0;
    m.TimeLostMin = 18.9;
    m.AnnualLostHrs = 230;
    m.SEIReduction = -13;
    m.CycleGain = -11.5;
    const TPdfContent p1 = ReportPage1(m, {});
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 28.0 397.0 Td (WQC actual:      33.3 min) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 28.0 385.0 Td (Lost: 18.9 min/session) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 28.0 373.0 Td (Annual: 230.0 hrs/yr lost) Tj ET"));
    EXPECT_EQ(Find(p1, "(Saved:"), -1);
    EXPECT_EQ(Find(p1, "(Grid decoupling mode"), -1);
    EXPECT_TRUE(Has(p1, "BT /F1 7 Tf 378.0 409.0 Td (SEI growth: ~13% more) Tj ET"));
    EXPECT_TRUE(Has(p1, "BT /F2 7 Tf 378.0 397.0 Td (Cycle life: -12%) Tj ET"));
    EXPECT_EQ(Find(p1, "(Cycle life: +"), -1);
    const TPdfContent p3 = ReportPage3(m, {});
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 340.0 630.0 Td (~13% more) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 450.0 630.0 Td (~-12% cycle life) Tj ET"));  // not highlighted

    // A run that did not reach its target is no "actual" WQC time.
    m.RunScored = false;
    EXPECT_TRUE(Has(ReportPage1(m, {}), "BT /F1 7 Tf 28.0 397.0 Td (WQC estimate:      33.3 min) Tj ET"));
}

TEST(PdfReport, SpeedRowSameSlowerFaster) {
    const struct {
        double tStd, tWQC, saved;
        std::string text;
        bool green;
    } cases[] = {
        {10, 10.1, 0, "Same speed", false},
        {10, 10.3, 0, "+0.3 min  \\(3% slower\\)", false},
        {14.4, 9, 5.4, "-5.4 min  \\(38% faster\\)", true},
    };
    for (const auto& c : cases) {
        TDistPdfMetrics m = ExampleMetrics(0, 1);
        m.tStd_min = c.tStd;
        m.tWQC_min = c.tWQC;
        m.TimeSavedMin = c.saved;
        const TPdfContent p3 = ReportPage3(m, {});
        const std::string font = c.green ? "/F2" : "/F1";
        EXPECT_TRUE(Has(p3, "BT " + font + " 7 Tf 450.0 700.0 Td (" + c.text + ") Tj ET")) << c.text;
        EXPECT_EQ(Has(p3, "0.950 0.980 0.950 rg 22.0 698.0 551.0 14.0 re f"), c.green) << c.text;
    }
}

TEST(PdfReport, BusinessTableRows) {
    TDistPdfMetrics m = ExampleMetrics(2, 1.6);
    const TPdfContent p3 = ReportPage3(m, {});
    EXPECT_TRUE(Has(p3, "0.094 0.165 0.306 rg 22.0 712.0 551.0 14.0 re f"));
    EXPECT_TRUE(Has(p3, "1 1 1 rg"));
    EXPECT_TRUE(Has(p3, "BT /F2 7 Tf 180.0 714.0 Td (CC/CV \\(Baseline\\)) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 26.0 700.0 Td (Charge time \\(20->80%\\)) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F2 7 Tf 450.0 686.0 Td (65.7 hrs/yr \\(2x/day\\)) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 340.0 672.0 Td (100 kW \\(fixed\\)) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 450.0 658.0 Td (Grid peak decoupled) Tj ET"));  // never highlighted
    EXPECT_FALSE(Has(p3, "0.950 0.980 0.950 rg 22.0 656.0 551.0 14.0 re f"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 26.0 574.0 Td (Stress factor S) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F2 7 Tf 450.0 574.0 Td (SAFE \\(< 3.5 limit\\)) Tj ET"));
    EXPECT_TRUE(Has(p3, "0.20 w 22.0 570.0 m 573.0 570.0 l S"));
    EXPECT_TRUE(Has(p3, "0.80 w 22.0 568.0 m 573.0 568.0 l S"));
    EXPECT_TRUE(Has(p3, "BT /F2 8 Tf 22.0 550.0 Td (WQC Mode Analysis) Tj ET"));
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 22.0 536.0 Td (Mega Charge: All PS synchronized. C-rate=1.6. Battery tau >> "
                        "period.) Tj ET"));

    // S = 3.5 exactly: a warning, not highlighted.
    m.StressS = 3.5;
    const TPdfContent w = ReportPage3(m, {});
    EXPECT_TRUE(Has(w, "BT /F1 7 Tf 450.0 574.0 Td (WARNING) Tj ET"));
    EXPECT_FALSE(Has(w, "0.950 0.980 0.950 rg 22.0 572.0 551.0 14.0 re f"));
}

TEST(PdfReport, ModeTextsAndBlocks) {
    TDistPdfMetrics m = ExampleMetrics(0, 1);
    m.CycleAnalysis = "--- WQC Cycle Analysis ---\r\nLUT avg ratio:   0.4375\r\n\r\n  \xE2\x86\x92 Charge time \xE2\x89\x88 9 min";
    m.BmsWarningText = "\xE2\x9A\xA0 BMS: period too short\r\nKeep \xE2\x89\xA5 200 ms";
    // Mode 0: its sentence, and no block even though both texts are there.
    const TPdfContent p0 = ReportPage3(m, {});
    EXPECT_TRUE(Has(p0, "BT /F1 7 Tf 22.0 536.0 Td (WQC Pulsed: Sinusoidal current, phase offsets 0/5/10/15%. BESS "
                        "buffered.) Tj ET"));
    EXPECT_EQ(Find(p0, "LUT avg"), -1);
    EXPECT_EQ(Find(p0, "BMS"), -1);
    EXPECT_EQ(Find(p0, "0.800 0.100 0.100 rg"), -1);

    m.WQCMode = 1;
    EXPECT_TRUE(Has(ReportPage3(m, {}), "BT /F1 7 Tf 22.0 536.0 Td (Grid Decoupling: Phase offsets 0/25/50/75% -> flat "
                                         "DC total. Constant 100 kW grid.) Tj ET"));
    m.WQCMode = -1;  // no mode selected: no sentence
    EXPECT_EQ(Find(ReportPage3(m, {}), "536.0 Td"), -1);

    m.WQCMode = 2;
    const TPdfContent p2 = ReportPage3(m, {});
    // "---" is a thin rule, then regular text, an empty line of 4 points, a bold dark-blue
    // arrow line with its symbols replaced, then the red warning lines.
    const int rule = Find(p2, "0.20 w 22.0 527.0 m 573.0 527.0 l S");
    ASSERT_GE(rule, 0);
    EXPECT_EQ(Find(p2, "WQC Cycle Analysis ---"), -1);
    EXPECT_EQ(p2[size_t(rule + 1)], "BT /F1 7 Tf 22.0 518.0 Td (LUT avg ratio:   0.4375) Tj ET");
    EXPECT_EQ(p2[size_t(rule + 2)], "0.094 0.165 0.306 rg");
    EXPECT_EQ(p2[size_t(rule + 3)], "BT /F2 7 Tf 22.0 504.0 Td (-> Charge time ~ 9 min) Tj ET");
    EXPECT_EQ(p2[size_t(rule + 4)], "0 0 0 rg");
    EXPECT_EQ(p2[size_t(rule + 5)], "0.800 0.100 0.100 rg");
    EXPECT_EQ(p2[size_t(rule + 6)], "BT /F1 7 Tf 22.0 490.0 Td (! BMS: period too short) Tj ET");
    EXPECT_EQ(p2[size_t(rule + 7)], "BT /F1 7 Tf 22.0 480.0 Td (Keep >= 200 ms) Tj ET");
    EXPECT_EQ(p2[size_t(rule + 8)], "0 0 0 rg");
    // Technical reference follows 18 points further down, its rule above the title.
    EXPECT_EQ(p2[size_t(rule + 9)], "0.30 w 22.0 462.0 m 573.0 462.0 l S");
    EXPECT_EQ(p2[size_t(rule + 11)], "BT /F2 8 Tf 22.0 452.0 Td (Technical Reference) Tj ET");
}

TEST(PdfReport, TextBlocksStopAtTheSixtyPointFloor) {
    TDistPdfMetrics m = ExampleMetrics(2, 1.6);
    for (int i = 1; i <= 80; ++i) m.CycleAnalysis += "L" + std::to_string(i) + "\n";
    m.BmsWarningText = "warning";
    const TPdfContent p3 = ReportPage3(m, {});
    // From y 524 down by 10: the 47th line is at 64, after it y falls below 60.
    EXPECT_TRUE(Has(p3, "BT /F1 7 Tf 22.0 64.0 Td (L47) Tj ET"));
    EXPECT_EQ(Find(p3, "(L48)"), -1);
    EXPECT_EQ(Find(p3, "(warning)"), -1);  // y is not above 60 any more
    EXPECT_TRUE(Has(p3, "0.800 0.100 0.100 rg"));
}

TEST(PdfReport, TextWidthsOfTheTwoFonts) {
    const struct {
        std::string text;
        bool bold;
        double size, width;
    } cases[] = {
        {"W", true, 10, 9.44},
        {"iiii", false, 10, 8.88},
        {"Mode:", false, 7, 7 * (833 + 556 + 556 + 556 + 278) / 1000.0},
        {" \t(", true, 10, 6.11},             // the tab is dropped, as on the page
        {"\xC3\xA9\xE2\x82\xAC", false, 10, 11.12},  // each character as one "?"
        {"", true, 10, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(PdfTextWidth(c.text, c.bold, c.size), c.width, 1e-9) << c.text;
    EXPECT_EQ(PdfWrapText("a  b", false, 10, 100), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(PdfWrapText("", false, 10, 100), (std::vector<std::string>{""}));
    EXPECT_EQ(PdfWrapText("WWW WW", true, 10, 30), (std::vector<std::string>{"WWW", "WW"}));
}

TEST(PdfReport, SymbolTable) {
    EXPECT_EQ(ReportSymbolsToAscii("a\xE2\x86\x92" "b \xC3\x97 \xCF\x84 \xE2\x89\xA5 \xE2\x89\xA4 \xE2\x9A\xA0 \xE2\x9C\x93 "
                                   "| \xE2\x89\x88 \xE2\x80\x94 \xE2\x80\x93 \xE2\x82\xAC"),
              "a->b x tau >= <= ! OK / ~ - - \xE2\x82\xAC");
}

TEST(PdfReport, FinishedFileForIndependentTools) {
    TTempDir tmp;
    TPictureHost host;
    host.ProgDir = tmp.Root();
    Fixture7Charts charts;
    for (TChart* c : {&charts.total, &charts.ps1, &charts.ocv}) c->AddSeries("s", TSeriesKind::Line)->Color = clYellow;
    TDistPdfMetrics m = ExampleMetrics(2, 1.6);
    m.CycleAnalysis = "--- WQC Cycle Analysis ---\r\nLUT avg ratio:   0.4375  (sum(4 pts)/N)";
    // Text from anywhere: names with accents, symbols, parentheses, backslashes, controls.
    m.VehicleMake = "\xC5\xA0koda (\xE2\x9A\xA1)";
    m.VehicleModel = "Enyaq\\iV\t\xF0\x9F\x94\x8B";
    m.VehicleTrim = "\xE6\x97\xA5\xE6\x9C\xAC \xFF broken";
    m.IStepText = "0,0; 0.3,156 \xE2\x80\x94 ok";
    // A finished run that reached its target: its measured peak is named beside the limit on
    // page 1 and on page 2.
    m.HasRealSim = m.RunScored = true;
    m.RealAvgI = 512.3;
    m.RealPeakI = 685.64;
    m.RealEnergyKWh = 36;
    const std::string path = tmp.Path("report.pdf");
    ASSERT_TRUE(TDistPdfExporter::ExportToPdf(host, path, m, charts.Charts()));

    std::string out;
    EXPECT_TRUE(QpdfClean(path, &out)) << out;
    const std::string text = PdfText(path);
    for (const char* s : {"Ondrix Charging (WQC) - Energy Station Simulation Report",
                          "Power Source Detail - Individual PS Outputs", "WQC vs CC/CV - Business Case Analysis",
                          "Page 1/3", "Page 2/3", "Page 3/3", "?koda (?) Enyaq\\iV?", "Charge time (20->80%)",
                          "Annual time saved", "Grid peak demand", "BESS requirement", "Grid energy",
                          "SEI layer growth", "Charge efficiency", "Ohmic heat (pack)", "CO2 saving (EU grid)",
                          "Stress factor S", "CC/CV baseline:", "14.4 min", "WQC actual:", "9.0 min",
                          "Saved: 5.4 min/session", "Annual: 65.7 hrs/yr", "BESS needed: 21.0 kWh",
                          "Grid saving: 33%", "LUT avg ratio:", "Technical Reference", "Mega Charge Aggressive",
                          "(High C-rate)", "Total Output Current - 624 A peak",
                          "(limit: 4 sources x 156 A; measured peak of the run: 685.6 A)", "685.6 A",
                          "(measured in the run)"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // Nothing is printed over anything else, on any page.
    for (int page = 1; page <= 3; ++page) {
        const std::vector<TWordBox> words = PdfWordBoxes(path, page);
        EXPECT_GT(words.size(), 40u) << page;
        for (const std::string& hit : OverlappingWords(words)) ADD_FAILURE() << "page " << page << ": " << hit;
    }

    const TToolResult r = RunTool("pdftoppm -r 20 -png " + Quote(path) + " " + Quote(tmp.Path("page")));
    EXPECT_EQ(r.Status, 0) << r.Output;
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(FileExists(tmp.Path("page-" + std::to_string(p) + ".png"))) << p;
    EXPECT_FALSE(FileExists(tmp.Path("page-4.png")));
}

TEST(PdfReport, WriteErrorsPropagateAndKeepTheOldFile) {
    TTempDir tmp;
    THeadlessHost host;
    Fixture7Charts charts;
    EXPECT_THROW(TDistPdfExporter::ExportToPdf(host, tmp.Path("gone/r.pdf"), ExampleMetrics(0, 1), charts.Charts()),
                 EFileError);
    EXPECT_FALSE(FileExists(tmp.Path("gone/r.pdf")));
}
