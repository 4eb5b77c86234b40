// The document facade on a temporary data home: data folder and name resolution, seeds,
// session normalisation and validation, the settings snapshot in both directions, session
// import and export, the companion loaders and the start-up restore with its fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/Debug.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "docs/uCalJson.h"
#include "docs/uChemJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "docs/uValidators.h"
#include "docs/uWqFacade.h"
#include "sim/uPatternEngine.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {
// Seed files written by the facade are compared byte for byte with these fixtures.
const std::string kDocFixtures = FixturesDir() + "/docs/";
// UTF-8 byte order mark; recent_session.txt is expected to start with it.
const std::string kBom = "\xEF\xBB\xBF";

// Collects the debugger output for the lifetime of the object.
class DebugCapture {
public:
    // SetDebugSink returns the sink it replaces; that sink is kept so the destructor can put it
    // back, which lets captures nest and restores the output for later tests.
    DebugCapture() {
        FPrev = SetDebugSink([this](const std::string& m) { Lines.push_back(m); });
    }
    ~DebugCapture() { SetDebugSink(FPrev); }
    // rfind(prefix, 0) == 0 is a starts-with test; messages end in variable text such as paths or
    // error details, so only their start is matched.
    bool Has(const std::string& prefix) const {
        for (const auto& l : Lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> Lines;

private:
    std::function<void(const std::string&)> FPrev;
};

// Returns what() of any std::exception, or the "(no error)" marker when fn returns normally; tests
// compare with that marker to assert success. Exceptions not derived from std::exception are not
// caught.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// A snapshot in which every field differs from the default one.
TUiSnapshot DistinctSnapshot() {
    // Every value differs from DefaultUiSnapshot (IMaxA 33 against 120, CC_A 21 against 60, both
    // ramps enabled), so a round trip that drops or swaps any field shows up as an inequality.
    TUiSnapshot u;
    u.FsHz = 250;
    u.TTotalS = 90;
    u.IMaxA = 33;
    u.VMaxV = 4.1;
    u.TMaxC = 48;
    u.CVLiteHyst_mV = 12;
    u.CC_A = 21;
    u.CC_DurS = 54;
    u.CV_V = 3.55;
    u.CV_DurS = 36;
    u.VRampEnabled = true;
    u.VRampStep = 0.1;
    u.VRampShape = "smooth";
    u.V0 = 3.0;
    u.Vt = 4.0;
    u.VRampUpS = 5;
    u.VRampDownS = 6;
    u.IRampEnabled = true;
    u.IRampStep = 2;
    u.IRampShape = "S-curve";
    u.IRampUpS = 7;
    u.IRampDownS = 8;
    u.VStepText = "v";
    u.IStepText = "0,0; 1,5";
    u.PatternFile = "patterns\\p.wqpat";
    u.ChemFile = "chem\\c.wqchem";
    u.DefaultsFile = "defaults\\d.wqdef";
    u.CalFile = "defaults\\c.wqcal";
    return u;
}

class Facade : public ::testing::Test {
protected:
    // Only the program folder is made; the data home is left absent so a test can check that the
    // facade creates its data folder itself.
    void SetUp() override { fs::create_directories(prog); }

    // The data folder the facade is expected to use: the data home plus a fixed subfolder.
    std::string Root() const { return data + "/OndrixPreview"; }
    std::string InRoot(const std::string& rel) const { return Root() + "/" + rel; }
    // Creates any missing parent folders before writing, so tests can drop files at arbitrary
    // depth.
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories(fs::path(InRoot(rel)).parent_path());
        WriteBytes(InRoot(rel), text);
    }
    std::string RecentBytes() const { return ReadBytes(InRoot("recent_session.txt")); }
    // Binds a getter returning `get` and a setter that records what it is given.
    void BindRecording(const TUiSnapshot& get) {
        // The getter holds its own copy of the snapshot, so it stays valid after the caller's
        // object is gone; the setter appends every snapshot the facade applies, which lets tests
        // count applications.
        fc.BindUI([get] { return get; }, [this](const TUiSnapshot& s) { applied.push_back(s); });
    }

    // Members initialise in declaration order, so tmp exists before data and prog take paths from
    // it, and fc is built from both.
    TTempDir tmp;
    std::string data = tmp.Path("data");
    std::string prog = tmp.Path("prog");
    TWqFacade fc{data, prog};
    std::vector<TUiSnapshot> applied;
};
}  // namespace

