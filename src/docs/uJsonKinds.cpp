/*
 * Maps the kind selector's item index to a document kind, gives each kind its open/save dialog
 * filter and default extension, builds each kind's factory preset, and saves a preset through
 * TJsonBase. The dist kind takes its filter and extension from TWQDistJson and has no preset.
 * CreateDefaultObjectForKind therefore returns an empty variant for it, and SaveKindDocument
 * refuses to write that.
 */
#include "docs/uJsonKinds.h"

#include <filesystem>

#include "docs/UiSnapshot.h"
#include "docs/uWQDistJson.h"

TJsonKind JsonKindOfIndex(int itemIndex) {
    // The range test relies on the enumerators being consecutive from jkSess to jkDist: 3 gives
    // jkDef, while -1 or 6 falls through to jkCal.
    if (itemIndex >= jkSess && itemIndex <= jkDist) return static_cast<TJsonKind>(itemIndex);
    return jkCal;
}

// There is no default branch, so for a value outside the enum, filter and ext keep whatever the
// caller passed in.
void SetupFilterForKind(TJsonKind kind, std::string& filter, std::string& ext) {
    switch (kind) {
        case jkSess: filter = "Session (*.wqsim)|*.wqsim|All files (*.*)|*.*"; ext = ".wqsim"; break;
        case jkPat: filter = "Pattern (*.wqpat)|*.wqpat|All files (*.*)|*.*"; ext = ".wqpat"; break;
        case jkChem: filter = "Chemistry (*.wqchem)|*.wqchem|All files (*.*)|*.*"; ext = ".wqchem"; break;
        case jkDef: filter = "Defaults (*.wqdef)|*.wqdef|All files (*.*)|*.*"; ext = ".wqdef"; break;
        case jkCal: filter = "Calibration (*.wqcal)|*.wqcal|All files (*.*)|*.*"; ext = ".wqcal"; break;
        case jkDist: filter = TWQDistJson::FILTER; ext = TWQDistJson::EXT; break;
    }
}

TKindDocument CreateDefaultObjectForKind(TJsonKind kind) {
    switch (kind) {
        case jkSess: {
            auto s = TSimRoot::CreateV11();
            // The session preset points at the seed files of the four companion kinds, because
            // CreateV11 itself leaves every reference empty.
            s->FRefs->FPatternFile = SEED_PATTERN_FILE;
            s->FRefs->FChemFile = SEED_CHEM_FILE;
            s->FRefs->FDefaultsFile = SEED_DEFAULTS_FILE;
            s->FRefs->FCalFile = SEED_CAL_FILE;
            return s;
        }
        case jkPat: return TPatternRoot::CreateDefaultSinus();
        case jkChem: return TChemRoot::CreateDefaultLFP();
        case jkDef: return TDefaultsRoot::CreateLabRigV1();
        case jkCal: return TCalRoot::CreateLabRigV1();
        case jkDist: break;
    }
    // Reached by jkDist and by any value outside the enum.
    return std::monostate{};
}

void SaveKindDocument(const std::string& fileName, const TKindDocument& doc) {
    std::visit(
        [&](const auto& d) {
            // The test is resolved at compile time for each alternative, so only the monostate
            // instantiation throws and every unique_ptr alternative goes to SaveToFile.
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>)
                throw Exception("SaveToFile: object is nil.");
            else
                TJsonBase::SaveToFile(fileName, d);
        },
        doc);
}

std::string WithDefaultExt(const std::string& fileName, const std::string& ext) {
    if (ext.empty()) return fileName;
    // Only the last path component is checked, so a dot in a folder ("data.v2/run1") does not
    // count. A path ending in a separator has an empty name and gets ext appended.
    const std::string name = std::filesystem::path(fileName).filename().string();
    if (name.find('.') != std::string::npos) return fileName;
    return fileName + ext;
}
