// The dist session in the window: collected from and applied to the controls, kept in the
// per-user data folder across a close and a start, and robust against broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "support/PackWindowFixture.h"
#include "support/ScopedFileSizeLimit.h"

namespace {

// The window tests build on PackWindow, using its `f` window and its `host`, which supplies the
// data and program folders and collects any messages shown.
class DistWindow : public PackWindow {
protected:
    // The per-user session file. The window's shutdown writes here, and a later FormCreate reads
    // it first.
    std::string UserFile() const { return host.DataDir + "/OndrixPreview/WQSimRizadiRero.wqdist"; }
    // The session beside the program. Tests write it directly; the last check of the
    // beside-the-program test shows the window leaves it as written.
    std::string ProgFile() const { return host.ProgDir + "/WQSimRizadiRero.wqdist"; }

    // Closes the window (its shutdown saves the dist session) and starts a new one.
    void Restart() {
        // The old window is destroyed first so its save reaches UserFile before the new window's
        // FormCreate reads it. In the other order the new window would start from the previous
        // file.
        f->FormDestroy();
        f = std::make_unique<TFormPreview>();
        f->FormCreate();
    }

    // Every control value the dist session carries.
    void SetUpEverything() {
        // Make and model are chosen before cbVariant's items are read, so the variant is taken
        // from the list those two produce. Apply Pack then loads it, which FPackLoaded confirms.
        f->cbWQCMode->UserSelect(1);
        f->cbMake->UserSetText("Zeta");
        f->cbModel->UserSetText("Hauler");
        // Kept in the fixture so ExpectEverything compares against the same item text.
        variant = f->cbVariant->Items()[1];
        f->cbVariant->UserSetText(variant);
        f->btnApplyPack->Click();
        f->edInitSOC->SetText("15");
        f->edTargetSOC->SetText("85.5");
        // Selecting the sine page is what makes the first test find the "Sinusoidal" type in the
        // saved file.
        f->PcParams->UserSelectPage(f->TsSine->PageIndex());
        f->EdSineMin->SetText("3");
        f->EdSineMax->SetText("120");
        f->EdSineF->SetText("2.5");
        // Only the fourth source is switched off; ExpectEverything also checks that the first
        // stays on.
        f->cbPS4Enable->SetChecked(false);
        f->edPS1Share->SetText("40");
        f->EdTotalMs->SetText("33.5");
        f->tbSpeed->SetPosition(77);
    }
    // Checks the edited values and the derived ones: the loaded flag, the active page, the second
    // source's phase and the speed caption.
    void ExpectEverything() {
        EXPECT_EQ(f->cbWQCMode->ItemIndex(), 1);
        EXPECT_EQ(f->cbMake->Text(), "Zeta");
        EXPECT_EQ(f->cbModel->Text(), "Hauler");
        EXPECT_EQ(f->cbVariant->Text(), variant);
        EXPECT_TRUE(f->FPackLoaded);
        EXPECT_EQ(f->edInitSOC->Text(), "15");
        EXPECT_EQ(f->edTargetSOC->Text(), "85.5");
        EXPECT_EQ(f->PcParams->ActivePage(), f->TsSine);
        EXPECT_EQ(f->EdSineMin->Text(), "3");
        EXPECT_EQ(f->EdSineMax->Text(), "120");
        EXPECT_EQ(f->EdSineF->Text(), "2.5");
        EXPECT_TRUE(f->cbPS1Enable->Checked());
        EXPECT_FALSE(f->cbPS4Enable->Checked());
        EXPECT_EQ(f->edPS1Share->Text(), "40");
        EXPECT_EQ(f->edPS2Phase->Text(), "25");  // the mode's phases
        EXPECT_EQ(f->EdTotalMs->Text(), "33.5");
        EXPECT_EQ(f->tbSpeed->Position(), 77);
        // The caption is checked along with the position, so applying a session must also update
        // the speed label.
        EXPECT_EQ(f->lblSpeed->Caption(), "Speed: 77x");
    }
    std::string variant;
};

}  // namespace

