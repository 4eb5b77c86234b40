// The document panel: New, Save and Load of every kind through the host's dialogs, the
// chemistry template taking over from any kind, errors shown with their text, and the
// keyboard's About window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "docs/uWQDistJson.h"
#include "support/FormFixture.h"
#include "support/TestPaths.h"

namespace {

// A chemistry template from the fixtures folder. Whatever kind is selected, loading it switches
// the panel to the chemistry kind.
const std::string kTemplate = FixturesDir() + "/chem/template_five.wqchem";

// Drives the document panel through its buttons. Each dialog answer is queued in `host` before the
// click that opens the dialog.
class DocPanel : public FormFixture {
protected:
    std::string Path(const std::string& name) const { return (tmp / name).string(); }
    void Click(TButton* b) {
        // Clicks are queued through Application().Dispatch rather than being called in place.
        Application().Dispatch([b] { b->Click(); });
    }
    void Select(TJsonKind kind) { f->cbJsonType->UserSelect(kind); }
    // New, Save and Load each select the kind and queue one dialog reply, then click. A click with
    // nothing queued acts as Cancel, as the end of the New test shows.
    void New(TJsonKind kind, const std::string& name) {
        Select(kind);
        // The reply has no extension; the panel adds the kind's extension.
        host.SaveReplies.push_back(Path(name));
        Click(f->btnJsonNew);
    }
    void Save(TJsonKind kind, const std::string& name) {
        Select(kind);
        host.SaveReplies.push_back(Path(name));
        Click(f->btnJsonSave);
    }
    // Takes a full path, unlike New and Save, which take a name inside tmp.
    void Load(TJsonKind kind, const std::string& file) {
        Select(kind);
        host.OpenReplies.push_back(file);
        Click(f->btnJsonLoad);
    }
    // Every value a user can see or set, to tell "nothing changed"; `skip` names controls
    // a command is meant to change.
    std::vector<std::string> Settings(const std::vector<std::string>& skip = {}) const {
        // Records edits, combo boxes, check boxes, page controls and memos, each as its name plus
        // a type-specific marker: "=text#index" for combos, "+" or "-" for checks, "@index" for
        // pages. Other components are left out.
        std::vector<std::string> out;
        for (const auto& c : f->Components()) {
            // Skipped by name, so a control a command is allowed to change does not break the
            // comparison.
            if (std::find(skip.begin(), skip.end(), c->Name()) != skip.end()) continue;
            if (auto* e = dynamic_cast<TEdit*>(c.get())) out.push_back(e->Name() + "=" + e->Text());
            else if (auto* cb = dynamic_cast<TComboBox*>(c.get()))
                out.push_back(cb->Name() + "=" + cb->Text() + "#" + std::to_string(cb->ItemIndex()));
            else if (auto* ch = dynamic_cast<TCheckBox*>(c.get())) out.push_back(ch->Name() + (ch->Checked() ? "+" : "-"));
            else if (auto* pc = dynamic_cast<TPageControl*>(c.get()))
                out.push_back(pc->Name() + "@" + std::to_string(pc->ActivePageIndex()));
            else if (auto* m = dynamic_cast<TMemo*>(c.get())) out.push_back(m->Name() + ":" + m->Text());
        }
        return out;
    }
    template <class T>
    static std::string Preset(const T& doc) {
        // A preset file is a UTF-8 BOM followed by the document's JSON text; `doc` is
        // dereferenced.
        return std::string(kUtf8Bom) + TJsonBase::ToJsonText(*doc);
    }
    std::string ExpectedPreset(TJsonKind kind) const {
        // Dist presets are built from TWQDistJson's default config rather than through ToJsonText.
        if (kind == jkDist) return std::string(kUtf8Bom) + TWQDistJson::ToText(TWQDistJson::DefaultConfig());
        return std::visit(
            [](const auto& d) -> std::string {
                // A kind with no default document (monostate) expects an empty file.
                if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>) return "";
                else return Preset(d);
            },
            CreateDefaultObjectForKind(kind));
    }
};

}  // namespace

