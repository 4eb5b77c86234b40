// The dist session in the window: the set-up collected from the controls and saved, a
// saved set-up applied to the controls, and the window's own dist file, restored at
// start-up and written at shutdown.
#include <algorithm>
#include <exception>
#include <string>

#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "common/NumFormat.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "ui/Application.h"
#include "ui/EditValues.h"

void TFormPreview::SaveDistConfig(const std::string& FileName) { TWQDistJson::SaveToFile(FileName, DistConfigFromUI()); }

TWQDistConfig TFormPreview::DistConfigFromUI() {
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.Schema = TWQDistJson::SCHEMA;
    c.WQCMode = cbWQCMode ? cbWQCMode->ItemIndex() : 0;
    c.WQCModeName = TWQDistJson::WQCModeName(c.WQCMode);
    if (cbMake) c.PackMake = cbMake->Text();
    if (cbModel) c.PackModel = cbModel->Text();
    if (cbVariant) c.PackVariant = cbVariant->Text();
    c.InitSOC = EditF(edInitSOC, 20);
    c.TargetSOC = EditF(edTargetSOC, 80);

    // The sine page's caption is not its pattern name.
    const TTabSheet* page = PcParams ? PcParams->ActivePage() : nullptr;
    c.Pattern.PatType = !page || page == TsSine ? "Sinusoidal" : page->Caption();
    c.Pattern.FreqHz = GetPatternFreqHzFromUI();
    c.Pattern.IMinA = EditF(EdSineMin, 0);
    c.Pattern.IMaxA = EditF(EdSineMax, 100);
    c.Pattern.RiseMs = EditF(EdRise, 0);
    c.Pattern.TopMs = EditF(EdTop, 0);
    c.Pattern.FallMs = EditF(EdFall, 0);
    c.Pattern.BaseMs = EditF(EdBase, 0);

    for (size_t i = 0; i < 4; ++i) {
        TWQDistPS& ps = c.PS[i];
        ps.Enabled = cbPSEnable[i] && cbPSEnable[i]->Checked();
        ps.SharePct = EditF(edPSShare[i], 25);
        ps.PhaseMs = EditF(edPSPhase[i], 0);
        ps.Source = i == 0 ? "Grid" : "BESS";
    }
    c.DurationMin = EditF(EdTotalMs, 11);
    c.SpeedFactor = tbSpeed ? tbSpeed->Position() : 10;
    return c;
}

namespace {
// Selects the item with this text regardless of case; false when the name is empty or
// not listed.
bool SelectNamed(TComboBox* cb, const std::string& name) {
    if (!cb || name.empty()) return false;
    const int i = cb->Items().IndexOfText(name);
    if (i < 0) return false;
    cb->SetItemIndex(i);
    return true;
}
}  // namespace

void TFormPreview::LoadDistConfig(const TWQDistConfig& Config) {
    // The order matters: the pack and the mode rewrite controls set before them.
    if (cbWQCMode && cbWQCMode->Items().Count() > 0)
        cbWQCMode->SetItemIndex(std::clamp(Config.WQCMode, 0, cbWQCMode->Items().Count() - 1));

    if (SelectNamed(cbMake, Config.PackMake)) {
        cbMakeChange();
        if (SelectNamed(cbModel, Config.PackModel)) {
            cbModelChange();
            if (SelectNamed(cbVariant, Config.PackVariant)) btnApplyPackClick();
        }
    }

    if (edInitSOC) edInitSOC->SetText(FormatFloat("0.#", Config.InitSOC));
    if (edTargetSOC) edTargetSOC->SetText(FormatFloat("0.#", Config.TargetSOC));

    const TWQDistPattern& p = Config.Pattern;
    ApplyAIPattern(p.PatType, p.IMinA, p.IMaxA, p.FreqHz, p.RiseMs, p.TopMs, p.FallMs, p.BaseMs);

    for (size_t i = 0; i < 4; ++i) {
        const TWQDistPS& ps = Config.PS[i];
        if (cbPSEnable[i]) cbPSEnable[i]->SetChecked(ps.Enabled);
        if (edPSShare[i]) edPSShare[i]->SetText(FormatFloat("0.##", ps.SharePct));
        if (edPSPhase[i]) edPSPhase[i]->SetText(FormatFloat("0", ps.PhaseMs));
    }

    if (EdTotalMs) EdTotalMs->SetText(FormatFloat("0.#", Config.DurationMin));
    if (tbSpeed) {
        tbSpeed->SetPosition(std::clamp(Config.SpeedFactor, tbSpeed->Min(), tbSpeed->Max()));
        tbSpeedChange();
    }

    // As stored: an index the combo does not list is the mode routine's to judge.
    ApplyWQCMode(Config.WQCMode);
    UpdatePSTabColors();
    DrawReferenceWave();
}

std::string TFormPreview::DistSessionSavePath() {
    return TWQDistJson::DefaultFilePath(Facade().AppRootDir());
}

std::string TFormPreview::DistSessionReadPath() {
    const std::string user = DistSessionSavePath();
    if (FileExists(user)) return user;
    // Before the first save: a session shipped with the program, beside it or in share/wqsim.
    for (const std::string& dir : InstallDataDirs(TheHost().ProgramDir()))
        if (FileExists(TWQDistJson::DefaultFilePath(dir))) return TWQDistJson::DefaultFilePath(dir);
    return user;
}

void TFormPreview::RestoreDistSession() {
    // A file that is missing, not JSON or broken is ignored; the window keeps its values.
    try {
        const std::string path = DistSessionReadPath();
        TWQDistConfig config;
        if (FileExists(path) && TWQDistJson::LoadFromFile(path, config)) LoadDistConfig(config);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("FormCreate: dist session not restored: ") + e.what());
    }
}

void TFormPreview::SaveDistSessionOnExit() {
    // Never stops the shutdown; the atomic write keeps the previous file on failure. An
    // unchanged set-up is not written again: each write waits for the disk, and a close
    // should not.
    try {
        const std::string path = DistSessionSavePath();
        ForceDirectories(ExtractFileDir(path));
        WriteTextFileIfChanged(path, TWQDistJson::ToText(DistConfigFromUI()), true);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("FormDestroy: dist session not saved: ") + e.what());
    }
}
