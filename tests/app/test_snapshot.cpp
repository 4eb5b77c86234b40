// The window's settings snapshot: what GetUiSnapshot reads from the controls, what
// ApplyUiSnapshot writes back, and the start-up that seeds the data folder and restores
// the last session through the facade.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/Debug.h"
#include "common/TextFile.h"
#include "support/FormFixture.h"

namespace fs = std::filesystem;

namespace {
class Snapshot : public FormFixture {
protected:
    std::string InData(const std::string& rel) const { return host.DataDir + "/OndrixPreview/" + rel; }
    TUiSnapshot Applied(const std::function<void(TUiSnapshot&)>& edit) {
        TUiSnapshot s = f->GetUiSnapshot();
        edit(s);
        f->ApplyUiSnapshot(s);
        return s;
    }
};
}  // namespace

TEST_F(Snapshot, StartUpSeedsTheHostsDataFolderAndAppliesTheSeedSession) {
    for (const char* rel : {"patterns/sinus_51min_zero.wqpat", "chem/lfp_default.wqchem", "defaults/lab_rig_v1.wqdef",
                            "defaults/lab_rig_v1.wqcal", "sessions/seed.wqsim"})
        EXPECT_TRUE(FileExists(InData(rel))) << rel;
    EXPECT_EQ(f->Facade().GetLastSessionFile(), InData("sessions/seed.wqsim"));

    // The seed session as the controls show it: 1000 Hz is a 1 ms tick, 3600 s is 60 min.
    EXPECT_EQ(f->edtFs->Text(), "1");
    EXPECT_EQ(f->EdTotalMs->Text(), "60");
    EXPECT_EQ(f->EdSineMax->Text(), "120");
    EXPECT_EQ(f->edTempmax->Text(), "55");
    EXPECT_FALSE(f->chkIRamp->Checked());
    EXPECT_EQ(f->cbIShape->ItemIndex(), 0);  // "linear" is the list's "Linear"
    EXPECT_EQ(f->edtRU->Text(), "0");
    EXPECT_EQ(f->edtRD->Text(), "0");
    ASSERT_NE(f->GChem, nullptr);
    EXPECT_EQ(f->GChem->FCell->FCapacityAh, TChemRoot::CreateDefaultLFP()->FCell->FCapacityAh);
}

TEST_F(Snapshot, GetUiSnapshotReadsTheControlsWithTheirDefaults) {
    f->edtFs->SetText("4");
    f->EdTotalMs->SetText("2");
    f->EdSineMax->SetText("7.5");
    f->chkIRamp->SetChecked(true);
    f->cbIShape->SetItemIndex(2);
    f->edtRU->SetText("12");
    f->edtRD->SetText("x");
    f->edtIStep->SetText("0,0; 1,5");
    TUiSnapshot s = f->GetUiSnapshot();
    EXPECT_EQ(s.FsHz, 250);
    EXPECT_EQ(s.TTotalS, 120);
    EXPECT_EQ(s.IMaxA, 7.5);
    EXPECT_EQ(s.CC_A, 7.5);
    EXPECT_EQ(s.CC_DurS, 72);
    EXPECT_EQ(s.CV_DurS, 48);
    EXPECT_EQ(s.VMaxV, 5.0);
    EXPECT_EQ(s.Vt, 5.0);
    EXPECT_EQ(s.TMaxC, 55.0);
    EXPECT_EQ(s.CV_V, 3.6);
    EXPECT_TRUE(s.IRampEnabled);
    EXPECT_EQ(s.IRampShape, "Parapolik");
    EXPECT_EQ(s.IRampUpS, 12);
    EXPECT_EQ(s.IRampDownS, 0);
    EXPECT_EQ(s.IStepText, "0,0; 1,5");
    EXPECT_EQ(s.VRampShape, "linear");
    EXPECT_EQ(s.PatternFile, "patterns\\sinus_51min_zero.wqpat");
    EXPECT_EQ(s.CalFile, "defaults\\lab_rig_v1.wqcal");

    // Texts that are not numbers and an empty selection.
    Application().Dispatch([&] { f->edtFs->SetText(""); });  // the retiming handler refuses it; the text stays
    f->EdTotalMs->SetText("abc");
    f->EdSineMax->SetText("");
    f->cbIShape->SetItemIndex(-1);
    s = f->GetUiSnapshot();
    EXPECT_EQ(s.FsHz, 100);  // 10 ms
    EXPECT_EQ(s.TTotalS, 3600);
    EXPECT_EQ(s.IMaxA, 2);
    EXPECT_EQ(s.IRampShape, "linear");
}

