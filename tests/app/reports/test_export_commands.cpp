// The export buttons of the window: "Export CSV" into the documents folder, "Export PDF" and
// "Export Run CSV" through the save dialog, with their messages and their behaviour on file
// errors.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "common/TextFile.h"
#include "support/TempDir.h"
#include "reports/CsvExport.h"
#include "reports/RunCsvExport.h"
#include "reports/ReportTestUtil.h"
#include "support/FormFixture.h"

namespace {
// The window on a host that draws pictures and records the save dialog it was shown.
class ExportWindow : public FormFixture {
protected:
    // The dialog's fields are copied before handing over to the base host. When no reply is
    // queued, the tests treat the call as cancelled, and the copy still shows what was offered.
    struct RecordingHost : TPictureHost {
        // An empty Title in this copy is what the tests read as "no dialog was shown".
        TSaveDialog Shown{"shown"};
        bool ExecuteSaveDialog(TSaveDialog& dlg) override {
            Shown.Title = dlg.Title;
            Shown.Filter = dlg.Filter;
            Shown.DefaultExt = dlg.DefaultExt;
            Shown.FileName = dlg.FileName;
            Shown.OverwritePrompt = dlg.OverwritePrompt;
            return TPictureHost::ExecuteSaveDialog(dlg);
        }
    } pictures;

    // The recording host runs after the base set-up and takes over its folders, so exports land in
    // the same temporary tree.
    void SetUp() override {
        FormFixture::SetUp();
        pictures.DataDir = host.DataDir;
        pictures.ConfigDir = host.ConfigDir;
        pictures.Home = host.Home;
        pictures.Documents = host.Documents;
        pictures.ProgDir = host.ProgDir;
        Application().SetHost(&pictures);
    }

    std::string ExportDir() const { return (tmp / "docs" / "wq_preview_export").string(); }
    std::string Csv() const { return ReadBytes(ExportDir() + "/preview.csv"); }
    // Clicks as the view does: through the dispatcher that shows an error's message.
    void Click(TButton* b) { Application().Dispatch([b] { b->Click(); }); }

    // The fields are set directly instead of through Apply Pack. The PDF export refuses to run
    // until FPackLoaded is true.
    void ApplyTestPack() {
        f->FPackLoaded = true;
        f->FActivePack.Make = "Tesla";
        f->FActivePack.ModelName = "Model 3";
        f->FActivePack.Trim = "Long Range AWD";
        f->FActivePack.ChemHint = "NCA";
        f->FActivePack.UsableKWh = 60;
        f->FActivePack.NominalV = 400;
        f->FActivePack.EstMaxKW = 150;
        f->FActivePack.BmsTauMs = 400;
    }

    // A short run of the window to its end, on the host's clock.
    void RunShortSession() {
        // In the chemistry tests 60 in EdTotalMs gives 3600 s, so 0.1 here is a 6 s session.
        ApplyTestPack();
        f->edInitSOC->SetText("20");
        f->edTargetSOC->SetText("80");
        f->EdTotalMs->SetText("0.1");
        f->btnStart->Click();
        // Each timer fire advances the host clock by 30 ms. The cap of 100000 fires ends the loop
        // even if the run never stops.
        for (int n = 0; f->FIsRunning && n < 100000; ++n) {
            pictures.NowMs += 30;
            f->tmPlay->Fire();
        }
    }

