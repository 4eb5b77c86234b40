// Preferences no document carries survive a restart: typed current limits (as typed),
// ambient temperature, h_conv, the document kind and the window's place; in a file of their
// own that a hand edit or a broken value cannot spoil.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "common/IniFile.h"
#include "common/TextFile.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {
class Preferences : public FormFixture {
protected:
    void Restart() {
        f->FormDestroy();
        f = std::make_unique<TFormPreview>();
        f->FormCreate();
    }
    std::string PrefsFile() const { return host.ConfigDir + "/Ondrix/RizadiRero/WQSimPreferences.ini"; }
};
}  // namespace

TEST_F(Preferences, TypedSettingsKindAndPlacementSurviveARestart) {
    f->EdClampMax->UserSetText("250");
    f->EdClampMin->UserSetText("12.5");
    f->edTempC->UserSetText("31");
    f->edtTemp->UserSetText("2.4");
    f->cbJsonType->UserSelect(2);
    f->FPlacement = {40, 30, 1366, 700, true};
    Restart();
    EXPECT_EQ(f->EdClampMax->Text(), "250");
    EXPECT_TRUE(f->EdClampMax->TypedByUser());
    EXPECT_EQ(f->ImaxLim, 250);  // restored through the edit's own handler
    EXPECT_EQ(f->EdClampMin->Text(), "12.5");
    EXPECT_EQ(f->edTempC->Text(), "31");
    EXPECT_EQ(f->edtTemp->Text(), "2.4");
    EXPECT_EQ(f->cbJsonType->ItemIndex(), 2);
    EXPECT_EQ(f->FPlacement.Left, 40);
    EXPECT_EQ(f->FPlacement.Top, 30);
    EXPECT_EQ(f->FPlacement.Width, 1366);
    EXPECT_EQ(f->FPlacement.Height, 700);
    EXPECT_TRUE(f->FPlacement.Maximized);
    // A file of its own: the dist session and the assistant's settings carry none of it.
    EXPECT_TRUE(FileExists(PrefsFile()));
    for (const std::string& other :
         {f->DistSessionSavePath(), host.ConfigDir + "/Ondrix/RizadiRero/WQSimRizadiRero.ini"}) {
        SCOPED_TRACE(other);
        const std::string bytes = ReadBytes(other);
        for (const char* key : {"12.5", "Clamp", "Window", "1366"}) EXPECT_EQ(bytes.find(key), std::string::npos) << key;
    }
}

TEST_F(Preferences, OnlyLimitsTheUserTypedAndThatAreInForceAreKept) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string clampMax;  // after the restart
    } cases[] = {
        {"written by the program", [&] { f->EdClampMax->SetText("99"); }, "10"},
        {"typed, out of range", [&] { f->EdClampMax->UserSetText("-5"); }, "10"},
        {"typed", [&] { f->EdClampMax->UserSetText("77"); }, "77"},
        {"typed, then an entry out of range", [&] { f->EdClampMax->UserSetText("-1"); }, "77"},
        {"typed earlier, then the program's", [&] { f->EdClampMax->SetText("55"); }, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        Restart();
        EXPECT_EQ(f->EdClampMax->Text(), c.clampMax);
    }
}

TEST_F(Preferences, AHandEditedFileIsCheckedAndItsOtherLinesSurvive) {
    f->FormDestroy();
    WriteBytes(PrefsFile(), "; my notes\n[Settings]\nAmbientTempC=1e308\nHConv=abc\nDocumentKind=No such kind\n"
                            "Mine=keep\n[Window]\nWidth=-4\nHeight=x\n");
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    // Read like typed values: marked, and what is in force stays a usable number.
    EXPECT_TRUE(f->edTempC->Held());
    EXPECT_EQ(f->edTempC->Text(), "24");
    EXPECT_TRUE(f->edtTemp->Invalid());
    EXPECT_EQ(f->cbJsonType->ItemIndex(), 0);
    EXPECT_FALSE(f->FPlacement.Valid());
    f->FormDestroy();
    const TIniFile ini = TIniFile::Load(PrefsFile());
    EXPECT_EQ(ini.ReadString("Settings", "Mine"), "keep");
    EXPECT_EQ(ini.ReadString("Settings", "AmbientTempC"), "24");
    EXPECT_NE(ReadBytes(PrefsFile()).find("; my notes"), std::string::npos);
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
}

TEST_F(Preferences, ACloseWithNothingChangedWritesNoFile) {
    // Every close saves the dist session, the assistant settings and the preferences; a
    // file whose text would not change is left alone, so such a close waits for no disk.
    // (Without a catalogue the first two closes settle the pack lists' placeholder texts.)
    Restart();
    Restart();
    const std::string files[] = {f->DistSessionSavePath(), host.ConfigDir + "/Ondrix/RizadiRero/WQSimRizadiRero.ini",
                                 PrefsFile()};
    auto inodes = [&] {
        std::vector<ino_t> out;
        for (const std::string& p : files) {
            struct stat st {};
            EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
            out.push_back(st.st_ino);
        }
        return out;
    };
    const auto before = inodes();
    Restart();
    EXPECT_EQ(inodes(), before);
    // A change is written (and only where it belongs).
    f->edTempC->UserSetText("30");
    Restart();
    const auto after = inodes();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_NE(after[2], before[2]);
}