TEST(DocKinds, IndexFilterAndExtension) {
    struct Case {
        int index;
        TJsonKind kind;
        const char* filter;
        const char* ext;
    } cases[] = {
        {0, jkSess, "Session (*.wqsim)|*.wqsim|All files (*.*)|*.*", ".wqsim"},
        {1, jkPat, "Pattern (*.wqpat)|*.wqpat|All files (*.*)|*.*", ".wqpat"},
        {2, jkChem, "Chemistry (*.wqchem)|*.wqchem|All files (*.*)|*.*", ".wqchem"},
        {3, jkDef, "Defaults (*.wqdef)|*.wqdef|All files (*.*)|*.*", ".wqdef"},
        {4, jkCal, "Calibration (*.wqcal)|*.wqcal|All files (*.*)|*.*", ".wqcal"},
        {5, jkDist, "WQC Dist Session (*.wqdist)|*.wqdist|All files (*.*)|*.*", ".wqdist"},
        {-1, jkCal, "Calibration (*.wqcal)|*.wqcal|All files (*.*)|*.*", ".wqcal"},
        {6, jkCal, "Calibration (*.wqcal)|*.wqcal|All files (*.*)|*.*", ".wqcal"},
    };
    // Indexes -1 and 6 lie outside the list and map to calibration, as text that is no item does
    // in a later test.
    for (const Case& c : cases) {
        EXPECT_EQ(JsonKindOfIndex(c.index), c.kind) << c.index;
        // Both outputs start as "old" so the checks show SetupFilterForKind overwrites them.
        std::string filter = "old", ext = "old";
        SetupFilterForKind(JsonKindOfIndex(c.index), filter, ext);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(ext, c.ext);
    }
    // An extension is added only when the file name has none: "a.txt" keeps its own, and an empty
    // extension leaves the path unchanged.
    EXPECT_EQ(WithDefaultExt("/a/run1", ".wqdef"), "/a/run1.wqdef");
    EXPECT_EQ(WithDefaultExt("/a/a.txt", ".wqsim"), "/a/a.txt");
    EXPECT_EQ(WithDefaultExt("/a.b/run1", ".wqsim"), "/a.b/run1.wqsim");  // the folder's dot does not count
    EXPECT_EQ(WithDefaultExt("/a/run1", ""), "/a/run1");
    // Saving the default dist object through SaveKindDocument raises Exception.
    EXPECT_THROW(SaveKindDocument("/tmp/never-written", CreateDefaultObjectForKind(jkDist)), Exception);
}