    // The count is of CRLF terminators; the search resumes two characters past each, so "\r\n\r\n"
    // counts as two lines.
    static size_t CountLines(const std::string& s) {
        size_t n = 0;
        for (size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(ExportWindow, CsvBeforeAnyRunHoldsTheHeaderAndPicturesAtScreenSize) {
    ASSERT_TRUE(f->FWave.empty());
    f->chWave->ScreenWidth = 410;
    f->chWave->ScreenHeight = 150;
    f->chTotal->ScreenWidth = 900;
    f->chTotal->ScreenHeight = 260;
    Click(f->btnExport);
    EXPECT_EQ(pictures.LastMessage(), "Export ok: " + ExportDir());
    // A UTF-8 byte-order mark precedes the header, and no rows follow because there is no wave
    // yet.
    EXPECT_EQ(Csv(), "\xEF\xBB\xBFt,I,V,SEI\r\n");
    for (const auto& [name, w, h] : {std::tuple{"wave.bmp", 410, 150}, std::tuple{"I.bmp", 900, 260}}) {
        const std::string bmp = ReadBytes(ExportDir() + "/" + name);
        EXPECT_EQ(bmp.substr(0, 2), "BM") << name;
        // A 54-byte header plus 24-bit rows padded to four bytes. For example, 410 × 3 = 1230 pads
        // to 1232, and × 150 + 54 gives 184854 bytes; 900 × 3 = 2700 needs no padding.
        EXPECT_EQ(bmp.size(), 54 + size_t((w * 3 + 3) & ~3) * size_t(h)) << name;
    }
    ASSERT_EQ(pictures.Draws.size(), 2u);
    EXPECT_EQ(pictures.Draws[0].Name, "chWave");
    EXPECT_EQ(pictures.Draws[1].Name, "chTotal");
}

TEST_F(ExportWindow, CsvRowsUseAPointAndStopAt200001) {
    // With a comma as the locale separator, the rows below must still use a point.
    ScopedDecimalSeparator comma(',');
    f->FWave = {0, 1.5, -2, 1e-7};
    f->FFs = 1000;
    Click(f->btnExport);
    // Time is the index over FFs (3 / 1000 = 0.003), and V is 1 + 0.005 × I (1.5 gives 1.0075, -2
    // gives 0.99). The value 1e-7 prints as zero in six decimals.
    EXPECT_EQ(Csv(), "\xEF\xBB\xBFt,I,V,SEI\r\n"
                     "0.000000,0.000000,1.000000,0.000000\r\n"
                     "0.001000,1.500000,1.007500,0.000000\r\n"
                     "0.002000,-2.000000,0.990000,0.000000\r\n"
                     "0.003000,0.000000,1.000000,0.000000\r\n");

    // For both lengths the last row is index 200000 at t = 200000 / 100 = 2000 s, with V = 1 +
    // 0.005 × 7 = 1.035. That makes 200001 rows after the header, however long the wave.
    for (size_t n : {size_t(200001), size_t(250000)}) {
        f->FWave.assign(n, 2.0);
        f->FWave[200000] = 7;
        f->FFs = 100;
        Click(f->btnExport);
        const std::string csv = Csv();
        EXPECT_EQ(CountLines(csv), 1 + kPreviewCsvMaxRows) << n;
        const std::string last = "2000.000000,7.000000,1.035000,0.000000\r\n";
        EXPECT_EQ(csv.compare(csv.size() - last.size(), last.size(), last), 0) << n;
    }
}

TEST_F(ExportWindow, CsvFolderThatCannotBeMadeShowsTheError) {
    // The documents "folder" is a file: nothing can be created below it (also as root).
    WriteBytes((tmp / "docs-file").string(), "x");
    pictures.Documents = (tmp / "docs-file").string();
    Click(f->btnExport);
    ASSERT_EQ(pictures.Messages.size(), 1u);
    EXPECT_EQ(pictures.Messages[0].Type, TMsgDlgType::Error);
    // The error message names the path that could not be used.
    EXPECT_NE(pictures.LastMessage().find("docs-file"), std::string::npos) << pictures.LastMessage();
}

TEST_F(ExportWindow, CsvOnAFullDiskKeepsThePreviousExport) {
    f->FWave = {1, 2, 3};
    Click(f->btnExport);
    const std::string previous = Csv();
    ASSERT_FALSE(previous.empty());
    pictures.Messages.clear();

    f->FWave.assign(100000, 5.0);  // about 4 MB of table
    {
        FileSizeLimit limit(2 * 1024 * 1024);  // the pictures fit, the table does not
        // The limit is lifted when the block ends, before the file is read back.
        Click(f->btnExport);
    }
    ASSERT_EQ(pictures.Messages.size(), 1u);
    EXPECT_EQ(pictures.Messages[0].Type, TMsgDlgType::Error);
    // The earlier CSV is intact, and no file with ".tmp" in its name is left in the folder.
    EXPECT_EQ(Csv(), previous);
    for (const auto& e : std::filesystem::directory_iterator(ExportDir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ExportWindow, PdfNeedsAPackAndOffersTheDialog) {
    Click(f->btnExportPDF);
    EXPECT_EQ(pictures.LastMessage(), "Please apply a pack first.");
    // Without a pack no save dialog is offered at all.
    EXPECT_TRUE(pictures.Shown.Title.empty());

    ApplyTestPack();
    pictures.Messages.clear();
    Click(f->btnExportPDF);  // cancelled: nothing else happens
    EXPECT_TRUE(pictures.Messages.empty());
    EXPECT_TRUE(pictures.Draws.empty());
    EXPECT_EQ(pictures.Shown.Title, "Export WQC Report PDF");
    EXPECT_EQ(pictures.Shown.Filter, "PDF Files (*.pdf)|*.pdf");
    EXPECT_EQ(pictures.Shown.DefaultExt, "pdf");
    // The PDF dialog asks nothing before overwriting, unlike the run CSV's dialog.
    EXPECT_FALSE(pictures.Shown.OverwritePrompt);
    const std::string& name = pictures.Shown.FileName;
    // The suggested name matches the pattern's length: the fixed 17-character prefix, eight date
    // digits at positions 17 to 24, '_' at 25, four time digits, then ".pdf" from 30.
    ASSERT_EQ(name.size(), std::string("WQSim_RizadiRero_yyyymmdd_hhmm.pdf").size()) << name;
    EXPECT_EQ(name.rfind("WQSim_RizadiRero_", 0), 0u);
    EXPECT_EQ(name[25], '_');
    EXPECT_EQ(name.substr(30), ".pdf");
}

TEST_F(ExportWindow, PdfReportFromTheWindow) {
    ApplyTestPack();
    f->edInitSOC->SetText("20");
    f->edTargetSOC->SetText("80");
    f->edPS1Phase->SetText("0");
    f->edPS2Phase->SetText("5");
    f->edPS3Phase->SetText("50");
    f->edPS4Phase->SetText("75");
    f->edtIStep->SetText("0,0; 0.3,250");
    // A chemistry template in mode 2 gives the cycle analysis and the BMS warning.
    f->cbWQCMode->SetItemIndex(2);
    f->FMegaCRate = 1.6;
    f->FChemValid = true;
    f->FChemLUT = {0, 0.5, 1, 0.25};
    f->FChemCycleMs = 1000;
    f->EdLUTDur->SetText("");
    const std::string path = (tmp / "report.pdf").string();
    // The queued path answers the next save dialog.
    pictures.SaveReplies.push_back(path);
    Click(f->btnExportPDF);

    EXPECT_EQ(pictures.LastMessage(), "PDF report saved to:\r\n" + path);
    EXPECT_FALSE(pictures.Busy);
    // The report draws seven pictures.
    EXPECT_EQ(pictures.Draws.size(), 7u);
    std::string out;
    // Any output of the file check is collected in out for the failure message.
    EXPECT_TRUE(QpdfClean(path, &out)) << out;
    const std::string text = PdfText(path);
    for (const char* s : {"Tesla Model 3", "Long Range AWD", "0/5/50/75 %", "0,0; 0.3,250", "LUT avg ratio:",
                          "BMS WARNING", "Mega Charge Aggressive"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST_F(ExportWindow, PdfWriteErrorIsShownAndTheCursorRestored) {
    ApplyTestPack();
    const std::string path = (tmp / "r.pdf").string();
    WriteBytes(path, "previous");
    // The folder "missing" does not exist, so the report cannot be written there.
    pictures.SaveReplies.push_back((tmp / "missing" / "r.pdf").string());
    Click(f->btnExportPDF);
    ASSERT_EQ(pictures.Messages.size(), 1u);
    EXPECT_EQ(pictures.Messages[0].Type, TMsgDlgType::Error);
    // Busy is false again after the failure, so the busy cursor was restored.
    EXPECT_FALSE(pictures.Busy);

    pictures.Messages.clear();
    pictures.SaveReplies.push_back(path);
    {
        FileSizeLimit limit(4 * 1024);  // below the report's size even with its pictures compressed
        Click(f->btnExportPDF);
    }
    ASSERT_EQ(pictures.Messages.size(), 1u);
    EXPECT_EQ(pictures.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_FALSE(pictures.Busy);
    // The failed write under the size limit left the earlier file as it was.
    EXPECT_EQ(ReadBytes(path), "previous");
}

namespace {
// The numbers of one CSV row.
std::vector<double> RowValues(const std::string& row) {
    // std::stod reads up to the first character it cannot use, so the '\r' left when the file is
    // split on '\n' does no harm.
    std::vector<double> v;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, ',')) v.push_back(std::stod(cell));
    return v;
}
}  // namespace

TEST_F(ExportWindow, RunCsvOnlyWithARunAndFromItsTrace) {
    TButton* b = f->btnExportRunCsv;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Caption(), "Export Run CSV");
    EXPECT_EQ(b->Parent(), f->btnExport->Parent());  // beside "Export CSV"
    // The button stays disabled until a run has produced points.
    EXPECT_FALSE(b->Enabled());
    Click(b);  // reached anyway (from code): says why nothing happens, asks for no file
    EXPECT_EQ(pictures.LastMessage(), "No run to export yet: start a run first.");
    EXPECT_TRUE(pictures.Shown.Title.empty());

    RunShortSession();
    // The 6 s run is expected to leave more than 100 trace points.
    ASSERT_GT(f->FSessionCount, 100);
    EXPECT_TRUE(b->Enabled());
    pictures.Messages.clear();
    Click(b);  // cancelled: no file, no message
    EXPECT_TRUE(pictures.Messages.empty());
    EXPECT_EQ(pictures.Shown.Title, "Export Run CSV");
    EXPECT_EQ(pictures.Shown.Filter, "CSV Files (*.csv)|*.csv");
    EXPECT_EQ(pictures.Shown.DefaultExt, "csv");
    // Unlike the PDF dialog, this one asks before overwriting.
    EXPECT_TRUE(pictures.Shown.OverwritePrompt);
    EXPECT_EQ(pictures.Shown.FileName.rfind("WQSim_Run_", 0), 0u) << pictures.Shown.FileName;

    ScopedDecimalSeparator comma(',');  // the file keeps its point
    const std::string path = (tmp / "run.csv").string();
    pictures.SaveReplies.push_back(path);
    Click(b);
    const int n = f->FSessionCount;
    EXPECT_EQ(pictures.LastMessage(), "Run exported (" + std::to_string(n) + " points) to:\r\n" + path);
    const std::string csv = ReadBytes(path);
    // The file starts with the byte-order mark, the header and a CRLF.
    ASSERT_EQ(csv.rfind(std::string(kUtf8Bom) + std::string(kRunCsvHeader) + "\r\n", 0), 0u);
    EXPECT_EQ(CountLines(csv), size_t(n) + 1);
    // Every row is its trace point: time, total, voltage, SOC in %, temperature, the four
    // sources (which add up to the total) and the band of the interval around the total.
    std::stringstream lines(csv.substr(csv.find("\r\n") + 2));
    std::string line;
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(std::getline(lines, line)) << k;
        const std::vector<double> v = RowValues(line);
        ASSERT_EQ(v.size(), 11u) << line;
        const size_t j = size_t(k);
        // The tolerances are half a unit in the fourth decimal for time and in the third for the
        // other values, allowing for values rounded when written.
        ASSERT_NEAR(v[0], f->FSessionT[j], 5e-5) << k;
        ASSERT_NEAR(v[1], f->FSessionI[j], 5e-4) << k;
        ASSERT_NEAR(v[2], f->FSessionV[j], 5e-4) << k;
        ASSERT_NEAR(v[3], 100 * f->FSessionSOC[j], 5e-4) << k;
        ASSERT_NEAR(v[4], f->FSessionTemp[j], 5e-4) << k;
        // Four source cells plus the total, each off by up to 5e-4, give 5 × 5e-4 = 2.5e-3.
        ASSERT_NEAR(v[5] + v[6] + v[7] + v[8], v[1], 2.5e-3) << k;
        ASSERT_NEAR(v[9], f->FSessionIMin[j], 5e-4) << k;
        ASSERT_NEAR(v[10], f->FSessionIMax[j], 5e-4) << k;
        ASSERT_LE(v[9], v[1]) << k;
        ASSERT_GE(v[10], v[1]) << k;
    }
    // The state of charge climbs from the start of the window.
    EXPECT_NEAR(f->FSessionSOC[0], 0.2, 0.01);
    EXPECT_GT(f->FSessionSOC[size_t(n - 1)], f->FSessionSOC[0]);
    // Halfway through the run the first source carries current.
    EXPECT_GT(f->FSessionPSI[0][size_t(n / 2)], 0);

    // Resetting clears the run, so the button is disabled again.
    f->btnReset->Click();
    EXPECT_FALSE(b->Enabled());
}

TEST_F(ExportWindow, RunCsvWriteErrorIsShownAndKeepsTheOldFile) {
    RunShortSession();
    const std::string path = (tmp / "run.csv").string();
    WriteBytes(path, "previous");
    // The first pass fails on a missing folder, the second on a 1 KiB size limit over the existing
    // file.
    for (const bool fullDisk : {false, true}) {
        pictures.Messages.clear();
        pictures.SaveReplies.push_back(fullDisk ? path : (tmp / "missing" / "run.csv").string());
        {
            // RLIM_INFINITY sets no limit, so the first pass fails only on the missing folder.
            FileSizeLimit limit(fullDisk ? 1024 : RLIM_INFINITY);
            Click(f->btnExportRunCsv);
        }
        ASSERT_EQ(pictures.Messages.size(), 1u) << fullDisk;
        EXPECT_EQ(pictures.Messages[0].Type, TMsgDlgType::Error) << fullDisk;
        EXPECT_EQ(pictures.LastMessage().rfind("Run CSV export failed:\r\n", 0), 0u) << pictures.LastMessage();
        // Neither failure touched the earlier file.
        EXPECT_EQ(ReadBytes(path), "previous");
    }
}
