#pragma once
// The main window: owner of every control, of the run state and of the shared pack,
// chemistry, mode and assistant state. Its command handlers are spread over the feature
// folders below app/ (sim/, power/, packs/, docs/, reports/, assistant/), each file small and
// about one thing; this header is the one place that lists them.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/InputRules.h"
#include "assistant/AssistantGate.h"
#include "assistant/AssistantStore.h"
#include "assistant/uClaudeAPI.h"
#include "docs/UiSnapshot.h"
#include "docs/uChemJson.h"
#include "docs/uJsonKinds.h"
#include "docs/uSimJson.h"
#include "docs/uWQDistJson.h"
#include "docs/uWqFacade.h"
#include "packs/uRunScope.h"
#include "packs/uVehiclePackJson.h"
#include "power/uPSEngine.h"
#include "power/uWQCStationJson.h"
#include "session/uSessionEngine.h"
#include "sim/PatternShapes.h"
#include "sim/UChemModel.h"
#include "ui/Chart.h"
#include "ui/Control.h"

struct TReportInputs;
struct TRunCsvColumns;

class TFormPreview {
public:
    TFormPreview();
    ~TFormPreview();
    TFormPreview(const TFormPreview&) = delete;
    TFormPreview& operator=(const TFormPreview&) = delete;

    // ---- window ------------------------------------------------------------------------
    std::string Caption = "Ondrix Preview (Clean Sandbox)";
    static constexpr int DesignWidth = 1885, DesignHeight = 1033;
    bool KeyPreview = false;
    int HintPause = 400, HintHidePause = 4000;
    bool ShowHint = false;