// ---------------------------------------------------------------- data folder, names

TEST_F(Facade, DataFolderIsMadeUnderTheGivenDataHome) {
    // Constructing fc did not create the data home; the first AppRootDir call creates it.
    EXPECT_FALSE(DirectoryExists(data));
    EXPECT_EQ(fc.AppRootDir(), Root());
    EXPECT_TRUE(DirectoryExists(Root()));
    // Without a data home there is no data folder (not one in the working folder).
    EXPECT_THROW(TWqFacade::AppRootDir(""), Exception);
}

// Rules traced below: empty stays empty; absolute names are kept; backslashes act as separators; a
// relative name goes under the data folder when its first folder exists there (or it has no folder
// part), otherwise beside the program; ".." parts are collapsed before the result is checked.
TEST_F(Facade, ResolvePathCases) {
    // Only patterns exists in the data folder, so "nofolder\\..." falls back to the program
    // folder, while the path through the absent chem folder still collapses to patterns/b.wqpat.
    fs::create_directories(InRoot("patterns"));
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"/elsewhere/mine.wqpat", "/elsewhere/mine.wqpat"},                 // absolute: kept
        {"patterns\\a.wqpat", InRoot("patterns/a.wqpat")},                  // folder exists in the data folder
        {"patterns/a.wqpat", InRoot("patterns/a.wqpat")},
        {"top.wqsim", InRoot("top.wqsim")},                                 // the data folder itself exists
        {"nofolder\\a.wqpat", prog + "/nofolder/a.wqpat"},                  // beside the program
        {"patterns\\..\\chem\\..\\patterns\\b.wqpat", InRoot("patterns/b.wqpat")},  // stays inside
    };
    // The streamed input names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(fc.ResolvePath(c.in), c.out) << c.in;

    // A relative name must not climb out of the folder it is resolved against.
    for (const char* bad : {"..\\..\\etc\\passwd", "patterns/../../x.wqpat", ".."})
        EXPECT_EQ(ErrorOf([&] { fc.ResolvePath(bad); }), std::string("Document name leaves the data folder: ") + bad);
}

// ---------------------------------------------------------------- seeds

TEST_F(Facade, SeedsAreWrittenExactlyAndNeverOverwritten) {
    // Five seeds, each paired with the fixture holding its exact expected bytes.
    const std::pair<const char*, const char*> seeds[] = {
        {"patterns/sinus_51min_zero.wqpat", "sinus_51min_zero.wqpat"},
        {"chem/lfp_default.wqchem", "lfp_default.wqchem"},
        {"defaults/lab_rig_v1.wqdef", "lab_rig_v1.wqdef"},
        {"defaults/lab_rig_v1.wqcal", "lab_rig_v1.wqcal"},
        {"sessions/seed.wqsim", "seed.wqsim"},
    };
    fc.EnsureSeedFiles();
    for (auto [rel, fixture] : seeds) EXPECT_EQ(ReadBytes(InRoot(rel)), ReadBytes(kDocFixtures + fixture)) << rel;

    // An edited seed stays as the user left it; a deleted one comes back exactly.
    WriteBytes(InRoot("patterns/sinus_51min_zero.wqpat"), "edited");
    // One seed is edited and one removed to check that seeding only fills gaps.
    fs::remove(InRoot("chem/lfp_default.wqchem"));
    fc.EnsureSeedFiles();
    EXPECT_EQ(ReadBytes(InRoot("patterns/sinus_51min_zero.wqpat")), "edited");
    EXPECT_EQ(ReadBytes(InRoot("chem/lfp_default.wqchem")), ReadBytes(kDocFixtures + "lfp_default.wqchem"));
}

// A plain file named patterns stops the folder from being created, so the pattern seed cannot be
// written and seeding raises EFileError instead of skipping it.
TEST_F(Facade, SeedThatCannotBeWrittenRaises) {
    Write("patterns", "x");  // a file where the folder should be
    EXPECT_THROW(fc.EnsureSeedFiles(), EFileError);
}

// ---------------------------------------------------------------- normalise, validate