TEST_F(DistWindow, TheSetUpSurvivesClosingAndReopening) {
    SetUpEverything();
    ASSERT_TRUE(f->FPackLoaded);
    // Nothing calls SaveDistConfig here, so the file can only come from the shutdown inside
    // Restart.
    Restart();
    ASSERT_TRUE(FileExists(UserFile()));
    const std::string saved = ReadBytes(UserFile());
    // The searches match the writer's spacing exactly: the key, a colon, one space, then the
    // value.
    EXPECT_NE(saved.find("\"make\": \"Zeta\""), std::string::npos);
    EXPECT_NE(saved.find("\"type\": \"Sinusoidal\""), std::string::npos);
    EXPECT_NE(saved.find("\"freq_hz\": 2.5"), std::string::npos);
    ExpectEverything();
    // A successful round trip shows no message.
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
}

TEST_F(DistWindow, SaveThenLoadThroughTheWindowsOwnCommands) {
    SetUpEverything();
    const std::string path = (tmp / "mine.wqdist").string();
    // Saved before any control changes, so the file holds the full setup.
    f->SaveDistConfig(path);
    // Everything changed again, then the file applied.
    f->cbWQCMode->UserSelect(0);
    f->edInitSOC->SetText("50");
    f->PcParams->UserSelectPage(f->TsTrap->PageIndex());
    f->EdSineMax->SetText("7");
    f->cbPS4Enable->SetChecked(true);
    f->tbSpeed->SetPosition(3);
    // Reading the file on its own checks what was stored. Mode index 1 is written under its name,
    // and the second source under "BESS".
    TWQDistConfig c;
    ASSERT_TRUE(TWQDistJson::LoadFromFile(path, c));
    EXPECT_EQ(c.WQCModeName, "Grid Decoupling");
    EXPECT_EQ(c.PS[1].Source, "BESS");
    // Applying the parsed config must undo every change above, so ExpectEverything holds again.
    f->LoadDistConfig(c);
    ExpectEverything();
}

TEST_F(DistWindow, NamesInOtherCaseAreFoundAndAnUnknownMakeKeepsThePack) {
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.PackMake = "zeta";
    c.PackModel = "HAULER";
    // Make and model are chosen only to fill cbVariant. The make is then moved to Alpha to show
    // that the load selects Zeta again.
    f->cbMake->UserSetText("Zeta");
    f->cbModel->UserSetText("Hauler");
    // Lower-cased so the variant lookup must also ignore case.
    c.PackVariant = LowerCase(f->cbVariant->Items()[1]);
    f->cbMake->UserSetText("Alpha");
    f->LoadDistConfig(c);
    EXPECT_EQ(f->cbMake->Text(), "Zeta");
    EXPECT_EQ(f->cbModel->Text(), "Hauler");
    EXPECT_TRUE(SameText(f->cbVariant->Text(), c.PackVariant));
    EXPECT_TRUE(f->FPackLoaded);
    // Kept to show that the unknown make in the next load leaves the applied pack in place.
    const std::string packId = f->FActivePack.PackID;

    c.PackMake = "Nope";
    c.InitSOC = 33;
    c.SpeedFactor = 500;  // beyond the bar: its maximum
    c.DurationMin = 9;
    c.PS[0].SharePct = 12.125;
    c.PS[0].PhaseMs = 2.6;
    f->LoadDistConfig(c);
    EXPECT_EQ(f->cbMake->Text(), "Zeta");
    EXPECT_EQ(f->FActivePack.PackID, packId);
    EXPECT_EQ(f->edInitSOC->Text(), "33");
    // The 500 from the config is held at the bar's maximum of 150.
    EXPECT_EQ(f->tbSpeed->Position(), 150);
    // DurationMin fills the session length edit.
    EXPECT_EQ(f->EdTotalMs->Text(), "9");
    EXPECT_EQ(f->edPS1Share->Text(), "12.12");  // "0.##", ties to even
    EXPECT_EQ(f->cbWQCMode->ItemIndex(), 0);
    EXPECT_EQ(f->edPS2Phase->Text(), "5");  // mode 0 wrote its phases after the sources
}