    TComponent* FindComponent(const std::string& name) const;
    template <typename T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return FComponents; }
    // The top-level areas, left to right, for the view.
    TPanel* LeftPanel = nullptr;
    TSplitter* SplitL = nullptr;
    TPanel* CenterPanel = nullptr;  // holds TopPanel above MidPanel
    TPanel* TopPanel = nullptr;
    TPanel* MidPanel = nullptr;
    TScrollBox* sbPSCharts = nullptr;
    TSplitter* SplitR = nullptr;
    TPanel* RightPanel = nullptr;

    // ---- left panel: target current pattern --------------------------------------------
    TGroupBox* GroupBox2 = nullptr;
    TPageControl* PcParams = nullptr;
    TTabSheet *TsSine = nullptr, *TsSuper = nullptr, *TsTang = nullptr, *TsParab = nullptr,
              *TsBezier = nullptr, *TsTri = nullptr, *TsTrap = nullptr, *TsSigmoid = nullptr,
              *TsGaussian = nullptr, *TsDamped = nullptr, *TsExp = nullptr, *TsCustom = nullptr,
              *CC_CV = nullptr;
    // Sinusoidal
    TEdit *EdSineMin = nullptr, *EdSineMax = nullptr, *EdSineF = nullptr, *EdSinePhase = nullptr;
    // Superpulse
    TEdit *EdBaseA = nullptr, *EdTopA = nullptr, *edSprTopA = nullptr, *EdBase = nullptr,
          *EdRise = nullptr, *EdTop = nullptr, *EdFall = nullptr, *EdGap = nullptr,
          *edSprTop = nullptr, *EdRepeat = nullptr;
    TCheckBox* chkSuperSoft = nullptr;
    // Tangential
    TEdit *EdTanBase = nullptr, *EdTanPeak = nullptr, *EdTanRise = nullptr, *EdTanHold = nullptr,
          *EdTanFall = nullptr;
    TComboBox *CbTanProfile = nullptr, *CbTanK = nullptr;
    // Parabola
    TEdit *EdParaI0 = nullptr, *EdParaI1 = nullptr, *EdParaDur = nullptr, *EdParaCurv = nullptr;
    // Bezier
    TEdit *EdBezDur = nullptr, *EdBezScaleMin = nullptr, *EdBezScaleMax = nullptr, *EdBezPoints = nullptr;
    // Triangle
    TComboBox* CbTriMode = nullptr;
    TEdit *EdTriMin = nullptr, *EdTriMax = nullptr, *EdTriRiseMs = nullptr, *EdTriFallMs = nullptr;
    // Trapezoid
    TEdit *EdTrapBaseA = nullptr, *EdTrapTopA = nullptr, *EdTrapRise = nullptr, *EdTrapTopMs = nullptr,
          *EdTrapFall = nullptr, *EdTrapBottomMs = nullptr, *EdTrapCorner = nullptr;
    // Sigmoid
    TEdit *EdSigDur = nullptr, *EdSigI0 = nullptr, *EdSigI1 = nullptr, *EdSigK = nullptr;
    // Gaussian
    TEdit *EdGauDur = nullptr, *EdGauMin = nullptr, *EdGauMax = nullptr, *EdGauMu = nullptr,
          *EdGauSigma = nullptr;
    // Damped sine
    TEdit *EdDampMin = nullptr, *EdDampMax = nullptr, *EdDampF = nullptr, *EdDampPhase = nullptr,
          *EdDampTau = nullptr;
    // Exponential
    TEdit *EdExpDur = nullptr, *EdExpI0 = nullptr, *EdExpI1 = nullptr, *EdExpK = nullptr;
    // Custom LUT
    TEdit *EdLUTDur = nullptr, *EdLUTMin = nullptr, *EdLUTMax = nullptr, *EdLUTPoints = nullptr;
    static constexpr const char* LUT_POINTS_START = kLutPointsStart;
    TCheckBox* chkInterp = nullptr;
    // CC_CV
    TEdit* edtCC_A = nullptr;
    // Caption labels, one per tab.
    TLabel *lblsineavg = nullptr, *lblSuperAvgI = nullptr, *lblTangAvgI = nullptr, *lblParapAvgI = nullptr,
           *lblBezierAvgI = nullptr, *lblTriangleAvgI = nullptr, *lblTrapAvgI = nullptr,
           *lblSigmoidAvgI = nullptr, *lblGaussianAvgI = nullptr, *lblDampedAvgI = nullptr,
           *lblExpAvgI = nullptr, *lblCustomAvgI = nullptr;
    TChart* chWave = nullptr;
    TChartSeries* serWave = nullptr;

    // ---- left panel: session settings --------------------------------------------------
    TGroupBox* GroupBox4 = nullptr;
    TLabel *lblTotalMs = nullptr, *lblFs = nullptr, *lblI_Limit_min = nullptr, *LblI_Limit_Max = nullptr,
           *lblIStep = nullptr;
    TEdit *EdTotalMs = nullptr, *edtFs = nullptr, *EdClampMin = nullptr, *EdClampMax = nullptr,
          *edtIStep = nullptr;
    TCheckBox* chkIRamp = nullptr;
    TCheckBox* chkFollowCurve = nullptr;  // the run keeps to the applied pack's charge curve
    TGroupBox* GroupBox5 = nullptr;
    TLabel *lblIRShape = nullptr, *lblRU = nullptr, *lblRD = nullptr;
    TComboBox* cbIShape = nullptr;
    TEdit *edtRU = nullptr, *edtRD = nullptr;
    TPanel* pnRun = nullptr;
    TButton *btnStart = nullptr, *btnStop = nullptr, *btnReset = nullptr;
    TTrackBar* tbSpeed = nullptr;
    TLabel *lblSpeed = nullptr, *lblDbg = nullptr;
    TMemo* MemoChargeGain = nullptr;

    // ---- top panel ---------------------------------------------------------------------
    TComboBox* cbJsonType = nullptr;
    TButton *btnJsonNew = nullptr, *btnJsonLoad = nullptr, *btnJsonSave = nullptr;
    TButton *btnExportPDF = nullptr, *btnExport = nullptr;
    TButton* btnExportRunCsv = nullptr;
    TMemo *MemoSimStats1 = nullptr, *MemoSimStats2 = nullptr;
    TOpenDialog* odJson = nullptr;
    TSaveDialog* sdJson = nullptr;

    // ---- chart stack -------------------------------------------------------------------
    TChart *chSim = nullptr, *chPS1 = nullptr, *chPS2 = nullptr, *chPS3 = nullptr, *chPS4 = nullptr,
           *chTotal = nullptr;
    TChartSeries *serSimI = nullptr, *serSimV = nullptr;
    // The envelope band of the session overview (lower and upper edge).
    TChartSeries *serSimIMin = nullptr, *serSimIMax = nullptr;
    TChartSeries *serPS1_I = nullptr, *serPS2_I = nullptr, *serPS3_I = nullptr, *serPS4_I = nullptr;
    TChartSeries *serPS1_V = nullptr, *serPS2_V = nullptr, *serPS3_V = nullptr, *serPS4_V = nullptr;
    TChartSeries *serTotal_I = nullptr, *serTotal_V = nullptr, *serTarget_I = nullptr;

    // ---- right panel -------------------------------------------------------------------
    TPanel* pnWQCMode = nullptr;
    TLabel *lblWQCMode = nullptr, *lblMegaC = nullptr;
    TComboBox* cbWQCMode = nullptr;
    TEdit* edtMegaC = nullptr;
    TPageControl* PageControlPS = nullptr;
    TTabSheet *TabPS1 = nullptr, *TabPS2 = nullptr, *TabPS3 = nullptr, *TabPS4 = nullptr;
    // Per source (index 0..3 = PS1..PS4); the named members point into these.
    TCheckBox* cbPSEnable[4] = {};
    TComboBox* cbPSSource[4] = {};
    TEdit* edPSShare[4] = {};
    TEdit* edPSPhase[4] = {};
    TEdit* edPSIMax[4] = {};
    TEdit* edPSVMax[4] = {};
    TComboBox* cbPSMode[4] = {};
    TEdit* edPSResp[4] = {};
    TCheckBox *cbPS1Enable = nullptr, *cbPS2Enable = nullptr, *cbPS3Enable = nullptr, *cbPS4Enable = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *cbPS3Source = nullptr, *cbPS4Source = nullptr;
    TEdit *edPS1Share = nullptr, *edPS2Share = nullptr, *edPS3Share = nullptr, *edPS4Share = nullptr;
    TEdit *edPS1Phase = nullptr, *edPS2Phase = nullptr, *edPS3Phase = nullptr, *edPS4Phase = nullptr;
    TEdit *edPS1IMax = nullptr, *edPS2IMax = nullptr, *edPS3IMax = nullptr, *edPS4IMax = nullptr;
    TEdit *edPS1VMax = nullptr, *edPS2VMax = nullptr, *edPS3VMax = nullptr, *edPS4VMax = nullptr;
    TComboBox *cbPS1Mode = nullptr, *cbPS2Mode = nullptr, *cbPS3Mode = nullptr, *cbPS4Mode = nullptr;
    TEdit *edPS1Resp = nullptr, *edPS2Resp = nullptr, *edPS3Resp = nullptr, *edPS4Resp = nullptr;

    TPageControl* pcPack = nullptr;
    TTabSheet *TapPack = nullptr, *TapCharge = nullptr;
    TLabel *lblMake = nullptr, *lblModel = nullptr, *lblVariant = nullptr;
    TComboBox *cbMake = nullptr, *cbModel = nullptr, *cbVariant = nullptr;
    TEdit* edPackId = nullptr;
    TButton* btnApplyPack = nullptr;
    TLabel *lblInitSOC = nullptr, *lblTargetSOC = nullptr, *lblTempC = nullptr, *lblChargeResult = nullptr;
    TEdit *edInitSOC = nullptr, *edTargetSOC = nullptr, *edTempC = nullptr;
    TButton *btnCalcCharge = nullptr, *btnCalcPattern = nullptr, *btnAISuggest = nullptr,
            *btnAnalyzeResults = nullptr;
    TMemo *MemoChargeCalc = nullptr, *MemoAIStatus = nullptr;

    TPanel* pnTemp = nullptr;
    TLabel *lblTemp = nullptr, *lblTempMax = nullptr;
    TEdit *edtTemp = nullptr, *edTempmax = nullptr;
    TChart* chT = nullptr;
    TChartSeries* serTemp = nullptr;
    TChart* chOCV = nullptr;
    TChartSeries* serOCVLine = nullptr;
    // The pack's charge curve beside the OCV chart: the curve, the SOC window as a band
    // (upper edge on the curve, lower edge at 0 kW), the run's power point and the caption
    // with the curve's time for the window.
    TPanel* pnPackCharts = nullptr;
    TChart* chChargeCurve = nullptr;
    TChartSeries *serCurveWindowBase = nullptr, *serCurveWindow = nullptr, *serCurveKW = nullptr,
                 *serCurveLive = nullptr;
    TLabel* lblChargeCurve = nullptr;

    TTimer* tmPlay = nullptr;

    // Live series created by the window itself (EnsureSeries) and bound at start-up.
    TChartSeries *FSerWaveRef = nullptr, *FSerWave = nullptr, *FSerT = nullptr;
    TChartSeries* FSerPS_I[4] = {};
    TChartSeries* FSerPS_V[4] = {};
    TChartSeries *FSerTotal_I = nullptr, *FSerTotal_V = nullptr;
    TChartSeries* FSerOCV = nullptr;
    bool FSeriesReady = false;
    double FWindowBaseSec = 0;  // added to the time-axis labels (pattern calculator)

    // ---- run state ---------------------------------------------------------------------
    bool FIsRunning = false, FHasStepProc = false, FInTimer = false;
    double FSimT = 0, FDtSim = 0.02, FAlphaI = 0, FIout = 0, FTotalSecs = 0, FSimSOC = 0, FTempC = 25;
    int FSpeedFactor = 1;
    uint64_t FLastUiTick = 0;
    double FResponseMs = 1, FPatternHz = 1;
    double ImaxLim = 10, IminLim = 0, VmaxLim = 5;
    static constexpr int SESSION_TRACE_LEN = TSessionTrace::Len;
    std::vector<double> FSessionT, FSessionI, FSessionV, FSessionTemp;
    int FSessionCount = 0;
    // Envelope of the trace: the smallest and largest total current of the steps each trace
    // point stands for (from that point up to the next), so fast pulses show as a band.
    std::vector<double> FSessionIMin, FSessionIMax;
    // At each trace point: the state of charge (fraction) and each source's current, for the
    // run export.
    std::vector<double> FSessionSOC, FSessionPSI[4];
    // Simulated time at which the run reached its target SOC; negative while it has not.
    double FTargetReachedT = -1;
    std::vector<double> FWave;
    double FFs = 100;
    // Command lag of the target current (FPrevIOut, FPrevIOutT, FPrevIOutInit).
    TCommandLagState FCmdLag;
    std::unique_ptr<TPSEngine> FPSEngine;
    // Physics of the run; StepSim hands it the state above and takes it back.
    TSessionEngine FRunEngine;
    double FPeakTempC = -1e300;  // highest pack temperature of the run
    // The charge curve's part in the run: steps it cut and its power at the last step when cut
    // (-1 when that step was not cut).
    int64_t FCurveCutSteps = 0;
    double FCurveCutKW = -1;
    // The run as its results are scored: its pack, its SOC window, whether it reached its
    // target. Recorded at Start, cleared by Reset; the run charges the pack it started with.
    TRunScope FRunScope;
    // The status line of the run's limits at Start, shown again when the curve stops cutting.
    std::string FRunLimitStatus;
    // Session document of the last run and the chemistry document in use.
    std::unique_ptr<TSimRoot> FSim;
    std::unique_ptr<TChemRoot> GChem;
    // Mean current of the previewed reference wave.
    double FrefAvgA = 0;

    // ---- pack, chemistry template, mode ------------------------------------------------
    bool FPackLoaded = false;
    TVehiclePack FActivePack;
    TChemParams FChemP;
    // Chemistry template state (filled when a template is imported).
    bool FChemValid = false;
    std::vector<double> FChemLUT;
    double FChemImin = 0, FChemImax = 0, FChemILimitMaxA = 0, FChemILimitMinA = 0, FChemCycleMs = 0;
    double FChemPackKWh = 0;
    std::string FChemDomainId, FChemSubDomain, FChemProfileName;
    double FChemPackVoltV = 0, FChemPackCapAh = 0;
    int32_t FChemSeriesCount = 0, FChemParallelCnt = 1;
    double FChemCellVNom = 0, FChemCellCapAh = 0;
    std::string FChemRampProfile;
    double FChemRampUpS = 0, FChemRampDownS = 0, FChemEstDurS = 0;
    std::string FChemFileName;  // the template's file, named when its profile has no name
    // Code that changes the template fields above calls this, so per-step caches re-read them
    // and the indicator shows what is loaded.
    void ChemTemplateChanged() {
        ++FChemVersion;
        UpdateTemplateIndicator();
    }
    // Chemistry templates (sim/ChemTemplate.cpp): the template state from a file (cleared
    // first, whatever the file holds), and the template carried into the settings.
    bool TryLoadChemTemplate(const std::string& FileName);
    void ApplyChemTemplateToUI();
    // The id of the pack a template makes (ApplyChemTemplateToUI).
    std::string TemplatePackId() const;
    // Steps of ApplyChemTemplateToUI.
    void ShowTemplateOnLutTab();
    TVehiclePack TemplatePack() const;
    void MakeTemplatePackActive(const TVehiclePack& p);
    void ShowTemplateSummary();
    void SetSessionLengthFromTemplate();
    // Takes every template field from t: a template read, or the empty state of a fresh start.
    void SetChemTemplateFields(TChemTemplateState t);
    // Back to no template, as at a fresh start: the pack it made is dropped, Apply Pack
    // uses the lists again and the preview plays the active tab.
    void UnloadChemTemplate();
    // The indicator above the pack controls (app/TemplateIndicator.cpp): "Template: <name>"
    // and "Unload template", shown while a template is loaded.
    TPanel* pnTemplate = nullptr;
    TLabel* lblTemplate = nullptr;
    TButton* btnUnloadTemplate = nullptr;
    void UpdateTemplateIndicator();
    void btnUnloadTemplateClick();
    // How the window names the loaded template: its profile, else its file.
    std::string TemplateName() const;
    double FMegaCRate = 1.6;

    // ---- start-up, shutdown, keys ------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormDestroy();
    // Returns true when the key was consumed.
    bool FormKeyDown(int key, TShiftState shift);
    // The control that has the keyboard focus (the view sets it before it hands a key to
    // FormKeyDown); null for none.
    TControl* ActiveControl = nullptr;
    // Edits, memos and combos one can type into: they keep their own editing keys.
    static bool IsTextControl(const TControl* c);
    // A loaded template plays on every pattern tab, in the preview and the run, while the
    // chemistry document kind is chosen.
    bool TemplatePlaysOnEveryTab() const { return FChemValid && CurrentJsonKind() == jkChem; }

    // ---- per-user preferences (app/Preferences.cpp) ------------------------------------
    // Where the window was and how big: the view places the window by it when it opens and
    // fills it in before the window closes.
    struct TWindowPlacement {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        bool Maximized = false;
        bool Valid() const { return Width > 0 && Height > 0; }
    };
    TWindowPlacement FPlacement;
    std::string PreferencesPath();
    void LoadPreferences();  // start-up, after the dist session
    void SavePreferences();  // close
    // The current limits the user typed in an earlier run, entered again as typed (an empty
    // text leaves its edit alone).
    void RestoreTypedClampLimits(const std::string& maxText, const std::string& minText);

    // ---- settings snapshot and documents (app/UiSnapshot.cpp) --------------------------
    TUiSnapshot GetUiSnapshot();
    void ApplyUiSnapshot(const TUiSnapshot& S);
    // The document facade on the host's data and program folders; made at start-up, or on
    // first use by a window that has not started.
    TWqFacade& Facade();
    std::unique_ptr<TWqFacade> FFacade;

    // ---- chart routines shared by several features ------------------------------------
    void EnsureSeries();
    void EnsureTempChart();
    void SetupAxes(double totalSecs);
    void ConfigureTimeAxis(TChart* ch);
    void AxisTimeGetLabel(double value, std::string& labelText);
    void InvalidateCharts();
    void chkInterpClick();
    void PcParamsChange();
    // Pattern preview redraw; a no-op until the preview exists.
    void DrawReferenceWave();

    // ---- run controller (sim/) ---------------------------------------------------------
    void btnStartClick();
    void tmPlayTimer();
    void StepSim(int StepsToRun);
    // Steps of Start, in order.
    struct TRunDocuments;
    void PrepareRunStart();
    double EstimateRunLengthFromUI();  // pack runs: the estimate, also shown; 0 without a pack
    TRunDocuments LoadRunDocuments();
    void ReplacePreviousRun(TRunDocuments&& docs, double packSecs);
    void ApplyRunLimits();
    void ResetRunViews();
    void StartRunEngine();
    // Engine settings from the run state; the control values are re-read only after a change.
    void SyncRunEngine();
    TSessionTraceView SessionTraceView();
    void btnStopClick();
    void btnResetClick();
    void tbSpeedChange();
    void RecalcSimTimebase();
    void StopRun();
    void ClearForNewRun();
    void ResetCharts();
    void UpdateSamplingFromUI();
    double GetPatternFreqHzFromUI();
    double TotalMinutesFromUI(double DefaultMin);
    static double RespMsToFsHz(double RespMs);
    static double FsHzToRespMs(double FsHz);

    // ---- target current (sim/) ---------------------------------------------------------
    double CurrentAtTime(double tSec);
    double ChemLutAtTime(double tSec);
    void GetSineParamsFromUI(double& Imin, double& Imax, double& Freq) const;
    TCheckBox* GetIRampCheck() const;
    // The active tab's shape and all shape settings read from the pattern tabs. The run reads
    // with the lenient reader and its defaults; the preview (preview = true) reads with the
    // regional reader and the preview's defaults and variants.
    TRawPattern ReadPatternSettings(bool preview) const;
    // Pattern document of a run: its type from the active pattern tab, then the levels and
    // timing of the Sinusoidal or Trapezoid tab when the type is one of theirs.
    void ApplyUIToPatternType(TPatternRoot& Pattern) const;
    void ApplyUIToPatternValues(TPatternRoot& Pattern) const;

    // ---- power-source panel and live charts (power/) ----------------------------------
    // Share given to a source whose enable box is not checked.
    static constexpr double IDLE_SHARE = 10;
    // The four source configurations of a run, read from the panel.
    std::array<TPSConfig, MAX_PS> ReadPSConfigFromUI() const;
    void EdClampMaxChange();
    void EdClampMinChange();
    // "I Limit Max (A)" holds the applied pack's per-source maximum: the figure Start falls back
    // to below 1 A (times the C-rate in the aggressive mode); 0 without a pack figure.
    double PackClampMaxA() const;
    // Writes that figure into EdClampMax, unless the user typed a value of their own.
    void ShowPackClampMax();
    // The user typed into EdClampMax (the view's edits and a value restored from the user's
    // preferences both come through EdClampMax->UserSetText): a value of at least 1 A stays
    // until it is cleared; an empty edit or one below 1 A returns to the pack's figure.
    void EdClampMaxTyped();
    bool FClampMaxTyped = false;
    void PageControlPSDrawTab(TCanvas& canvas, int tabIndex, const TRect& rect, bool active);
    void UpdatePSTabColors();
    void cbPSEnableClick();
    void InitPSCharts();
    // Binds the live output series of PS1..PS4 and of the total to the form's series.
    void BindLiveSeries();
    void UpdatePSCharts();

    // ---- pattern preview (power/) ------------------------------------------------------
    std::vector<double> ParsePoints(const std::string& text);
    void ApplyFixedAxes();
    void EdSineChange();
    void EdLUTDurExit();
    void EdLUTMaxExit();
    void EdLUTMinExit();

    // ---- charging modes and station (power/) -------------------------------------------
    void ApplyWQCMode(int Mode);
    void cbWQCModeChange();
    void edtMegaCChange();
    void InitStationDefaults();
    // The station document read (or built) at start-up.
    std::unique_ptr<TStationRoot> FStationRoot;

    // ---- packs (packs/) ----------------------------------------------------------------
    void cbMakeChange();
    void cbModelChange();
    void btnApplyPackClick();
    void ApplyBMSDurationLimits();
    void SetupOCVChart();
    void RefreshOCVChart();
    // Charge-curve chart (packs/ChargeCurveChart.cpp): styles once; redraws curve, window and
    // caption for the applied pack and the SOC window; moves the run's point at the live
    // charts' refresh.
    void SetupChargeCurveChart();
    void RefreshChargeCurveChart();
    void UpdateChargeCurveLivePoint();
    double CalcIStepTotal(int nAct);
    // Writes the one-step schedule "0,0; 0.3,<total>" (always with a point) for nAct sources.
    void WriteIStep(int nAct);
    // Start-up part of the station initialisation: reads the catalogue, fills cbMake or
    // shows where it was looked for. A broken catalogue is reported, never fatal.
    void LoadPackCatalogue();
    // Where the catalogue is looked for: the program folder of the host, then the
    // working folder.
    std::string PackCataloguePath() const;
    // Refills cbMake from the library (left alone while the library has no list).
    void FillMakeCombo();
    // Refill the model list for a make and the variant list for a make and model.
    void PopulateModelCombo(TComboBox* cb, const std::string& make);
    void PopulateVariantCombo(TComboBox* cb, const std::string& make, const std::string& model);
    // Library position of each cbVariant item (-1 for the placeholder).
    std::vector<int32_t> FVariantPackIndex;
    // Charge-time and pattern calculators.
    void btnCalcChargeClick();
    void btnCalcPatternClick();

    // ---- assistant (assistant/) --------------------------------------------------------
    void ApplyAIPattern(const std::string& PatType, double iMin, double iMax, double freqHz, double riseMs,
                        double topMs, double fallMs, double baseMs);
    void btnAISuggestClick();
    void btnAnalyzeResultsClick();
    // Answer routines of the two requests (UI thread).
    void AISuggestAnswer(const std::string& answer, const std::string& error, double iPackMax);
    void AIAnalyzeAnswer(const std::string& answer, const std::string& error);
    // Settings: key (keyring or settings file), relay URL, model and time-out into
    // FClaudeConfig, the JSON dialog's last files; the key dialog; the write at shutdown.
    void LoadClaudeConfig();
    void ShowAPIKeySettings();
    void SaveClaudeConfig();
    // Common start of both requests: a key (the key dialog when there is none), the status
    // text, the button disabled until the answer routine has run, one repaint. False when
    // there is still no key.
    bool BeginAssistantRequest(TButton* button, const std::string& status);
    // Start-up and shutdown steps of the assistant (app/FormCreate.cpp).
    void FormCreateAssistant();
    // The mode applied at start-up and first show; after a first start (no saved mode, the
    // first one chosen: FModeDefaulted) the key notice follows the mode's status.
    void ApplyStartMode();
    bool FModeDefaulted = false;
    void FormDestroyAssistant();
    TClaudeAPIConfig FClaudeConfig;
    // Where those settings were read from (files, keyring), so a write changes only what changed.
    TAssistantStore FClaudeStore;
    // Answers of requests in flight reach the window through this until it shuts down.
    TAssistantGate FAssistantGate;

    // ---- reports (reports/) ------------------------------------------------------------
    void btnExportClick();
    void btnExportPDFClick();
    // What the PDF report's figures are computed from, read from the controls and the run.
    TReportInputs GatherReportInputs();
    void BindReportHandlers();
    void btnExportRunCsvClick();
    // The last run's trace as the run export reads it.
    TRunCsvColumns RunCsvColumns() const;
    // "Export Run CSV" is enabled while there is a run to export (after Start, until Reset).
    void UpdateRunExportButton();

    // ---- document panel, dist session, About (docs/) ------------------------------------
    // The kind of the selected item of cbJsonType (no item counts as calibration).
    TJsonKind CurrentJsonKind() const;
    void btnJsonNewClick();
    void btnJsonLoadClick();
    void btnJsonSaveClick();
    // The per-kind load of the Load command, without the steps that follow it.
    void LoadByKind(TJsonKind kind, const std::string& FileName);
    // Shows a session's time base and temperature limit (nothing for null).
    void SimToUI(const TSimRoot* Sim);
    // Kind, filter and default extension of the last New; Ext also of the last Load.
    TJsonKind K = jkSess;
    std::string Flt, Ext;
    void SaveDistConfig(const std::string& FileName);
    // The set-up a dist session carries, collected from the controls.
    TWQDistConfig DistConfigFromUI();
    void LoadDistConfig(const TWQDistConfig& Config);
    // Where the window keeps its dist session (the per-user data folder), and the file it
    // reads at start-up: that one, or one shipped with the program (beside it, then in its
    // share/wqsim) when it does not exist.
    std::string DistSessionSavePath();
    std::string DistSessionReadPath();
    void ShowAboutBox();

    // ---- status bar and input checks (app/InputChecks.cpp) ------------------------------
    // The line at the bottom of the window: what limits a run, why it ended, which setting
    // does not read as a number.
    TStatusBar* StatusBar = nullptr;
    void SetStatusText(const std::string& text);
    // Marks an edit invalid (the view frames it and shows the message as its hint) and
    // puts "<caption>: <message>" in the status bar; MarkEditValid undoes both.
    void MarkEditInvalid(TEdit* e, const std::string& message);
    void MarkEditValid(TEdit* e);
    // The caption of the label that names the edit, else the edit's name.
    std::string EditCaption(const TEdit* e) const;
    // Watches every numeric edit: text that does not read as a number is marked; a number
    // outside its range is marked and held back (the value in force before it stays).
    void WatchNumericEdits();
    void CheckNumericEdit(TEdit* e);
    // Clears the mark; a held-back entry takes effect (readers and OnChange are told).
    void ReleaseEdit(TEdit* e);
    // The range of each checked setting (app/InputRules.cpp); the others only have the
    // typo bound.
    std::vector<std::pair<TEdit*, TInputRule>> InputRules();
    struct TEditCheck {
        std::string Caption;  // the label's caption when the window was built
        TInputRule Rule;
        std::string LastValid;  // the last text that passed the check
        bool LastValidTyped = false;  // and whether the user typed it
    };
    // What the user typed that is in force in e ("" when the program wrote that value).
    std::string TypedValueInForce(const TEdit* e) const;
    std::unordered_map<const TEdit*, TEditCheck> FEditChecks;
    bool FRecheckingPartner = false;
    // The response time of the last edtFs text that read as a number: what stays in force
    // while the edit holds something else.
    double FLastValidFsMs = 1000;
    // The edit whose message the status bar shows, if any.
    const TEdit* FStatusEdit = nullptr;
    // What Reset puts back besides the live series: temperature trace, time axes, titles,
    // the live OCV point and the status line.
    void ResetLiveViews();
    // Shows the applied pack in the make, model and variant lists when the catalogue has it.
    void SyncPackCombos(const TVehiclePack& P);

    // Number of checked PS enable boxes, 4 when none is checked.
    int ActivePSCount() const;

    // Bumped by every change of a control's value (text, check state, selection, page):
    // per-step code caches what it parses from the controls and re-reads it when this moves.
    uint64_t UiVersion() const { return FUiVersion; }