TEST_F(Facade, NormalizeSimRepairsMissingPartsAndNonPositiveValues) {
    // A null session is accepted and ignored.
    TWqFacade::NormalizeSim(nullptr);  // nothing happens

    TSimRoot s;
    s.FTimebase.reset();
    s.FRefs.reset();
    s.FSteps->FCurrent.reset();
    s.FLimits->FImaxA = -3;
    s.FLimits->FVmaxV = 0;
    s.FLimits->FTmaxC = 40;  // positive: kept
    s.FTargets->FCVLiteHystmV = 0;
    // Missing parts come back with defaults; non-positive values are replaced (ImaxA -3 becomes
    // 120, VmaxV 0 becomes 4.2, hysteresis 0 becomes 15), while the positive TmaxC 40 stays.
    TWqFacade::NormalizeSim(&s);

    ASSERT_TRUE(s.FTimebase && s.FRefs && s.FSteps->FCurrent);
    EXPECT_EQ(s.FTimebase->FFsHz, 1000);
    EXPECT_EQ(s.FTimebase->FTTotalS, 3600);
    EXPECT_EQ(s.FLimits->FImaxA, 120);
    EXPECT_EQ(s.FLimits->FVmaxV, 4.2);
    EXPECT_EQ(s.FLimits->FTmaxC, 40);
    EXPECT_EQ(s.FTargets->FCVLiteHystmV, 15);
    EXPECT_EQ(s.FRefs->FPatternFile, "patterns\\sinus_51min_zero.wqpat");
    EXPECT_EQ(s.FRefs->FChemFile, "chem\\lfp_default.wqchem");
    EXPECT_EQ(s.FRefs->FDefaultsFile, "defaults\\lab_rig_v1.wqdef");
    EXPECT_EQ(s.FRefs->FCalFile, "defaults\\lab_rig_v1.wqcal");
    // An empty current list is filled with two steps: CC at 60 A for 1800 s, then CV-lite to 3.6 V
    // with 15 mV hysteresis for 1800 s.
    const auto& cur = *s.FSteps->FCurrent;
    ASSERT_EQ(cur.Count(), 2);
    EXPECT_EQ(cur[0].FIMode, "CC");
    EXPECT_EQ(cur[0].FIValueA, 60);
    EXPECT_EQ(cur[0].FDurationS, 1800);
    EXPECT_EQ(cur[1].FIMode, "CV-lite");
    EXPECT_EQ(cur[1].FVTargetV, 3.6);
    EXPECT_EQ(cur[1].FHystmV, 15);
    EXPECT_EQ(cur[1].FDurationS, 1800);
    EXPECT_EQ(cur[1].FIValueA, 0);

    // A list with steps is left as it is; references that are set stay.
    TSimRoot t;
    t.FSteps->FCurrent->Add().FIMode = "CV";
    t.FRefs->FChemFile = "/abs/my.wqchem";
    TWqFacade::NormalizeSim(&t);
    EXPECT_EQ(t.FSteps->FCurrent->Count(), 1);
    EXPECT_EQ(t.FRefs->FChemFile, "/abs/my.wqchem");
}

TEST_F(Facade, ValidateSimOrRaiseChecksInOrder) {
    // The null check comes before any other check.
    EXPECT_EQ(ErrorOf([] { ValidateSimOrRaise(nullptr); }), "Sim is nil");

    DebugCapture debug;
    // A fresh v1.1 session passes; success logs a VAL line with the sample rate to three decimals
    // and the total time to one.
    auto ok = TSimRoot::CreateV11();
    ok->FSchema = "WQ-SIM-1.1";  // compared without regard to case
    ValidateSimOrRaise(ok.get());
    EXPECT_TRUE(debug.Has("VAL fs_hz=1000.000 total=3600.0"));

    // The case table shows the schema check runs before the limits check: the last row spoils both
    // and only the schema message appears.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::function<void(TSimRoot&)> spoil;
        std::string message;
    } cases[] = {
        {[nan](TSimRoot& s) { s.FTimebase->FFsHz = nan; }, "Invalid timebase.fshz"},  // not a number survives normalising
        {[](TSimRoot& s) { s.FSchema = "wq-pat-1.0"; }, "Sim schema mismatch: wq-pat-1.0"},
        {[nan](TSimRoot& s) { s.FLimits->FImaxA = nan; }, "Invalid limits.imaxA"},
        {[nan](TSimRoot& s) { s.FSchema = "x"; s.FLimits->FImaxA = nan; }, "Sim schema mismatch: x"},  // first failing check
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid session, so exactly the spoiled field differs.
        auto s = TSimRoot::CreateV11();
        c.spoil(*s);
        EXPECT_EQ(ErrorOf([&] { ValidateSimOrRaise(s.get()); }), c.message);
    }
}

// ---------------------------------------------------------------- snapshot <-> session