TEST_F(DistWindow, AnUnlistedModeSelectsTheLastItemForThePackThenGoesToTheModeRoutine) {
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    // Mode 7 is past the listed modes.
    c.WQCMode = 7;
    c.PackMake = "Zeta";
    c.PackModel = "Hauler";
    f->cbMake->UserSetText("Zeta");
    f->cbModel->UserSetText("Hauler");
    c.PackVariant = f->cbVariant->Items()[1];
    f->LoadDistConfig(c);
    // Apply Pack ran with the last mode selected; mode 7 itself is no mode and clears the choice.
    EXPECT_EQ(f->MemoAIStatus->Text().rfind("Mega Charge:", 0), 0u) << f->MemoAIStatus->Text();
    // -1 means no mode is selected.
    EXPECT_EQ(f->cbWQCMode->ItemIndex(), -1);
}

TEST_F(DistWindow, TheFileBesideTheProgramIsReadUntilTheUserHasOne) {
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.SpeedFactor = 42;
    // Only the program folder has a session at this point, so FormCreate falls back to it.
    TWQDistJson::SaveToFile(ProgFile(), c);
    // Replacing `f` without FormDestroy skips the shutdown save, so nothing is written before this
    // start.
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    EXPECT_EQ(f->tbSpeed->Position(), 42);

    c.SpeedFactor = 43;
    TWQDistJson::SaveToFile(UserFile(), c);
    Restart();  // the shutdown saves 42 over the user's 43 first
    EXPECT_EQ(f->tbSpeed->Position(), 42);
    c.SpeedFactor = 44;
    TWQDistJson::SaveToFile(UserFile(), c);
    // Again no FormDestroy, so the user's 44 is read exactly as written.
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    EXPECT_EQ(f->tbSpeed->Position(), 44);
    EXPECT_NE(ReadBytes(ProgFile()).find("\"speed_factor\": 42"), std::string::npos);  // never written
}

TEST_F(DistWindow, AnInstalledProgramsSessionComesFromShare) {
    // tmp/prog stands for P/bin: the shipped session lies in P/share/wqsim.
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.SpeedFactor = 37;
    // The share folder is built beside the program folder under tmp, as the comment above
    // describes.
    std::filesystem::create_directories(tmp / "share" / "wqsim");
    TWQDistJson::SaveToFile((tmp / "share" / "wqsim" / "WQSimRizadiRero.wqdist").string(), c);
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    EXPECT_EQ(f->tbSpeed->Position(), 37);
    // One beside the program comes first.
    c.SpeedFactor = 38;
    // With both files present, the one beside the program wins.
    TWQDistJson::SaveToFile(ProgFile(), c);
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    EXPECT_EQ(f->tbSpeed->Position(), 38);
}

TEST_F(DistWindow, ABrokenFileAtStartUpIsIgnoredQuietly) {
    // The speed with no user file, to compare each broken start against.
    const int startSpeed = f->tbSpeed->Position();
    // The cases are text that is no JSON, JSON that is no object, a fraction in an integer member,
    // and 3 MB (3 << 20 bytes) of open braces.
    for (const std::string& text : {std::string("not json"), std::string("[1]"),
                                    std::string(R"({"wqc_mode": 1.0, "sim": {"speed_factor": 5}})"),
                                    std::string(3u << 20, '{')}) {
        WriteBytes(UserFile(), text);
        f = std::make_unique<TFormPreview>();
        f->FormCreate();
        // Only the first 40 characters go into the failure text, so the 3 MB case stays readable.
        EXPECT_EQ(f->tbSpeed->Position(), startSpeed) << text.substr(0, 40);
        // Each broken file is ignored without any message at start-up.
        EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    }
}

TEST_F(DistWindow, AFailedSaveAtShutdownKeepsThePreviousFile) {
    // Restart saves 21, giving a known previous content to compare against.
    f->tbSpeed->SetPosition(21);
    Restart();
    const std::string before = ReadBytes(UserFile());
    ASSERT_NE(before.find("\"speed_factor\": 21"), std::string::npos);
    f->tbSpeed->SetPosition(99);
    {
        // While the limit is in scope the save at FormDestroy fails. The window must not raise,
        // and the user file must stay byte for byte as before.
        ScopedFileSizeLimit limit;
        ASSERT_TRUE(limit.Ok());
        f->FormDestroy();  // must not raise
    }
    // Freed after the limit ends, so the comparison below reads the file under normal limits.
    f.reset();
    EXPECT_EQ(ReadBytes(UserFile()), before);
    EXPECT_TRUE(host.Messages.empty());
}
