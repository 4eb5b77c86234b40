#pragma once
// TWqFacade: the one way the window and the run controller deal with the JSON documents.
// It owns the per-user data folder ("OndrixPreview" under the data home it is given),
// resolves document names against it, seeds it on first use, converts between the
// window's settings and a session document, loads the companion documents and remembers
// the last session file.
//
// The facade knows nothing of the window: the window registers a getter and a setter of
// its settings (BindUI). Loaders return new documents owned by the caller. Failures raise
// exceptions with fixed messages; the bookkeeping that must never fail (recent session,
// restoring the last session) writes to the debugger output instead.
#include <memory>
#include <string>
#include <vector>

#include "docs/UiSnapshot.h"
#include "docs/uChemTemplateImport.h"

class TSimRoot;
class TPatternRoot;
class TChemRoot;
class TDefaultsRoot;
class TCalRoot;

class TWqFacade {
public:
    static constexpr const char* APP_ROOT_NAME = "OndrixPreview";
    static constexpr const char* RECENT_FILE = "recent_session.txt";

    // dataHome: the per-user data home (XDG data home); programDir: the folder names fall
    // back to when their folder does not exist in the data folder.
    TWqFacade(std::string dataHome, std::string programDir);

    // dataHome combined with APP_ROOT_NAME, created with its parents when missing.
    // Raises when dataHome is empty: a data folder relative to the working folder would
    // scatter the user's documents.
    static std::string AppRootDir(const std::string& dataHome);
    std::string AppRootDir() const { return AppRootDir(FDataHome); }

    // Empty for an empty name; an absolute name unchanged; otherwise the name below the
    // data folder when that file or its folder exists there, else below the program
    // folder. Backslashes are folder separators. A relative name that climbs out of its
    // base folder ("..\..\x") is refused.
    std::string ResolvePath(const std::string& RelOrAbs) const;

    // Creates the document folders and the seed documents that are missing; an existing
    // file is never overwritten.
    void EnsureSeedFiles() const;

    void BindUI(TGetUiSnapshot Getter, TApplyUiSnapshot Setter);

    // Repairs a session in place (missing parts, non-positive values, empty references,
    // empty current step list); nothing for null.
    static void NormalizeSim(TSimRoot* S);
    static TUiSnapshot MakeSnapshotFromSim(const TSimRoot* S);

    // A new session from the registered getter (or the default snapshot), normalised and
    // validated.
    std::unique_ptr<TSimRoot> BuildSimFromUI() const;
    void ExportSessionToFile(const std::string& FileName) const;
    // Loads, normalises and validates a session, hands it to the setter and remembers it.
    void ImportSessionFromFile(const std::string& FileName) const;

    std::unique_ptr<TPatternRoot> LoadPattern(const std::string& FileName) const;
    // A chemistry document. A chemistry template is read too: its extras are kept
    // (GetLastChemTemplate) and the LFP preset with the template's cell data is returned.
    std::unique_ptr<TChemRoot> LoadChem(const std::string& FileName);
    TChemTemplateExtras GetLastChemTemplate() const { return FLastChemTemplate; }
    std::unique_ptr<TDefaultsRoot> LoadDefaults(const std::string& FileName) const;
    std::unique_ptr<TCalRoot> LoadCal(const std::string& FileName) const;

    void SaveRecentSession(const std::string& FN) const;
    std::string GetLastSessionFile() const;
    // Start-up: the last session, else the seed session, else the current settings.
    void LoadLastSessionOrDefaults() const;

    const std::string& DataHome() const { return FDataHome; }
    const std::string& ProgramDir() const { return FProgramDir; }

private:
    std::string RecentFilePath() const;

    std::string FDataHome;
    std::string FProgramDir;
    TGetUiSnapshot FGetUI;
    TApplyUiSnapshot FApplyUI;
    TChemTemplateExtras FLastChemTemplate;
};