TEST_F(Facade, SnapshotFromSessionWalksTheStepsLastOneWins) {
    // A null session gives a value-initialised snapshot, not DefaultUiSnapshot.
    EXPECT_EQ(TWqFacade::MakeSnapshotFromSim(nullptr), TUiSnapshot{});

    auto s = TSimRoot::CreateV11();
    // With the session's hysteresis at zero, the snapshot takes it from the steps instead.
    s->FTargets->FCVLiteHystmV = 0;  // taken from the CV step then
    s->FCurrentRamp->FStartValue = 9;
    s->FCurrentRamp->FTargetValue = 99;
    auto& cur = *s->FSteps->FCurrent;
    // Appends one step with the given mode, current, voltage target, hysteresis and duration.
    auto add = [&cur](const char* mode, double i, double v, double h, double d) {
        TCurrentStep& st = cur.Add();
        st.FIMode = mode;
        st.FIValueA = i;
        st.FVTargetV = v;
        st.FHystmV = h;
        st.FDurationS = d;
    };
    // Modes match without regard to case, and "cv-LITE" counts as a CV step; later matching steps
    // overwrite earlier ones, so CC comes from the fourth step (20 A, 300 s) and CV from the fifth
    // (3.7 V, 400 s).
    add("cc", 10, 0, 0, 100);
    add("CV", 0, 3.5, 11, 200);
    add("pulse", 77, 7, 7, 7);  // ignored
    add("CC", 20, 0, 0, 300);
    add("cv-LITE", 0, 3.7, 22, 400);

    // The voltage-ramp target and the current-ramp shape come from the v1.1 preset parts, not from
    // the steps.
    const TUiSnapshot u = TWqFacade::MakeSnapshotFromSim(s.get());
    EXPECT_EQ(u.CC_A, 20);
    EXPECT_EQ(u.CC_DurS, 300);
    EXPECT_EQ(u.CV_V, 3.7);
    EXPECT_EQ(u.CV_DurS, 400);
    EXPECT_EQ(u.CVLiteHyst_mV, 11);  // set by the first CV step only: no longer zero after it
    EXPECT_EQ(u.FsHz, 1000);
    EXPECT_EQ(u.Vt, 4.2);
    EXPECT_EQ(u.IRampShape, "linear");

    // Parts that are missing leave their fields at zero.
    s->FTimebase.reset();
    // With the timebase and current ramp gone, their snapshot fields stay zero or empty while the
    // step-derived fields are still filled.
    s->FCurrentRamp.reset();
    const TUiSnapshot v = TWqFacade::MakeSnapshotFromSim(s.get());
    EXPECT_EQ(v.FsHz, 0);
    EXPECT_EQ(v.IRampShape, "");
    EXPECT_EQ(v.CC_A, 20);
}

TEST_F(Facade, SessionFromSettingsRoundTripsTheSnapshot) {
    BindRecording(DistinctSnapshot());
    // With a getter bound, the session is built from the getter's snapshot.
    auto s = fc.BuildSimFromUI();
    // Converting the built session back yields the same snapshot, so no setting is lost either
    // way.
    EXPECT_EQ(TWqFacade::MakeSnapshotFromSim(s.get()), DistinctSnapshot());
    // The current ramp runs from 0 to the CC current; the rest keeps the v1.1 preset.
    EXPECT_EQ(s->FCurrentRamp->FStartValue, 0);
    EXPECT_EQ(s->FCurrentRamp->FTargetValue, 21);
    EXPECT_EQ(s->FTimebase->FRampInS, 10);
    EXPECT_EQ(s->FTimebase->FRampOutS, 20);
    EXPECT_EQ(s->FTargets->FSeiTargetNm, 250);
    ASSERT_EQ(s->FSteps->FCurrent->Count(), 2);
}

