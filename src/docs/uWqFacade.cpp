#include "docs/uWqFacade.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include "common/Debug.h"
#include "common/Exceptions.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "docs/SimNormalize.h"
#include "docs/uCalJson.h"
#include "docs/uChemJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "docs/uValidators.h"

namespace fs = std::filesystem;

TUiSnapshot DefaultUiSnapshot() {
    TUiSnapshot s;
    s.FsHz = 1000;
    s.TTotalS = 3600;
    s.IMaxA = 120;
    s.VMaxV = 4.2;
    s.TMaxC = 55;
    s.CVLiteHyst_mV = 15;
    s.CC_A = 60;
    s.CC_DurS = 1800;
    s.CV_V = 3.6;
    s.CV_DurS = 1800;
    s.VRampEnabled = false;
    s.VRampStep = 0;
    s.VRampShape = "linear";
    s.V0 = 0;
    s.Vt = s.VMaxV;
    s.IRampEnabled = false;
    s.IRampStep = 0;
    s.IRampShape = "linear";
    s.PatternFile = SEED_PATTERN_FILE;
    s.ChemFile = SEED_CHEM_FILE;
    s.DefaultsFile = SEED_DEFAULTS_FILE;
    s.CalFile = SEED_CAL_FILE;
    return s;
}

TWqFacade::TWqFacade(std::string dataHome, std::string programDir)
    : FDataHome(std::move(dataHome)), FProgramDir(std::move(programDir)) {}

std::string TWqFacade::AppRootDir(const std::string& dataHome) {
    if (dataHome.empty()) throw Exception("No per-user data folder is known.");
    const std::string root = (fs::path(dataHome) / APP_ROOT_NAME).string();
    if (!DirectoryExists(root)) ForceDirectories(root);
    return root;
}

namespace {
// Windows drive ("C:\x", "C:/x") and rooted names; the files may come from that platform.
bool IsRooted(const std::string& name) {
    if (!name.empty() && name[0] == '/') return true;
    return name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
           name[2] == '/';
}
}  // namespace

std::string TWqFacade::ResolvePath(const std::string& RelOrAbs) const {
    if (RelOrAbs.empty()) return {};
    const std::string name = ReplaceAll(RelOrAbs, "\\", "/");
    if (IsRooted(name)) return name;

    // A relative reference names a document below the data (or program) folder; one that
    // climbs out of it would let a session file point anywhere under a harmless-looking name.
    const fs::path rel = fs::path(name).lexically_normal();
    if (rel.empty() || *rel.begin() == "..")
        throw Exception("Document name leaves the data folder: " + RelOrAbs);

    const fs::path p = fs::path(AppRootDir()) / rel;
    if (FileExists(p.string()) || DirectoryExists(p.parent_path().string())) return p.string();
    if (FProgramDir.empty()) return p.string();
    return (fs::path(FProgramDir) / rel).string();
}

void TWqFacade::EnsureSeedFiles() const {
    for (const char* dir : {"patterns", "chem", "defaults", "sessions"}) ForceDirectories(ResolvePath(dir));

    auto seed = [this](const char* name, const auto& make) {
        const std::string path = ResolvePath(name);
        if (FileExists(path)) return;
        TJsonBase::SaveToFile(path, make());
    };
    seed(SEED_PATTERN_FILE, [] { return TPatternRoot::CreateDefaultSinus(); });
    seed(SEED_CHEM_FILE, [] { return TChemRoot::CreateDefaultLFP(); });
    seed(SEED_DEFAULTS_FILE, [] { return TDefaultsRoot::CreateLabRigV1(); });
    seed(SEED_CAL_FILE, [] { return TCalRoot::CreateLabRigV1(); });
    seed(SEED_SESSION_FILE, [] {
        auto s = TSimRoot::CreateV11();
        s->FRefs->FPatternFile = SEED_PATTERN_FILE;
        s->FRefs->FChemFile = SEED_CHEM_FILE;
        s->FRefs->FDefaultsFile = SEED_DEFAULTS_FILE;
        s->FRefs->FCalFile = SEED_CAL_FILE;
        NormalizeSim(s.get());
        return s;
    });
}

void TWqFacade::BindUI(TGetUiSnapshot Getter, TApplyUiSnapshot Setter) {
    FGetUI = std::move(Getter);
    FApplyUI = std::move(Setter);
}

void TWqFacade::NormalizeSim(TSimRoot* S) { NormalizeSimRoot(S); }