TEST_F(DocPanel, NewWritesEachKindsPresetAndChangesNoSetting) {
    const TJsonKind kinds[] = {jkSess, jkPat, jkChem, jkDef, jkCal, jkDist};
    const char* exts[] = {".wqsim", ".wqpat", ".wqchem", ".wqdef", ".wqcal", ".wqdist"};
    for (int i = 0; i < 6; ++i) {
        // Selected before the snapshot so the kind change itself is not counted as a setting
        // change.
        Select(kinds[i]);
        const auto before = Settings();
        New(kinds[i], "new" + std::to_string(i));
        // The reply had no extension, so the written file carries the kind's extension.
        const std::string file = Path("new" + std::to_string(i) + exts[i]);
        ASSERT_TRUE(FileExists(file)) << file;
        EXPECT_EQ(ReadBytes(file), ExpectedPreset(kinds[i])) << file;
        // The dialog keeps the final name, and the window keeps the kind, extension and filter in
        // K, Ext and Flt.
        EXPECT_EQ(f->sdJson->FileName, file);
        EXPECT_EQ(f->K, kinds[i]);
        EXPECT_EQ(f->Ext, exts[i]);
        EXPECT_EQ(f->Flt, f->sdJson->Filter);
        // New writes a preset only; the controls stay as they were.
        EXPECT_EQ(Settings(), before);
    }
    EXPECT_FALSE(f->sdJson->OverwritePrompt);
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    // The session preset names the four seed documents.
    EXPECT_NE(ReadBytes(Path("new0.wqsim")).find(R"("patternFile":"patterns\\sinus_51min_zero.wqpat")"),
              std::string::npos);

    // Cancel writes nothing.
    Select(jkDef);
    // With no replies queued, each dialog returns as cancelled, and no message appears.
    Click(f->btnJsonNew);
    Click(f->btnJsonSave);
    Click(f->btnJsonLoad);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(DocPanel, SaveWritesTheWindowForSessionsAndDistSessionsAndPresetsOtherwise) {
    f->EdSineMax->SetText("77");
    f->tbSpeed->SetPosition(33);

    // For defaults, Save writes the preset, not the window's 77 and 33.
    Save(jkDef, "run1");
    EXPECT_EQ(ReadBytes(Path("run1.wqdef")), ExpectedPreset(jkDef));

    // A name that already has an extension keeps it.
    Save(jkSess, "a.txt");
    ASSERT_TRUE(FileExists(Path("a.txt")));
    EXPECT_FALSE(FileExists(Path("a.txt.wqsim")));
    auto sim = TJsonBase::LoadFromFile<TSimRoot>(Path("a.txt"));
    ASSERT_NE(sim, nullptr);
    // The sine maximum of 77 is stored as the session's current limit, so Save carries the
    // window's values.
    EXPECT_EQ(sim->FLimits->FImaxA, 77);
    EXPECT_EQ(f->Facade().GetLastSessionFile(), Path("a.txt"));

    // Taken before the dist save to show that the status memo is replaced.
    const std::string status = f->MemoAIStatus->Text();
    Save(jkDist, "set");
    TWQDistConfig c;
    ASSERT_TRUE(TWQDistJson::LoadFromFile(Path("set.wqdist"), c));
    EXPECT_EQ(c.SpeedFactor, 33);
    EXPECT_NE(f->MemoAIStatus->Text(), status);
    // The status names only the file, not its folder, and ends with CRLF.
    EXPECT_EQ(f->MemoAIStatus->Text(), "OK Dist session saved: set.wqdist\r\n");
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
}

TEST_F(DocPanel, ATemplateTakesOverFromAnyKindAndASessionEndsIt) {
    // Loaded while the session kind is selected, the template still switches the kind to
    // chemistry, index 2.
    Load(jkSess, kTemplate);
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    EXPECT_TRUE(f->FChemValid);
    EXPECT_EQ(f->cbJsonType->ItemIndex(), 2);
    EXPECT_EQ(f->cbJsonType->Text(), "Chem (.wqchem)");
    EXPECT_EQ(f->CurrentJsonKind(), jkChem);
    // The LUT points edit is disabled and shows the template's 5 points.
    EXPECT_FALSE(f->EdLUTPoints->Enabled());
    EXPECT_EQ(f->EdLUTPoints->Text(), "(ChemPat LUT loaded: 5 pts)");
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsCustom);
    EXPECT_EQ(f->EdLUTMax->Text(), "2.5");
    EXPECT_EQ(f->FActivePack.PackID, "lab_NMC");

    // A session with its own time base: the template is discarded, the session applied.
    WriteBytes(Path("s.wqsim"), R"({"schema":"wq-sim-1.1","timebase":{"fsHz":2000,"tTotalS":1800},)"
                                R"("limits":{"imaxA":12,"tmaxC":47.5}})");
    // This session has an fsHz of 2000, which edtFs shows as 0.5, that is 1000 / 2000.
    Load(jkSess, Path("s.wqsim"));
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    EXPECT_FALSE(f->FChemValid);
    EXPECT_TRUE(f->FChemLUT.empty());
    EXPECT_TRUE(f->EdLUTPoints->Enabled());
    EXPECT_EQ(f->edtFs->Text(), "0.5");
    EXPECT_EQ(f->FTotalSecs, 1800);
    EXPECT_EQ(f->edTempmax->Text(), "47.5");
    // The session's imaxA of 12 lands in the sine maximum, the same edit Save reads it from above.
    EXPECT_EQ(f->EdSineMax->Text(), "12");
    EXPECT_EQ(f->Facade().GetLastSessionFile(), Path("s.wqsim"));
}