TEST_F(Snapshot, ApplyUiSnapshotCases) {
    Applied([](TUiSnapshot& s) { s.TTotalS = 0; });
    EXPECT_EQ(f->EdTotalMs->Text(), "0");
    Applied([](TUiSnapshot& s) { s.TTotalS = -30; });
    EXPECT_EQ(f->EdTotalMs->Text(), "0");
    Applied([](TUiSnapshot& s) { s.TTotalS = 100; });
    EXPECT_EQ(f->EdTotalMs->Text(), "1.667");

    struct Shape {
        const char* text;
        int index;
    } shapes[] = {{"Parapolik", 2}, {"s-curve", 1}, {"zigzag", 0}, {"", 0}, {"Logaritmic", 3}};
    for (const Shape& c : shapes) {
        f->cbIShape->SetItemIndex(2);
        Applied([&c](TUiSnapshot& s) { s.IRampShape = c.text; });
        EXPECT_EQ(f->cbIShape->ItemIndex(), c.index) << c.text;
    }

    Applied([](TUiSnapshot& s) {
        s.FsHz = 3;
        s.IMaxA = 2.5;
        s.TMaxC = 60.25;
        s.IRampEnabled = true;
        s.IRampUpS = 0.0004;  // below "0.###"
        s.IRampDownS = 45;
    });
    EXPECT_EQ(f->edtFs->Text(), "333.333");
    EXPECT_EQ(f->EdSineMax->Text(), "2.5");
    EXPECT_EQ(f->edTempmax->Text(), "60.25");
    EXPECT_TRUE(f->chkIRamp->Checked());
    EXPECT_EQ(f->edtRU->Text(), "0");
    EXPECT_EQ(f->edtRD->Text(), "45");
}

TEST_F(Snapshot, RoundTripThroughTheWindowInARegionalFormatWithAComma) {
    ScopedDecimalSeparator comma{','};
    const TUiSnapshot s = Applied([](TUiSnapshot& s) {
        s.FsHz = 3;
        s.TTotalS = 150;
        s.IMaxA = 2.5;
        s.IRampEnabled = true;
        s.IRampShape = "S-curve";
        s.IRampUpS = 1.25;
        s.IRampDownS = 7;
    });
    EXPECT_EQ(f->edtFs->Text(), "333,333");
    EXPECT_EQ(f->EdTotalMs->Text(), "2,5");
    EXPECT_EQ(f->EdSineMax->Text(), "2,5");
    EXPECT_EQ(f->edtRU->Text(), "1,25");

    const TUiSnapshot back = f->GetUiSnapshot();
    EXPECT_NEAR(back.FsHz, 3, 1e-5);  // through "333,333" ms
    EXPECT_EQ(back.TTotalS, 150);
    EXPECT_EQ(back.IMaxA, 2.5);
    EXPECT_EQ(back.IRampEnabled, s.IRampEnabled);
    EXPECT_EQ(back.IRampShape, "S-curve");
    EXPECT_EQ(back.IRampUpS, 1.25);
    EXPECT_EQ(back.IRampDownS, 7);
}

TEST_F(Snapshot, TheNextStartRestoresTheLastSessionSaved) {
    f->edtFs->SetText("4");
    f->EdTotalMs->SetText("2");
    f->EdSineMax->SetText("7.5");
    f->chkIRamp->SetChecked(true);
    f->cbIShape->SetItemIndex(3);
    f->edtRU->SetText("12");
    f->edtRD->SetText("3");
    f->Facade().ExportSessionToFile("sessions\\mine.wqsim");

    TFormPreview g;
    g.FormCreate();
    EXPECT_EQ(g.edtFs->Text(), "4");
    EXPECT_EQ(g.EdTotalMs->Text(), "2");
    EXPECT_EQ(g.EdSineMax->Text(), "7.5");
    EXPECT_TRUE(g.chkIRamp->Checked());
    EXPECT_EQ(g.cbIShape->ItemIndex(), 3);
    EXPECT_EQ(g.edtRU->Text(), "12");
    EXPECT_EQ(g.edtRD->Text(), "3");
    g.FormDestroy();
}

namespace {
// The data folder cannot be made: a file stands where it belongs.
class BlockedDataFolder : public FormFixture {
protected:
    bool StartWindow() override {
        std::ofstream(tmp / "data" / "OndrixPreview") << "not a folder";
        FPrev = SetDebugSink([this](const std::string& m) { debug.push_back(m); });
        return true;
    }
    void TearDown() override {
        SetDebugSink(FPrev);
        FormFixture::TearDown();
    }
    std::vector<std::string> debug;

private:
    std::function<void(const std::string&)> FPrev;
};
}  // namespace

TEST_F(BlockedDataFolder, StartUpStillCompletesAndStartReportsTheDocuments) {
    bool logged = false;
    for (const auto& l : debug) logged |= l.rfind("FormCreate: documents not restored: ", 0) == 0;
    EXPECT_TRUE(logged);
    // The rest of the start-up ran with the form's values.
    EXPECT_EQ(f->edtFs->Text(), "1000");
    EXPECT_EQ(f->lblSpeed->Caption(), "Speed: 100x");
    EXPECT_NE(f->GChem, nullptr);
    EXPECT_TRUE(f->KeyPreview);

    Application().Dispatch([&] { f->btnStart->Click(); });
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_FALSE(f->FIsRunning);
    EXPECT_EQ(f->FSim, nullptr);
}