TUiSnapshot TWqFacade::MakeSnapshotFromSim(const TSimRoot* S) {
    TUiSnapshot u;
    if (!S) return u;
    if (S->FRefs) {
        u.PatternFile = S->FRefs->FPatternFile;
        u.ChemFile = S->FRefs->FChemFile;
        u.DefaultsFile = S->FRefs->FDefaultsFile;
        u.CalFile = S->FRefs->FCalFile;
    }
    if (S->FMeta) {
        u.VStepText = S->FMeta->FVstepText;
        u.IStepText = S->FMeta->FIstepText;
    }
    if (S->FTimebase) {
        u.FsHz = S->FTimebase->FFsHz;
        u.TTotalS = S->FTimebase->FTTotalS;
    }
    if (S->FLimits) {
        u.IMaxA = S->FLimits->FImaxA;
        u.VMaxV = S->FLimits->FVmaxV;
        u.TMaxC = S->FLimits->FTmaxC;
    }
    if (S->FTargets) u.CVLiteHyst_mV = S->FTargets->FCVLiteHystmV;
    if (const TSimRampConfig* v = S->FVoltageRamp.get()) {
        u.VRampEnabled = v->FEnabled;
        u.VRampStep = v->FStep;
        u.VRampShape = v->FShape;
        u.V0 = v->FStartValue;
        u.Vt = v->FTargetValue;
        u.VRampUpS = v->FRampUpS;
        u.VRampDownS = v->FRampDownS;
    }
    // The current ramp's start and target follow from the CC step; they are not settings.
    if (const TSimRampConfig* i = S->FCurrentRamp.get()) {
        u.IRampEnabled = i->FEnabled;
        u.IRampStep = i->FStep;
        u.IRampShape = i->FShape;
        u.IRampUpS = i->FRampUpS;
        u.IRampDownS = i->FRampDownS;
    }
    if (S->FSteps && S->FSteps->FCurrent) {
        for (const TCurrentStep& st : *S->FSteps->FCurrent) {
            if (SameText(st.FIMode, "CC")) {
                u.CC_A = st.FIValueA;
                u.CC_DurS = st.FDurationS;
            } else if (SameText(st.FIMode, "CV-lite") || SameText(st.FIMode, "CV")) {
                u.CV_V = st.FVTargetV;
                u.CV_DurS = st.FDurationS;
                if (u.CVLiteHyst_mV <= 0) u.CVLiteHyst_mV = st.FHystmV;
            }
        }
    }
    return u;
}

std::unique_ptr<TSimRoot> TWqFacade::BuildSimFromUI() const {
    const TUiSnapshot u = FGetUI ? FGetUI() : DefaultUiSnapshot();
    auto s = TSimRoot::CreateV11();
    s->FRefs->FPatternFile = u.PatternFile;
    s->FRefs->FChemFile = u.ChemFile;
    s->FRefs->FDefaultsFile = u.DefaultsFile;
    s->FRefs->FCalFile = u.CalFile;
    s->FMeta->FVstepText = u.VStepText;
    s->FMeta->FIstepText = u.IStepText;
    s->FTimebase->FFsHz = u.FsHz;
    s->FTimebase->FTTotalS = u.TTotalS;
    s->FLimits->FImaxA = u.IMaxA;
    s->FLimits->FVmaxV = u.VMaxV;
    s->FLimits->FTmaxC = u.TMaxC;
    s->FTargets->FCVLiteHystmV = u.CVLiteHyst_mV;

    TSimRampConfig& v = *s->FVoltageRamp;
    v.FEnabled = u.VRampEnabled;
    v.FStep = u.VRampStep;
    if (!u.VRampShape.empty()) v.FShape = u.VRampShape;
    v.FStartValue = u.V0;
    v.FTargetValue = u.Vt;
    v.FRampUpS = u.VRampUpS;
    v.FRampDownS = u.VRampDownS;

    TSimRampConfig& i = *s->FCurrentRamp;
    i.FEnabled = u.IRampEnabled;
    i.FStep = u.IRampStep;
    if (!u.IRampShape.empty()) i.FShape = u.IRampShape;
    i.FStartValue = 0;
    i.FTargetValue = u.CC_A;
    i.FRampUpS = u.IRampUpS;
    i.FRampDownS = u.IRampDownS;

    auto& cur = *s->FSteps->FCurrent;
    cur.Clear();
    TCurrentStep& cc = cur.Add();
    cc.FIMode = "CC";
    cc.FIValueA = u.CC_A;
    cc.FDurationS = u.CC_DurS;
    TCurrentStep& cv = cur.Add();
    cv.FIMode = "CV-lite";
    cv.FVTargetV = u.CV_V;
    cv.FHystmV = u.CVLiteHyst_mV;
    cv.FDurationS = u.CV_DurS;

    NormalizeSim(s.get());
    ValidateSimOrRaise(s.get());
    return s;
}

void TWqFacade::ExportSessionToFile(const std::string& FileName) const {
    auto s = BuildSimFromUI();
    const std::string path = ResolvePath(FileName);
    ForceDirectories(ExtractFileDir(path));
    TJsonBase::SaveToFile(path, s);
    SaveRecentSession(path);
}

