// Start-up, first show, keyboard commands and shutdown of the main window.
#include <algorithm>
#include <filesystem>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/Debug.h"
#include "common/NumParse.h"
#include "common/Paths.h"
#include "ui/Application.h"

// Handlers the form itself binds (before start-up runs).
void TFormPreview::BindFormHandlers() {
    btnStart->OnClick = [this] { btnStartClick(); };
    btnStop->OnClick = [this] { btnStopClick(); };
    btnReset->OnClick = [this] { btnResetClick(); };
    tmPlay->OnTimer = [this] { tmPlayTimer(); };
    tbSpeed->OnChange = [this] { tbSpeedChange(); };
    edtFs->OnChange = [this] { RecalcSimTimebase(); };
    chkInterp->OnClick = [this] { chkInterpClick(); };
    PcParams->OnChange = [this] { PcParamsChange(); };
    EdClampMax->OnChange = [this] { EdClampMaxChange(); };
    EdClampMax->OnUserChange = [this] { EdClampMaxTyped(); };
    btnJsonNew->OnClick = [this] { btnJsonNewClick(); };
    btnJsonLoad->OnClick = [this] { btnJsonLoadClick(); };
    btnJsonSave->OnClick = [this] { btnJsonSaveClick(); };
    // The chemistry kind changes what the preview plays, so a new kind redraws it.
    cbJsonType->OnChange = [this] { DrawReferenceWave(); };
    btnUnloadTemplate->OnClick = [this] { btnUnloadTemplateClick(); };
}

void TFormPreview::FormCreate() {
    BindFormHandlers();
    Caption = "Ondrix Preview (Clean Sandbox)";
    FFs = 100;
    FIsRunning = false;

    OpenDocuments();

    EnsureSeries();
    auto timeLabel = [this](double v, std::string& text) { AxisTimeGetLabel(v, text); };
    chTotal->BottomAxis().OnGetLabel = timeLabel;
    chT->BottomAxis().OnGetLabel = timeLabel;
    SetupSpeedBar();

    EnsureTempChart();
    cbJsonType->SetItemIndex(0);
    SetupOCVChart();
    SetupChargeCurveChart();
    RefreshChargeCurveChart();
    ResetCharts();
    SetupAxes(0);
    tmPlay->SetEnabled(false);

    BindPatternSettingsRedraw();

    GChem = TChemRoot::CreateDefaultLFP();

    DrawReferenceWave();
    FSpeedFactor = 1;
    tbSpeedChange();

    ImaxLim = SafeStrToF(EdClampMax->Text(), 10);
    IminLim = SafeStrToF(EdClampMin->Text(), 0);
    VmaxLim = 5;

    InitStationDefaults();
    BindPackAndLimitEdits();

    ShowHint = true;
    HintPause = 400;
    HintHidePause = 4000;

    BindCommandButtons();
    RestoreDistSession();
    LoadPreferences();
    FormCreateAssistant();

    for (TCheckBox* cb : cbPSEnable) cb->OnClick = [this] { cbPSEnableClick(); };
    StartChargingMode();
    OwnerDrawPSTabs();

    InitPSCharts();
    UpdatePSTabColors();
    BindReportHandlers();

    KeyPreview = true;
}

// Documents: seed the data folder, bind the settings snapshot, restore the last session.
// A data folder that cannot be written must not leave the window half set up: the rest of
// the start-up runs with the form's values, and Start reports what is missing.
void TFormPreview::OpenDocuments() {
    FFacade = std::make_unique<TWqFacade>(TheHost().UserDataDir(), TheHost().ProgramDir());
    try {
        FFacade->EnsureSeedFiles();
        FFacade->BindUI([this] { return GetUiSnapshot(); }, [this](const TUiSnapshot& s) { ApplyUiSnapshot(s); });
        FFacade->LoadLastSessionOrDefaults();
    } catch (const std::exception& e) {
        OutputDebugString(std::string("FormCreate: documents not restored: ") + e.what());
    }
}

// Speed track bar: a position outside 1..150 is brought back in before it is used.
void TFormPreview::SetupSpeedBar() {
    tbSpeed->SetRange(tbSpeed->Min(), 150);
    if (tbSpeed->Position() < 1) tbSpeed->SetPosition(10);
    FSpeedFactor = std::clamp(tbSpeed->Position(), 1, 150);
    lblSpeed->SetCaption(Format("Speed: %dx", FSpeedFactor));
}

// Every setting of the pattern tabs redraws the preview; this replaces the change handlers
// the Custom LUT edits had before. chkInterp keeps its own click handler.
void TFormPreview::BindPatternSettingsRedraw() {
    for (int i = 0; i < PcParams->PageCount(); ++i) {
        for (TControl* c : PcParams->Pages(i)->Controls()) {
            if (auto* e = dynamic_cast<TEdit*>(c)) e->OnChange = [this] { EdSineChange(); };
            else if (auto* cb = dynamic_cast<TComboBox*>(c)) cb->OnChange = [this] { EdSineChange(); };
        }
    }
    chkSuperSoft->OnClick = [this] { EdSineChange(); };
}