TEST_F(Facade, SessionFromSettingsWithoutAGetterOrWithZeros) {
    // No BindUI call has been made on fc in this test.
    auto d = fc.BuildSimFromUI();  // no getter: the default snapshot
    TUiSnapshot expected = DefaultUiSnapshot();
    EXPECT_EQ(TWqFacade::MakeSnapshotFromSim(d.get()), expected);
    EXPECT_EQ(expected.IMaxA, 120);
    EXPECT_EQ(expected.CC_A, 60);
    EXPECT_EQ(expected.Vt, 4.2);
    EXPECT_EQ(expected.PatternFile, "patterns\\sinus_51min_zero.wqpat");

    // An all-zero snapshot is normalised; empty shapes keep the preset "linear".
    BindRecording(TUiSnapshot{});
    // Zeros in the snapshot are repaired the same way NormalizeSim repairs a loaded session.
    auto z = fc.BuildSimFromUI();
    EXPECT_EQ(z->FTimebase->FFsHz, 1000);
    EXPECT_EQ(z->FLimits->FImaxA, 120);
    EXPECT_EQ(z->FTargets->FCVLiteHystmV, 15);
    EXPECT_EQ(z->FVoltageRamp->FShape, "linear");
    EXPECT_EQ(z->FCurrentRamp->FShape, "linear");
    EXPECT_EQ(z->FRefs->FCalFile, "defaults\\lab_rig_v1.wqcal");
    EXPECT_EQ((*z->FSteps->FCurrent)[1].FHystmV, 0);  // the step takes the snapshot's value as it was
}

// ---------------------------------------------------------------- export, import

TEST_F(Facade, ExportThenImportAppliesTheSessionTwiceAndRemembersIt) {
    fc.EnsureSeedFiles();  // the sessions folder exists in the data folder from now on
    BindRecording(DistinctSnapshot());
    // Export resolves the name against the data folder, writes the session and records it as the
    // recent session.
    fc.ExportSessionToFile("sessions\\mine.wqsim");
    const std::string path = InRoot("sessions/mine.wqsim");
    ASSERT_TRUE(FileExists(path));
    EXPECT_EQ(RecentBytes(), kBom + path);  // byte order mark, no line break

    // The recent file is emptied so the import's own write to it can be observed.
    WriteBytes(InRoot("recent_session.txt"), "");
    // Import applies the loaded session twice to the bound setter; both applications carry the
    // same snapshot.
    fc.ImportSessionFromFile(path);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], DistinctSnapshot());
    EXPECT_EQ(applied[1], DistinctSnapshot());
    EXPECT_EQ(RecentBytes(), kBom + path);
    EXPECT_EQ(fc.GetLastSessionFile(), path);
}

TEST_F(Facade, ImportRepairsOrRejectsSessionFiles) {
    // The getter is irrelevant for import; only the recording setter matters here.
    BindRecording(TUiSnapshot{});
    fs::create_directories(InRoot("sessions"));
    // fsHz 0 and an empty current list: repaired on load.
    Write("sessions/zero.wqsim", R"({"schema":"wq-sim-1.1","timebase":{"fsHz":0,"tTotalS":60},"steps":{"current":{"ownsObjects":true}}})");
    // Repairs on load: fsHz 0 becomes 1000, tTotalS 60 is kept, the empty current list gets the
    // default CC and CV-lite steps, and the missing refs get the seed paths.
    fc.ImportSessionFromFile("sessions\\zero.wqsim");
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].FsHz, 1000);
    EXPECT_EQ(applied[0].TTotalS, 60);
    EXPECT_EQ(applied[0].CC_A, 60);
    EXPECT_EQ(applied[0].CV_V, 3.6);
    EXPECT_EQ(applied[0].PatternFile, "patterns\\sinus_51min_zero.wqpat");

    // Rejected forms: null and blank text give no document and report "Sim is nil", a foreign
    // schema fails validation, truncated JSON raises the parser's EConvertError, and a missing
    // file names the resolved path.
    Write("sessions/null.wqsim", "null");
    Write("sessions/empty.wqsim", "  \r\n");
    Write("sessions/foreign.wqsim", R"({"schema":"wq-pat-1.0"})");
    Write("sessions/broken.wqsim", R"({"schema":"wq-sim-1.1",)");
    applied.clear();
    EXPECT_EQ(ErrorOf([&] { fc.ImportSessionFromFile("sessions\\null.wqsim"); }), "Sim is nil");
    EXPECT_EQ(ErrorOf([&] { fc.ImportSessionFromFile("sessions\\empty.wqsim"); }), "Sim is nil");
    EXPECT_EQ(ErrorOf([&] { fc.ImportSessionFromFile("sessions\\foreign.wqsim"); }), "Sim schema mismatch: wq-pat-1.0");
    EXPECT_THROW(fc.ImportSessionFromFile("sessions\\broken.wqsim"), EConvertError);
    EXPECT_EQ(ErrorOf([&] { fc.ImportSessionFromFile("sessions\\gone.wqsim"); }),
              "JSON file not found: " + InRoot("sessions/gone.wqsim"));
    EXPECT_TRUE(applied.empty());  // nothing reaches the window from a rejected file
}