void TWqFacade::ImportSessionFromFile(const std::string& FileName) const {
    const std::string path = ResolvePath(FileName);
    auto s = TJsonBase::LoadFromFile<TSimRoot>(path);
    NormalizeSim(s.get());
    ValidateSimOrRaise(s.get());
    if (FApplyUI) {
        const TUiSnapshot u = MakeSnapshotFromSim(s.get());
        // Applied twice in a row with the same snapshot: what the first pass's change
        // handlers rewrite is put back to the session's values by the second.
        FApplyUI(u);
        FApplyUI(u);
    }
    SaveRecentSession(path);
}

namespace {
template <class T>
std::unique_ptr<T> LoadWithSchema(const std::string& path, const char* schema, const char* mismatch) {
    auto doc = TJsonBase::LoadFromFile<T>(path);
    if (!doc || !SameText(doc->FSchema, schema)) throw Exception(mismatch);
    return doc;
}

// The top-level "schema" member as text; empty when absent or not a scalar.
std::string SchemaOf(const wqjson::TJsonNode& root) {
    std::string text;
    const wqjson::TJsonNode* v = wqjson::FindMember(&root, "schema");
    return v && wqjson::ScalarText(*v, text) ? text : std::string();
}
}  // namespace

std::unique_ptr<TPatternRoot> TWqFacade::LoadPattern(const std::string& FileName) const {
    return LoadWithSchema<TPatternRoot>(ResolvePath(FileName), PAT_SCHEMA, "Pattern file schema mismatch");
}

std::unique_ptr<TDefaultsRoot> TWqFacade::LoadDefaults(const std::string& FileName) const {
    return LoadWithSchema<TDefaultsRoot>(ResolvePath(FileName), DEF_SCHEMA, "Defaults file schema mismatch");
}

std::unique_ptr<TCalRoot> TWqFacade::LoadCal(const std::string& FileName) const {
    return LoadWithSchema<TCalRoot>(ResolvePath(FileName), CAL_SCHEMA, "Cal file schema mismatch");
}

std::unique_ptr<TChemRoot> TWqFacade::LoadChem(const std::string& FileName) {
    const std::string path = ResolvePath(FileName);
    const std::string text = ReadTextFile(path);  // a missing file raises the file error
    std::unique_ptr<wqjson::TJsonNode> root;
    try {
        root = wqjson::ParseDocument(text);
    } catch (const EConvertError&) {
        root.reset();
    }
    if (!root) throw Exception("Chem JSON parse failed");

    const std::string schema = SchemaOf(*root);
    if (SameText(schema, CHEM_SCHEMA)) {
        // The text already read is the document: no second read that could see another file.
        auto chem = TJsonBase::FromJsonText<TChemRoot>(text);
        if (!chem) throw Exception("Chem load failed");
        return chem;
    }
    if (SameText(schema, CHEM_TEMPLATE_SCHEMA)) {
        TChemTemplateExtras t = ParseChemTemplateV0(text);
        if (!t.Ok) throw Exception("ChemTemplate load failed: " + t.Err);
        auto chem = TChemRoot::CreateDefaultLFP();
        if (t.NominalV > 0) chem->FCell->FNominalV = t.NominalV;
        if (t.CapacityAh > 0) chem->FCell->FCapacityAh = t.CapacityAh;
        if (t.ElectrodeAreaCm2 > 0) chem->FSeiModel->FRefArea_cm2 = t.ElectrodeAreaCm2;
        if (t.ImaxA > 0) chem->FLimits->FIMax_A = t.ImaxA;
        FLastChemTemplate = std::move(t);
        return chem;
    }
    throw Exception("Chem file schema mismatch: " + schema);
}

std::string TWqFacade::RecentFilePath() const { return (fs::path(AppRootDir()) / RECENT_FILE).string(); }

void TWqFacade::SaveRecentSession(const std::string& FN) const {
    try {
        WriteTextFile(RecentFilePath(), FN, true);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("SaveRecentSession failed: ") + e.what());
    }
}

std::string TWqFacade::GetLastSessionFile() const {
    const std::string path = RecentFilePath();
    if (!FileExists(path)) return {};
    return Trim(ReadTextFile(path));
}

void TWqFacade::LoadLastSessionOrDefaults() const {
    EnsureSeedFiles();

    try {
        const std::string last = GetLastSessionFile();
        if (!last.empty()) {
            ImportSessionFromFile(last);
            return;
        }
    } catch (const std::exception& e) {
        OutputDebugString(std::string("LoadLastSession failed: ") + e.what());
    }

    try {
        ImportSessionFromFile(ResolvePath(SEED_SESSION_FILE));
        return;
    } catch (const std::exception& e) {
        OutputDebugString(std::string("LoadSeedSession failed: ") + e.what());
    }

    auto s = BuildSimFromUI();
    if (FApplyUI) FApplyUI(MakeSnapshotFromSim(s.get()));
}
