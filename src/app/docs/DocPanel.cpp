// The document panel: New, Save and Load of the six document kinds.
#include <filesystem>
#include <string>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "ui/Application.h"

namespace {
std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

TJsonKind TFormPreview::CurrentJsonKind() const { return JsonKindOfIndex(cbJsonType ? cbJsonType->ItemIndex() : -1); }

std::optional<std::string> TFormPreview::ChooseJsonSaveFile(TJsonKind& kind, bool isNew) {
    kind = CurrentJsonKind();
    std::string filter = isNew ? Flt : std::string();
    std::string ext = isNew ? Ext : std::string();
    SetupFilterForKind(kind, filter, ext);
    sdJson->Filter = filter;
    if (isNew) {
        K = kind;
        Flt = filter;
        Ext = ext;
    }
    // The file chosen is the file written: the dialog does not ask about replacing it.
    sdJson->OverwritePrompt = false;
    if (!TheHost().ExecuteSaveDialog(*sdJson)) return std::nullopt;
    sdJson->FileName = WithDefaultExt(sdJson->FileName, ext);
    return sdJson->FileName;
}

void TFormPreview::btnJsonNewClick() {
    TJsonKind kind;
    const std::optional<std::string> fn = ChooseJsonSaveFile(kind, true);
    if (!fn) return;
    // The dist kind has no document class; its fresh file is the default set-up.
    if (kind == jkDist) TWQDistJson::SaveToFile(*fn, TWQDistJson::DefaultConfig());
    else SaveKindDocument(*fn, CreateDefaultObjectForKind(kind));
}

void TFormPreview::btnJsonSaveClick() {
    TJsonKind kind;
    const std::optional<std::string> fn = ChooseJsonSaveFile(kind, false);
    if (!fn) return;
    switch (kind) {
        case jkSess: {
            const std::unique_ptr<TSimRoot> sim = Facade().BuildSimFromUI();
            TJsonBase::SaveToFile(*fn, sim);
            Facade().SaveRecentSession(*fn);
            break;
        }
        case jkDist:
            SaveDistConfig(*fn);
            if (MemoAIStatus) MemoAIStatus->SetText("OK Dist session saved: " + FileNameOnly(*fn));
            break;
        default:
            // The window holds no document of these kinds: the factory preset is written.
            SaveKindDocument(*fn, CreateDefaultObjectForKind(kind));
    }
}

void TFormPreview::btnJsonLoadClick() {
    const TJsonKind kind = CurrentJsonKind();
    std::string filter;
    SetupFilterForKind(kind, filter, Ext);
    odJson->Filter = filter;
    if (!TheHost().ExecuteOpenDialog(*odJson)) return;
    const std::string fn = odJson->FileName;

    // Any file is first offered as a chemistry template; that discards an earlier one.
    const bool hadTemplate = FChemValid;
    if (TryLoadChemTemplate(fn)) {
        if (GChem) ApplyChemTemplateToUI();
        // The chemistry kind plays the template on every pattern tab.
        cbJsonType->SetItemIndex(jkChem);
        if (EdLUTPoints) {
            EdLUTPoints->SetEnabled(false);
            EdLUTPoints->SetText(Format("(ChemPat LUT loaded: %d pts)", int(FChemLUT.size())));
        }
        if (PcParams && TsCustom) PcParams->SetActivePage(TsCustom);
        InvalidateCharts();
        return;
    }
    // The point list was the template's; with the template gone it is the user's again.
    if (hadTemplate && EdLUTPoints) EdLUTPoints->SetEnabled(true);

    LoadByKind(kind, fn);
    if (kind == jkSess) {
        const std::unique_ptr<TSimRoot> sim = TJsonBase::LoadFromFile<TSimRoot>(Facade().ResolvePath(fn));
        SimToUI(sim.get());
        InvalidateCharts();
    } else if (kind == jkDist) {
        TWQDistConfig config{};
        if (TWQDistJson::LoadFromFile(fn, config)) {
            LoadDistConfig(config);
            if (MemoAIStatus) MemoAIStatus->SetText("OK Dist session loaded: " + FileNameOnly(fn));
        } else {
            TheHost().ShowMessage("Invalid .wqdist file.");
        }
    }
}

void TFormPreview::LoadByKind(TJsonKind kind, const std::string& FileName) {
    // The documents of the check kinds are read and dropped: loading them is a check.
    TWqFacade& facade = Facade();
    switch (kind) {
        case jkSess: facade.ImportSessionFromFile(FileName); break;
        case jkPat: facade.LoadPattern(FileName); break;
        case jkChem: facade.LoadChem(FileName); break;
        case jkDef: facade.LoadDefaults(FileName); break;
        case jkCal: facade.LoadCal(FileName); break;
        case jkDist: break;
    }
}

void TFormPreview::SimToUI(const TSimRoot* Sim) {
    if (!Sim) return;
    if (const TSimTimebase* tb = Sim->FTimebase.get()) {
        if (edtFs) edtFs->SetText(FormatFloat("0.###", FsHzToRespMs(tb->FFsHz)));
        FTotalSecs = tb->FTTotalS;
    }
    if (const TSimLimits* lim = Sim->FLimits.get())
        if (edTempmax) edTempmax->SetText(FormatFloat("0.##", lim->FTmaxC));
}