TEST_F(DocPanel, CheckKindsChangeNothingAndShowTheDocumentsError) {
    Load(jkSess, kTemplate);
    ASSERT_TRUE(f->FChemValid);
    // Saved while the template is loaded, giving a session file to load under the wrong kind.
    Save(jkSess, "s.wqsim");
    // The kind combo and the LUT points edit are left out, since dropping the template changes
    // them.
    const auto before = Settings({"EdLUTPoints", "cbJsonType"});

    // A session loaded as a pattern: the error is shown, only the template is gone.
    Load(jkPat, Path("s.wqsim"));
    EXPECT_EQ(host.LastMessage(), "Pattern file schema mismatch");
    EXPECT_FALSE(f->FChemValid);
    EXPECT_EQ(Settings({"EdLUTPoints", "cbJsonType"}), before);

    // Presets load without a word and without a change.
    New(jkCal, "c");
    // Presets are created, then loaded back under their own kinds. Messages from creating them are
    // cleared first.
    New(jkChem, "ch");
    host.Messages.clear();
    const auto quiet = Settings({"cbJsonType"});
    Load(jkCal, Path("c.wqcal"));
    Load(jkChem, Path("ch.wqchem"));
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    EXPECT_EQ(Settings({"cbJsonType"}), quiet);

    // Errors of the facade reach the user with their text.
    Load(jkSess, Path("gone.wqsim"));
    // The facade's message carries the full path.
    EXPECT_EQ(host.LastMessage(), "JSON file not found: " + Path("gone.wqsim"));
    WriteBytes(Path("bad.wqchem"), R"({"schema":"wq-pat-1.0"})");
    Load(jkChem, Path("bad.wqchem"));
    EXPECT_EQ(host.LastMessage(), "Chem file schema mismatch: wq-pat-1.0");
}