private:
    template <typename T, typename... A>
    T* Make(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = p.get();
        FComponents.push_back(std::move(p));
        return raw;
    }
    TButton* MakeButton(TWinControl* parent, const std::string& name, const std::string& caption);
    TChartSeries* MakeSeries(TChart* ch, const std::string& name, const std::string& title, TColor color,
                             TSeriesKind kind = TSeriesKind::Line);
    // An edit with its caption label ("lbl_<name>" unless the label has a name of its own).
    TEdit* MakeSetting(TWinControl* parent, const std::string& name, const std::string& caption,
                       const std::string& startText, TLabel** label = nullptr, const std::string& labelName = "");
    // A combo with its caption label, named as MakeSetting names it.
    TComboBox* MakeChoice(TWinControl* parent, const std::string& name, const std::string& caption,
                          TLabel** label = nullptr, const std::string& labelName = "");

    void CreateLeftPanel(TWinControl* parent);
    void CreatePatternTabs(TWinControl* parent);
    void MakePatternSetting(TTabSheet* tab, const TPatternSetting& s);
    void CreateSessionSettings(TWinControl* parent);
    void CreateTopPanel(TWinControl* parent);
    void CreateChartStack(TWinControl* parent);
    void CreateRightPanel(TWinControl* parent);
    void CreateModePanel(TWinControl* parent);
    void CreatePSTab(int n);
    void CreatePackTab();
    void CreateChargeTab();
    void CreateTempPanel(TWinControl* parent);
    void CreatePackCharts(TWinControl* parent);
    void CreateTemplateIndicator(TWinControl* parent);
    void ApplyHints();

    void WatchSettings();
    // showEnd: say in the status line how the run ended.
    void ReportFinishedRun(bool stopped, bool showEnd = true);
    // Status line at Start: what bounds the current each source may deliver.
    void ShowRunLimits(const std::array<TPSConfig, MAX_PS>& configs);
    // Status line during a run that follows the charge curve.
    void ShowCurveStatus();
    void BindFormHandlers();
    void BindCommandButtons();
    // Start-up steps of FormCreate, in its order.
    void OpenDocuments();
    void SetupSpeedBar();
    void BindPatternSettingsRedraw();
    void BindPackAndLimitEdits();
    void StartChargingMode();
    void OwnerDrawPSTabs();
    // Start-up step: the saved dist session applied; shutdown step: the set-up saved.
    void RestoreDistSession();
    void SaveDistSessionOnExit();
    // The save dialog's file for New and Save: kind, filter and extension set up, the
    // dialog shown, the extension appended. Nothing when the user cancels.
    std::optional<std::string> ChooseJsonSaveFile(TJsonKind& kind, bool isNew);

    // Parsed settings of CurrentAtTime, re-read when a control changes.
    struct TTargetCache {
        uint64_t UiVersion = 0;
        uint64_t Generation = 0;  // moves whenever Source is re-read
        TTargetSource Source;
        bool ForceChemLut = false;
        bool NoPage = false;
        // Inputs that do not live in controls: the template and the run's limits.
        uint64_t ChemVersion = 0;
        bool ChemValid = false;
        const double* LutData = nullptr;
        size_t LutSize = 0;
        double ChemImin = 0, ChemImax = 0, ChemCycleMs = 0, Imax = -1, RefAvg = -1;
        bool MeanValid = false;
    };
    TTargetCache FTargetCache;
    void RefreshTargetCache();
    // Control values the run engine reads, kept between steps.
    struct TRunEngineSync {
        uint64_t UiVersion = 0, TargetGeneration = 0;
        double AmbientC = 25, TargetSOC = 0.8;
    } FRunSync;

    // Window buffers of UpdatePSCharts, kept between refreshes so a refresh does not allocate
    // once they have grown to the engine's window.
    std::vector<double> FChartT, FChartI, FChartV, FChartAvg;
    // Mean total current of the last refresh's window (NaN before one), the run's power on
    // the charge-curve chart; and the pack that chart shows.
    double FLiveMeanTotalI = std::numeric_limits<double>::quiet_NaN();
    std::string FCurveChartPackID;
    void UpdateSourceChart(int i, double tLeft, double tRight);
    void UpdateTotalChart(double tLeft, double tRight);
    void UpdateSessionChart();
    void UpdateOCVLivePoint();
    void UpdateTempChart();
    // Nominal pack voltage for the chart axes: the applied pack's when positive, else 400.
    double ChartNominalV() const;

    std::vector<std::unique_ptr<TComponent>> FComponents;
    TPanel* FRoot = nullptr;
    uint64_t FUiVersion = 1;
    uint64_t FChemVersion = 1;

public:
    TPanel* Root() const { return FRoot; }
};