// ---------------------------------------------------------------- companion documents

TEST_F(Facade, CompanionLoadersCheckTheirSchema) {
    // The seeds give each loader a valid file to start from.
    fc.EnsureSeedFiles();
    EXPECT_EQ(fc.LoadPattern("patterns\\sinus_51min_zero.wqpat")->FName, "Sinus 51min (zero-based)");
    EXPECT_NE(fc.LoadDefaults("defaults\\lab_rig_v1.wqdef"), nullptr);
    EXPECT_NE(fc.LoadCal("defaults\\lab_rig_v1.wqcal"), nullptr);

    // Each loader is paired with its schema and the message it raises on a mismatch.
    struct Loader {
        std::function<void(const std::string&)> load;
        std::string schema, message;
    } loaders[] = {
        {[this](const std::string& f) { fc.LoadPattern(f); }, "wq-pat-1.0", "Pattern file schema mismatch"},
        {[this](const std::string& f) { fc.LoadDefaults(f); }, "wq-def-1.0", "Defaults file schema mismatch"},
        {[this](const std::string& f) { fc.LoadCal(f); }, "wq-cal-1.0", "Cal file schema mismatch"},
    };
    for (const Loader& l : loaders) {
        // The schema is upper-cased to show it is compared without regard to case.
        Write("x/upper.json", R"({"schema":")" + UpperCase(l.schema) + R"("})");
        EXPECT_EQ(ErrorOf([&] { l.load("x\\upper.json"); }), "(no error)") << l.schema;
        Write("x/foreign.json", R"({"schema":"wq-sim-1.1"})");
        EXPECT_EQ(ErrorOf([&] { l.load("x\\foreign.json"); }), l.message);
        // An empty file gives no document, and the loaders report that as a schema mismatch rather
        // than as a nil document.
        Write("x/empty.json", "");
        EXPECT_EQ(ErrorOf([&] { l.load("x\\empty.json"); }), l.message);
        Write("x/noschema.json", "{}");
        // A document without a schema key keeps its class default, which is the right one.
        EXPECT_EQ(ErrorOf([&] { l.load("x\\noschema.json"); }), "(no error)") << l.schema;
    }
}

TEST_F(Facade, ChemistryLoaderCases) {
    fc.EnsureSeedFiles();
    // The seeded chemistry matches the built-in LFP preset in capacity.
    auto seed = fc.LoadChem("chem\\lfp_default.wqchem");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->FCell->FCapacityAh, TChemRoot::CreateDefaultLFP()->FCell->FCapacityAh);

    // An upper-case schema is accepted, and the file's capacity replaces the default.
    Write("chem/upper.wqchem", R"({"schema":"WQ-CHEM-1.0","cell":{"capacityAh":7.5}})");
    EXPECT_EQ(fc.LoadChem("chem\\upper.wqchem")->FCell->FCapacityAh, 7.5);

    // Text that is not an object, empty text, null and truncated JSON all map to one parse
    // message; a wrong schema is named in the message, and a document with no schema key is
    // rejected with an empty name, unlike the other three loaders.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"[1,2]", "Chem JSON parse failed"},
        {"", "Chem JSON parse failed"},
        {"null", "Chem JSON parse failed"},
        {"{\"schema\":", "Chem JSON parse failed"},
        {R"({"schema":"wq-pat-1.0"})", "Chem file schema mismatch: wq-pat-1.0"},
        {R"({"cell":{}})", "Chem file schema mismatch: "},
    };
    for (const Case& c : cases) {
        Write("chem/case.wqchem", c.text);
        EXPECT_EQ(ErrorOf([&] { fc.LoadChem("chem\\case.wqchem"); }), c.message) << c.text;
    }

    // A missing chemistry file raises EFileError.
    EXPECT_THROW(fc.LoadChem("chem\\gone.wqchem"), EFileError);
}