// The pack lists, Apply Pack, the lower current limit and the Custom LUT bounds.
void TFormPreview::BindPackAndLimitEdits() {
    cbMake->OnChange = [this] { cbMakeChange(); };
    cbModel->OnChange = [this] { cbModelChange(); };
    btnApplyPack->OnClick = [this] { btnApplyPackClick(); };
    EdClampMin->OnChange = [this] { EdClampMinChange(); };
    EdLUTDur->OnExit = [this] { EdLUTDurExit(); };
    EdLUTMax->OnExit = [this] { EdLUTMaxExit(); };
    EdLUTMin->OnExit = [this] { EdLUTMinExit(); };
}

void TFormPreview::StartChargingMode() {
    FMegaCRate = 1.6;
    edtMegaC->OnChange = [this] { edtMegaCChange(); };
    cbWQCMode->OnChange = [this] { cbWQCModeChange(); };
    // Without a saved session nothing has chosen a mode yet: the first one is the default.
    FModeDefaulted = cbWQCMode->ItemIndex() < 0 && cbWQCMode->Items().Count() > 0;
    if (FModeDefaulted) cbWQCMode->SetItemIndex(0);
    ApplyStartMode();
}

void TFormPreview::OwnerDrawPSTabs() {
    PageControlPS->SetOwnerDraw(true);
    PageControlPS->OnDrawTab = [this](TCanvas& canvas, int tabIndex, const TRect& rect, bool active) {
        PageControlPSDrawTab(canvas, tabIndex, rect, active);
    };
}

// The calculator and assistant commands of the pack page.
void TFormPreview::BindCommandButtons() {
    btnCalcCharge->OnClick = [this] { btnCalcChargeClick(); };
    btnCalcPattern->OnClick = [this] { btnCalcPatternClick(); };
    btnAISuggest->OnClick = [this] { btnAISuggestClick(); };
    btnAnalyzeResults->OnClick = [this] { btnAnalyzeResultsClick(); };
}

namespace {
constexpr const char* kNoKeyNotice =
    "i AI: No API key configured.\r\nClick \"AI Suggest\" or \"AI Analyze\" to set your key.";
}

// Assistant settings; without a key the status memo says how to set one.
void TFormPreview::FormCreateAssistant() {
    LoadClaudeConfig();
    if (FClaudeConfig.APIKey.empty()) MemoAIStatus->SetText(kNoKeyNotice);
}

void TFormPreview::ApplyStartMode() {
    ApplyWQCMode(cbWQCMode->ItemIndex());
    // The mode's status replaces the memo; on a first start the key notice stays below it.
    if (FModeDefaulted && FClaudeConfig.APIKey.empty()) MemoAIStatus->SetText(MemoAIStatus->Text() + kNoKeyNotice);
}

// First of the shutdown: no assistant answer reaches the window any more (requests in flight
// are abandoned), then the assistant settings are written.
void TFormPreview::FormDestroyAssistant() {
    FAssistantGate.Close();
    SaveClaudeConfig();
}

void TFormPreview::FormShow() {
    DrawReferenceWave();
    ApplyStartMode();
}

bool TFormPreview::IsTextControl(const TControl* c) {
    if (dynamic_cast<const TEdit*>(c) || dynamic_cast<const TMemo*>(c)) return true;
    auto* cb = dynamic_cast<const TComboBox*>(c);
    return cb && cb->Style != TComboStyle::DropDownList;  // a combo one can type into
}

bool TFormPreview::FormKeyDown(int key, TShiftState shift) {
    if (key == VK_F1) {
        Host& host = TheHost();
        const std::string path = FindInstallFile(host.ProgramDir(), "WQSim_Help.html");
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            host.ShowMessage("Help file not found:\r\n" + path);
            return true;
        }
        // Without a desktop handler (or a browser behind it) the user still learns where the page is.
        const auto notOpened = [path] {
            TheHost().ShowMessage("Help file could not be opened:\r\n" + path + "\r\nOpen it in a web browser.");
        };
        if (!host.OpenWithDesktop(path, notOpened)) notOpened();
        return true;
    }
    // In a text control Ctrl+A selects its text; elsewhere it opens About.
    if (key == VK_A && shift == ssCtrl && !IsTextControl(ActiveControl)) {
        ShowAboutBox();
        return true;
    }
    return false;
}

void TFormPreview::FormDestroy() {
    FormDestroyAssistant();
    tmPlay->SetEnabled(false);
    SaveDistSessionOnExit();
    SavePreferences();
    GChem.reset();
    FSim.reset();
    FPSEngine.reset();
    TVehiclePackLibrary::FreeLibrary();
    FSerWaveRef = FSerWave = FSerT = nullptr;
    for (auto*& s : FSerPS_I) s = nullptr;
    for (auto*& s : FSerPS_V) s = nullptr;
    FSerTotal_I = FSerTotal_V = nullptr;
    FStationRoot.reset();
}