TEST_F(DocPanel, DistSessionsLoadOrSayTheFileIsInvalid) {
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.SpeedFactor = 66;
    c.InitSOC = 12;
    TWQDistJson::SaveToFile(Path("d.wqdist"), c);
    Load(jkDist, Path("d.wqdist"));
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    EXPECT_EQ(f->tbSpeed->Position(), 66);
    EXPECT_EQ(f->edInitSOC->Text(), "12");
    // rfind at 0 checks that the status starts with the load line.
    EXPECT_EQ(f->MemoAIStatus->Text().rfind("OK Dist session loaded: d.wqdist", 0), 0u);

    const std::string status = f->MemoAIStatus->Text();
    const auto before = Settings();
    // Ten megabytes (10 << 20 bytes) of open brackets, nested far deeper than any real file.
    std::string deep(10u << 20, '[');
    // The cases are text that is no JSON, text cut off inside a key, and the deep nesting. Each
    // gives the same generic message.
    for (const std::string& text : {std::string("not json"), std::string(R"({"sim": {"speed_fac)"), deep}) {
        WriteBytes(Path("bad.wqdist"), text);
        // Cleared so that each case's message is its own.
        host.Messages.clear();
        Load(jkDist, Path("bad.wqdist"));
        EXPECT_EQ(host.LastMessage(), "Invalid .wqdist file.") << text.substr(0, 20);
        // A failed load leaves the status memo and every setting unchanged.
        EXPECT_EQ(f->MemoAIStatus->Text(), status);
        EXPECT_EQ(Settings(), before);
    }
    // A fraction in an integer member is a conversion error, shown with its text.
    WriteBytes(Path("frac.wqdist"), R"({"wqc_mode": 1.0})");
    // At start-up this file is ignored quietly; loaded through the panel, it shows the conversion
    // message.
    Load(jkDist, Path("frac.wqdist"));
    EXPECT_EQ(host.LastMessage(), "'1.0' is not a valid integer value");
    EXPECT_EQ(Settings(), before);
}

TEST_F(DocPanel, TextThatIsNoItemActsAsCalibration) {
    // DropDown allows typing text that is not in the list, which leaves no item selected.
    f->cbJsonType->Style = TComboStyle::DropDown;
    f->cbJsonType->UserSetText("Whatever (.xyz)");
    EXPECT_EQ(f->cbJsonType->ItemIndex(), -1);
    // No selection counts as calibration, like indexes outside the list.
    EXPECT_EQ(f->CurrentJsonKind(), jkCal);
    // The reply has no extension, so the file gets ".wqcal".
    host.SaveReplies.push_back(Path("odd"));
    Click(f->btnJsonNew);
    EXPECT_EQ(ReadBytes(Path("odd.wqcal")), ExpectedPreset(jkCal));
    EXPECT_EQ(f->K, jkCal);
}

TEST_F(DocPanel, KeysOpenHelpAndTheAboutWindow) {
    // F1 opens the help file from the program folder through the desktop.
    WriteBytes(host.ProgDir + "/WQSim_Help.html", "<html></html>");
    EXPECT_TRUE(f->FormKeyDown(VK_F1, 0));
    ASSERT_EQ(host.OpenedWithDesktop.size(), 1u);
    EXPECT_EQ(host.OpenedWithDesktop[0], host.ProgDir + "/WQSim_Help.html");

    // Ctrl+A shows the About window at a fixed 440 by 320.
    EXPECT_TRUE(f->FormKeyDown(VK_A, ssCtrl));
    ASSERT_EQ(host.AboutShown.size(), 1u);
    const TAboutInfo& a = host.AboutShown[0];
    EXPECT_EQ(a.Width, 440);
    EXPECT_EQ(a.Height, 320);
    EXPECT_EQ(a.Product, "WQSim");
    EXPECT_EQ(a.Version.rfind("Version ", 0), 0u);
    EXPECT_FALSE(a.Description.empty());
    // Ctrl alone: with another modifier, or without Ctrl, the key passes on.
    EXPECT_FALSE(f->FormKeyDown(VK_A, ssCtrl | ssShift));
    EXPECT_FALSE(f->FormKeyDown(VK_A, ssCtrl | ssAlt));
    EXPECT_FALSE(f->FormKeyDown(VK_A, 0));
    EXPECT_EQ(host.AboutShown.size(), 1u);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(DocPanel, DocumentNamesInALoadedSessionDoNotReachTheRun) {
    // The window's session always names the seed documents, so names that lead out of the
    // data folder in a loaded file are never opened.
    WriteBytes(Path("evil.wqsim"), R"({"schema":"wq-sim-1.1","refs":{"patternFile":"..\\..\\..\\etc\\passwd",)"
                                   R"("chemFile":"/etc/passwd"},"timebase":{"fsHz":100,"tTotalS":60}})");
    // Loading the file shows no message even though its document names point outside the data
    // folder.
    Load(jkSess, Path("evil.wqsim"));
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    Save(jkSess, "mine.wqsim");
    const std::string saved = ReadBytes(Path("mine.wqsim"));
    // The saved session does not carry the loaded names.
    EXPECT_EQ(saved.find("passwd"), std::string::npos);
    // Start runs without a message, so the run uses the window's own document names.
    Click(f->btnStart);
    EXPECT_TRUE(host.Messages.empty()) << host.LastMessage();
    EXPECT_TRUE(f->FIsRunning);
}