TEST_F(Facade, ChemistryTemplateBecomesTheLfpPresetWithItsCellData) {
    fc.EnsureSeedFiles();
    // Before any template has been read, the remembered template extras are not Ok.
    EXPECT_FALSE(fc.GetLastChemTemplate().Ok);
    const auto lfp = TChemRoot::CreateDefaultLFP();

    // Only values above 0 replace the preset's: a capacity of 0 keeps 5 Ah.
    Write("chem/t.wqchem", R"({"schema":"Ondrix.Chem_Template.V0","profile_name":"A_B",)"
                           R"("recommended":{"imax_a":"2,5"},"cell":{"nominal_voltage_v":3.7,)"
                           R"("nominal_capacity_ah":0,"electrode_area_cm2":42},"lut":{"values":[0,1]}})");
    // The template schema is recognised and converted to a chemistry document based on the LFP
    // preset.
    auto chem = fc.LoadChem("chem\\t.wqchem");
    ASSERT_NE(chem, nullptr);
    EXPECT_EQ(chem->FCell->FNominalV, 3.7);
    EXPECT_EQ(chem->FCell->FCapacityAh, lfp->FCell->FCapacityAh);
    EXPECT_EQ(chem->FSeiModel->FRefArea_cm2, 42);
    // The recommended current given as the string "2,5" with a decimal comma becomes 2.5, and the
    // electrode area becomes the SEI model's reference area.
    EXPECT_EQ(chem->FLimits->FIMax_A, 2.5);
    EXPECT_EQ(chem->FChemistry, lfp->FChemistry);
    // Profile name and lookup table are kept beside the chemistry document for later retrieval.
    const TChemTemplateExtras last = fc.GetLastChemTemplate();
    EXPECT_TRUE(last.Ok);
    EXPECT_EQ(last.ProfileName, "A_B");
    EXPECT_EQ(last.LUT, (std::vector<double>{0, 1}));

    // A template the reader rejects keeps the last good one.
    Write("chem/bad.wqchem", R"({"schema":"ondrix.chem_template.v0","lut":{"values":["x"]}})");
    // The lower-case template schema is recognised too, and a non-numeric lookup value is rejected
    // with the key's path in the message.
    EXPECT_EQ(ErrorOf([&] { fc.LoadChem("chem\\bad.wqchem"); }),
              "Invalid value for \"lut.values\": a number was expected");
    // The failed load left the remembered extras from the previous template unchanged.
    EXPECT_EQ(fc.GetLastChemTemplate().ProfileName, "A_B");
}

TEST_F(Facade, ReferenceWaveFromTheSessionsFiles) {
    fc.EnsureSeedFiles();
    // A null session gives an empty wave.
    EXPECT_TRUE(BuildRefWaveFromFiles(fc, nullptr).empty());
    TSimRoot s;  // plain: normalised to the seed references
    s.FTimebase->FFsHz = 100;
    s.FTimebase->FTTotalS = 2.5;
    // The wave holds fs times total samples: 100 Hz times 2.5 s gives 250. The call also
    // normalises the session in place, which fills its refs.
    const std::vector<double> w = BuildRefWaveFromFiles(fc, &s);
    EXPECT_EQ(w.size(), 250u);
    EXPECT_EQ(s.FRefs->FPatternFile, "patterns\\sinus_51min_zero.wqpat");

    // A defaults file named as the calibration fails the calibration loader's schema check, and
    // that error leaves BuildRefWaveFromFiles.
    s.FRefs->FCalFile = "defaults\\lab_rig_v1.wqdef";
    EXPECT_EQ(ErrorOf([&] { BuildRefWaveFromFiles(fc, &s); }), "Cal file schema mismatch");
}

// ---------------------------------------------------------------- recent session, start-up

TEST_F(Facade, RecentSessionBookkeeping) {
    // With no recent file yet, the last session is empty.
    EXPECT_EQ(fc.GetLastSessionFile(), "");
    // The recent file holds a byte order mark and the path, with no line break.
    fc.SaveRecentSession("/some/where.wqsim");
    EXPECT_EQ(RecentBytes(), kBom + "/some/where.wqsim");
    // On reading, the byte order mark and surrounding spaces and line breaks are stripped.
    Write("recent_session.txt", kBom + "  /x/y.wqsim \r\n");
    EXPECT_EQ(fc.GetLastSessionFile(), "/x/y.wqsim");

    // A recent file that cannot be written is reported to the debugger output only.
    fs::remove(InRoot("recent_session.txt"));
    // A folder with the recent file's name makes the next write fail.
    fs::create_directories(InRoot("recent_session.txt"));
    DebugCapture debug;
    EXPECT_NO_THROW(fc.SaveRecentSession("/a.wqsim"));
    EXPECT_TRUE(debug.Has("SaveRecentSession failed: "));
}

TEST_F(Facade, StartUpWithoutARecentSessionRestoresTheSeed) {
    // EnsureSeedFiles is not called here, yet the seed session is found and applied; its values
    // (IMaxA 120, CC_A 60) win over the getter's (33, 21).
    BindRecording(DistinctSnapshot());
    fc.LoadLastSessionOrDefaults();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].FsHz, 1000);
    EXPECT_EQ(applied[0].IMaxA, 120);
    EXPECT_EQ(applied[0].CC_A, 60);
    // The restored seed becomes the recent session.
    EXPECT_EQ(fc.GetLastSessionFile(), InRoot("sessions/seed.wqsim"));
}

TEST_F(Facade, StartUpFallsBackToTheSeedWhenTheRecentSessionFails) {
    fc.EnsureSeedFiles();
    // Each case points the recent session at a file that fails differently; each expects the
    // logged reason and a fallback to the seed.
    struct Case {
        std::string name, content;  // empty content: the file does not exist
        std::string debugPrefix;
    } cases[] = {
        {"missing", "", "LoadLastSession failed: JSON file not found: "},
        {"corrupt", "{\"schema\":\"wq-sim-1.1\",", "LoadLastSession failed: "},
        {"foreign", R"({"schema":"wq-cal-1.0"})", "LoadLastSession failed: Sim schema mismatch: wq-cal-1.0"},
    };
    for (const Case& c : cases) {
        const std::string path = InRoot("sessions/" + c.name + ".wqsim");
        // The missing case writes nothing, so the file does not exist.
        if (!c.content.empty()) WriteBytes(path, c.content);
        fc.SaveRecentSession(path);
        // The recording is reset and rebound for each case, so the counts below belong to this
        // start-up only.
        applied.clear();
        BindRecording(DistinctSnapshot());
        DebugCapture debug;
        fc.LoadLastSessionOrDefaults();
        EXPECT_TRUE(debug.Has(c.debugPrefix)) << c.name;
        ASSERT_EQ(applied.size(), 2u) << c.name;
        // The second application is checked against the seed's values.
        EXPECT_EQ(applied[1].IMaxA, 120) << c.name;  // the seed's
        // After a fallback, the seed path replaces the failed one as the recent session.
        EXPECT_EQ(fc.GetLastSessionFile(), InRoot("sessions/seed.wqsim")) << c.name;
    }
}

TEST_F(Facade, StartUpRestoresTheRecentSession) {
    fc.EnsureSeedFiles();
    BindRecording(DistinctSnapshot());
    // Exporting also records the file as the recent session that start-up reads.
    fc.ExportSessionToFile("sessions\\last.wqsim");
    DebugCapture debug;
    fc.LoadLastSessionOrDefaults();
    EXPECT_FALSE(debug.Has("LoadLastSession failed"));
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], DistinctSnapshot());
    EXPECT_EQ(fc.GetLastSessionFile(), InRoot("sessions/last.wqsim"));
}

TEST_F(Facade, StartUpFallsBackToTheSettingsWhenTheSeedFailsToo) {
    fc.EnsureSeedFiles();
    const std::string seed = InRoot("sessions/seed.wqsim");
    // The seed now has an unknown schema and fails validation; seeding leaves existing files as
    // they are, so it is not restored.
    WriteBytes(seed, R"({"schema":"wq-old"})");  // edited seed: never overwritten
    // The recent session names a file that does not exist, so both file-based steps fail.
    fc.SaveRecentSession(InRoot("sessions/gone.wqsim"));
    TUiSnapshot settings = DistinctSnapshot();
    // The zero sample rate is repaired to 1000 in the snapshot that reaches the setter.
    settings.FsHz = 0;  // normalised on the way
    BindRecording(settings);
    DebugCapture debug;
    fc.LoadLastSessionOrDefaults();
    EXPECT_TRUE(debug.Has("LoadLastSession failed: "));
    ASSERT_EQ(applied.size(), 1u);  // applied once on this path
    TUiSnapshot expected = DistinctSnapshot();
    expected.FsHz = 1000;
    EXPECT_EQ(applied[0], expected);
    EXPECT_EQ(ReadBytes(seed), R"({"schema":"wq-old"})");
    EXPECT_EQ(fc.GetLastSessionFile(), InRoot("sessions/gone.wqsim"));  // nothing new to remember

    // Without a setter the last step still builds (and validates) a session, quietly.
    TWqFacade bare{data, prog};
    // This facade has no UI bound, so the last fallback builds from the default snapshot and must
    // not throw.
    EXPECT_NO_THROW(bare.LoadLastSessionOrDefaults());
}
