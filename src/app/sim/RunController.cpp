// Run controller: Start builds a run from the window's settings, the 30 ms timer advances it
// in simulated time, and it ends when the session time is used up, the pack reaches its
// target state of charge, or on Stop.
#include <algorithm>
#include <cmath>

#include "app/TFormPreview.h"
#include "common/Exceptions.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "common/StrUtil.h"
#include "docs/uCalJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "packs/uChargeCurveModel.h"
#include "session/uSessionLength.h"
#include "sim/RunStatus.h"
#include "sim/uPatternEngine.h"
#include "ui/Application.h"
#include "ui/EditValues.h"

double TFormPreview::RespMsToFsHz(double RespMs) { return 1000.0 / std::max(RespMs, 0.1); }
double TFormPreview::FsHzToRespMs(double FsHz) { return 1000.0 / std::max(FsHz, 1e-9); }

double TFormPreview::TotalMinutesFromUI(double DefaultMin) {
    double v = EditF(EdTotalMs, 0);
    return v > 0 ? v : DefaultMin;
}

double TFormPreview::GetPatternFreqHzFromUI() {
    TTabSheet* page = PcParams ? PcParams->ActivePage() : nullptr;
    if (FChemValid && FChemLUT.size() > 1) {
        double d = EditF(EdLUTDur, 0);
        if (d <= 0) d = FChemCycleMs;
        return d > 0 ? 1000.0 / d : 1.0;
    }
    if (page && page == TsCustom) {
        double d = EditF(EdLUTDur, 0);
        if (d <= 0) d = 1000;
        return 1000.0 / d;
    }
    if (page && page == TsSine) return EditF(EdSineF, 5);
    if (page && page == TsDamped) return EditF(EdDampF, 3);
    return 1.0;
}

void TFormPreview::UpdateSamplingFromUI() {
    // Text that does not read as a number is marked on the edit; the last number stays in force.
    FResponseMs = edtFs->Invalid() ? FLastValidFsMs : EditF(edtFs, 1);
    if (FResponseMs <= 0) FResponseMs = 1;
    FPatternHz = GetPatternFreqHzFromUI();
    if (FPatternHz <= 0) FPatternHz = 1;
}

void TFormPreview::StopRun() {
    tmPlay->SetEnabled(false);
    FIsRunning = false;
    FInTimer = false;
}

void TFormPreview::ClearForNewRun() {
    tmPlay->SetEnabled(false);
    if (FSerWave) FSerWave->Clear();
    FWave.clear();
    if (chTotal) chTotal->Repaint();
}

void TFormPreview::ResetCharts() {
    if (FSerWave) FSerWave->Clear();
    // The live output series (FSerPS_*, FSerTotal_*) are bound to these same series.
    for (TChartSeries* s : {serPS1_I, serPS2_I, serPS3_I, serPS4_I, serPS1_V, serPS2_V, serPS3_V, serPS4_V,
                            serTotal_I, serTotal_V, serSimI, serSimV, serSimIMin, serSimIMax})
        if (s) s->Clear();
    FSessionCount = 0;
    FSimT = 0;
    FIout = 0;
}

void TFormPreview::tbSpeedChange() {
    FSpeedFactor = std::clamp(tbSpeed->Position(), 1, 150);
    lblSpeed->SetCaption(Format("Speed: %dx", FSpeedFactor));
}

void TFormPreview::RecalcSimTimebase() {
    // Strict: a text that is not a number is marked on the edit (a message box for every
    // keystroke would make typing impossible) and leaves the time base as it was.
    double ms = 0;
    try {
        ms = StrToFloat(edtFs->Text());
    } catch (const EConvertError& e) {
        MarkEditInvalid(edtFs, e.what());
        return;
    }
    MarkEditValid(edtFs);
    FLastValidFsMs = ms;
    double tau = std::max(ms / 1000.0, 0.001);
    double dt = tau / 20.0;
    if (FPatternHz > 0) dt = std::min(dt, 1.0 / (FPatternHz * 1024.0));
    FDtSim = std::clamp(dt, 1e-4, 0.02);
    FAlphaI = 1.0 - std::exp(-FDtSim / tau);
}

// What Start builds before the previous run gives way: the session document, the chemistry
// document and the reference wave.
struct TFormPreview::TRunDocuments {
    std::unique_ptr<TSimRoot> Sim;
    std::unique_ptr<TChemRoot> Chem;
    std::vector<double> Wave;
};

void TFormPreview::btnStartClick() {
    // Everything that can fail (the documents and the reference wave) is built before the
    // previous run is cleared, so a failed Start keeps that run's session, wave, trace,
    // chemistry and engine for the charts and exports (the preparation steps before the
    // documents, such as stopping the timer and reading the limits, have happened).
    PrepareRunStart();
    const double packSecs = EstimateRunLengthFromUI();
    TRunDocuments docs = LoadRunDocuments();
    ReplacePreviousRun(std::move(docs), packSecs);
    ApplyRunLimits();
    ResetRunViews();
    StartRunEngine();
    UpdateRunExportButton();
}

void TFormPreview::PrepareRunStart() {
    tmPlay->SetEnabled(false);
    FIsRunning = false;
    FLastUiTick = TheHost().TickCountMs();
    FInTimer = false;
    FCmdLag.FPrevIOut = 0;
    FCmdLag.FPrevIOutT = 0;
    DrawReferenceWave();
    // "I Limit Max (A)" keeps its name; its value is in the edit.
    if (!Trim(EdClampMin->Text()).empty()) lblI_Limit_min->SetCaption(Format("I-min: %sA", Trim(EdClampMin->Text())));
    ImaxLim = EditF(EdClampMax, ImaxLim);
    IminLim = EditF(EdClampMin, IminLim);
    if (FChemValid && FPackLoaded) WriteIStep(ActivePSCount());
    FCmdLag.FPrevIOutInit = false;
}

double TFormPreview::EstimateRunLengthFromUI() {
    if (!FPackLoaded) return 0;
    TSessionLengthInputs in;
    in.Pack = FActivePack;
    in.InitSocPct = EditF(edInitSOC, 20);
    in.TargetSocPct = EditF(edTargetSOC, 80);
    in.ActiveSources = ActivePSCount();
    in.TemplateMean = FChemValid;
    in.RefAvgA = FrefAvgA;
    in.TemplateImaxA = FChemImax;
    double secs = EstimateSessionSecs(in);
    // A run that keeps to the charge curve cannot be quicker than the curve: the estimate's
    // margin of one half over the curve's own time.
    if (chkFollowCurve && chkFollowCurve->Checked()) {
        const TCurveTime ct = CurveTime(PackChargeCurve(FActivePack).Points, FActivePack.UsableKWh,
                                        EditF(edInitSOC, 20), EditF(edTargetSOC, 80));
        if (ct.Finite()) secs = std::max(secs, ct.Minutes * 60 * 1.5);
    }
    EdTotalMs->SetText(FormatFloat("0.#", secs / 60.0));
    return secs;
}

TFormPreview::TRunDocuments TFormPreview::LoadRunDocuments() {
    TWqFacade& facade = Facade();
    TRunDocuments d;
    d.Sim = facade.BuildSimFromUI();
    TWqFacade::NormalizeSim(d.Sim.get());
    auto pattern = facade.LoadPattern(d.Sim->FRefs->FPatternFile);
    d.Chem = facade.LoadChem(d.Sim->FRefs->FChemFile);
    // The defaults and the calibration shape nothing of the run; loading them checks that
    // the documents the session names are there and readable, as Start always has.
    facade.LoadDefaults(d.Sim->FRefs->FDefaultsFile);
    facade.LoadCal(d.Sim->FRefs->FCalFile);
    if (pattern->FPattern) {
        ApplyUIToPatternType(*pattern);
        ApplyUIToPatternValues(*pattern);
    }
    d.Wave = BuildReferenceWave(pattern.get(), d.Sim.get());
    return d;  // the pattern ends with Start
}

void TFormPreview::ReplacePreviousRun(TRunDocuments&& docs, double packSecs) {
    FPSEngine.reset();
    ClearForNewRun();
    StopRun();
    FSim.reset();
    FHasStepProc = false;
    FWave = std::move(docs.Wave);
    FSim = std::move(docs.Sim);
    FFs = std::max(FSim->FTimebase->FFsHz, 1.0);
    FTotalSecs = FPackLoaded ? packSecs : FSim->FTimebase->FTTotalS;
    if (!(FTotalSecs > 0)) FTotalSecs = 660;
    GChem = std::move(docs.Chem);
    FChemP = TChemParams{};
    DefaultChem_LFP(FChemP);
}

void TFormPreview::ApplyRunLimits() {
    if (FPackLoaded && (FChemILimitMaxA > 0 || FActivePack.EstMaxKW > 0)) {
        const double V = PackVoltageOr400(FActivePack);
        ImaxLim = EditF(EdClampMax, 0);
        IminLim = EditF(EdClampMin, 0);
        if (ImaxLim < 1) ImaxLim = PackClampMaxA();
        for (TChart* ch : {chPS1, chPS2, chPS3, chPS4})
            if (ch) ch->RightAxis().SetMinMax(0.925 * V, 1.025 * V);
        if (chTotal) {
            chTotal->LeftAxis().SetMinMax(0, 4.2 * ImaxLim);
            chTotal->RightAxis().SetMinMax(0.85 * V, 1.05 * V);
        }
    } else {
        ImaxLim = EditF(EdClampMax, 10);
        IminLim = EditF(EdClampMin, 0);
        VmaxLim = 4.2;
    }
}

void TFormPreview::ResetRunViews() {
    ResetCharts();
    SetupAxes(FTotalSecs);
    FSeriesReady = false;
    EnsureSeries();
    BindLiveSeries();  // ResetCharts has just cleared them
}

void TFormPreview::StartRunEngine() {
    UpdateSamplingFromUI();
    const double tau = std::max(FResponseMs / 1000.0, 1e-4);
    FDtSim = std::max(std::min(tau, 0.02), 1e-4);
    FAlphaI = std::clamp(1.0 - std::exp(-FDtSim / tau), 0.0, 1.0);

    FSimT = 0;
    FIout = 0;
    FSessionCount = 0;
    for (auto* v : {&FSessionT, &FSessionI, &FSessionV, &FSessionTemp, &FSessionIMin, &FSessionIMax})
        v->assign(SESSION_TRACE_LEN, 0.0);
    FSessionSOC.assign(SESSION_TRACE_LEN, 0.0);
    for (auto& v : FSessionPSI) v.assign(SESSION_TRACE_LEN, 0.0);
    FTargetReachedT = -1;
    FCurveCutSteps = 0;
    FCurveCutKW = -1;
    FTempC = EditF(edTempC, 25);
    FPeakTempC = FTempC;
    FSimSOC = std::clamp(EditF(edInitSOC, 20) / 100.0, 0.0, 1.0);
    FRunScope = TRunScope{};
    FRunScope.Recorded = true;
    if (FPackLoaded) FRunScope.Pack = FActivePack;
    FRunScope.InitSOCPct = std::clamp(EditF(edInitSOC, 20), 0.0, 100.0);
    FRunScope.TargetSOCPct = EditF(edTargetSOC, 80);

    const double f = std::max(GetPatternFreqHzFromUI(), 0.001);
    FPSEngine = std::make_unique<TPSEngine>();
    const auto configs = ReadPSConfigFromUI();
    FPSEngine->Init(1.0 / f, FDtSim, configs, kSourceHistorySec);
    FRunSync = TRunEngineSync{};  // the engine re-reads every setting at the first step
    ShowRunLimits(configs);
    FRunLimitStatus = StatusBar ? StatusBar->SimpleText() : std::string();

    FIsRunning = true;
    FHasStepProc = true;
    tmPlay->SetEnabled(true);
}

void TFormPreview::SyncRunEngine() {
    RefreshTargetCache();
    TRunEngineSync& sync = FRunSync;
    // The run charges the pack it started with, whatever is applied meanwhile.
    const TVehiclePack& pack = FRunScope.Pack;
    const bool socActive = FRunScope.Recorded && pack.UsableKWh > 0;
    if (sync.UiVersion != FUiVersion) {
        sync.UiVersion = FUiVersion;
        sync.AmbientC = EditF(edTempC, 25);
        sync.TargetSOC = EditF(edTargetSOC, 80) / 100.0;
        FRunScope.TargetSOCPct = EditF(edTargetSOC, 80);
        // The curve is built only when the box or a setting changes, never per step.
        const bool follow = socActive && chkFollowCurve && chkFollowCurve->Checked();
        FRunEngine.SetCurveLimit(follow ? TCurveLimit{PackChargeCurve(pack).Points, PackVoltageOr400(pack)}
                                        : TCurveLimit{});
    }
    TSessionSettings s;
    s.DtSec = FDtSim;
    s.TotalSecs = FTotalSecs;
    s.AmbientC = sync.AmbientC;
    s.TargetSOC = sync.TargetSOC;
    s.PackChargeAs = socActive ? PackTrackedChargeAs(pack) : 0;
    s.AlphaI = FAlphaI;
    s.ImaxLim = ImaxLim;
    FRunEngine.SetSettings(s);
    const TTargetSource& src = FTargetCache.Source;
    if (sync.TargetGeneration != FTargetCache.Generation) {
        sync.TargetGeneration = FTargetCache.Generation;
        FRunEngine.SetTarget(src);
    } else {
        FRunEngine.SetTargetLimits(src.Settings.TotalSecs, src.Settings.IminLim, src.Settings.ImaxLim);
    }
}

TSessionTraceView TFormPreview::SessionTraceView() {
    size_t cap = FSessionT.size();
    for (const auto* v : {&FSessionI, &FSessionV, &FSessionTemp, &FSessionIMin, &FSessionIMax})
        cap = std::min(cap, v->size());
    TSessionTraceView view{FSessionT.data(),    FSessionI.data(),    FSessionV.data(),
                           FSessionTemp.data(), FSessionIMin.data(), FSessionIMax.data(),
                           int(std::min<size_t>(cap, SESSION_TRACE_LEN)), &FSessionCount};
    // The run export's columns, when they are as long as the trace.
    const auto full = [&view](std::vector<double>& v) { return v.size() >= size_t(view.Cap) ? v.data() : nullptr; };
    view.SOC = full(FSessionSOC);
    for (int i = 0; i < MAX_PS; ++i) view.PSI[i] = full(FSessionPSI[i]);
    return view;
}

void TFormPreview::StepSim(int StepsToRun) {
    if (!FPSEngine) return;
    SyncRunEngine();
    TSessionState st;
    st.T = FSimT;
    st.IOut = FIout;
    st.TempC = FTempC;
    st.SOC = FSimSOC;
    st.TargetReachedT = FTargetReachedT;
    st.PeakTempC = FPeakTempC;
    st.Lag = FCmdLag;
    st.CurveCutSteps = FCurveCutSteps;
    st.CurveCutKW = FCurveCutKW;
    FRunEngine.Run(st, *FPSEngine, SessionTraceView(), StepsToRun);
    FSimT = st.T;
    FIout = st.IOut;
    FTempC = st.TempC;
    FSimSOC = st.SOC;
    FTargetReachedT = st.TargetReachedT;
    FPeakTempC = st.PeakTempC;
    FCmdLag = st.Lag;
    FCurveCutSteps = st.CurveCutSteps;
    FCurveCutKW = st.CurveCutKW;
    FRunScope.ReachedTarget = FTargetReachedT >= 0;
}

void TFormPreview::tmPlayTimer() {
    if (FInTimer) return;
    TScopedFlag guard(FInTimer);
    if (!FIsRunning || !FHasStepProc) return;
    if (FSimT >= FTotalSecs) {
        tmPlay->SetEnabled(false);
        FIsRunning = false;
        return;
    }
    const double n = double(tmPlay->Interval()) / 1000.0 * FSpeedFactor / FDtSim;
    const int steps = int(std::clamp<int64_t>(RoundHalfEven(n), 1, 5000));
    const double phase2 = FPSEngine ? FPSEngine->GetConfig(1).PhasePct : 0.0;
    lblDbg->SetCaption(Format("SimT=%.1f PSt=%.1f dt=%.3f steps=%d Phase2=%.0f", FSimT,
                              FPSEngine ? FPSEngine->TimeSec() : 0.0, FDtSim, steps, phase2));
    StepSim(steps);
    if (FRunEngine.CurveLimit().On()) ShowCurveStatus();
    const uint64_t now = TheHost().TickCountMs();
    if (now - FLastUiTick >= 300) {
        UpdatePSCharts();
        FLastUiTick = now;
    }
    if (FSimT >= FTotalSecs) {
        // End of the run.
        tmPlay->SetEnabled(false);
        FIsRunning = false;
        UpdatePSCharts();
        ReportFinishedRun(false);
    }
}

// The status line says why the run ended. With a pack the measured session length replaces
// the estimate (Stop only past 6 s), and the charge-time memos switch to the measured
// figures of the finished run.
void TFormPreview::ReportFinishedRun(bool stopped, bool showEnd) {
    if (showEnd) {
        const bool socTracked = FRunScope.Pack.UsableKWh > 0;
        const TRunEnd how = stopped               ? TRunEnd::Stopped
                            : FTargetReachedT >= 0 ? TRunEnd::TargetSoc
                                                   : TRunEnd::SessionTime;
        const double t = how == TRunEnd::TargetSoc ? FTargetReachedT : FSimT;
        const double steps = FDtSim > 0 ? std::max(t / FDtSim, 1.0) : 1.0;
        SetStatusText(RunEndText(how, socTracked, FSimSOC, EditF(edTargetSOC, 80) / 100.0, t) +
                      CurveShareText(std::min(double(FCurveCutSteps) / steps, 1.0)));
    }
    if (!FPackLoaded) return;
    if (!stopped || FSimT / 60.0 > 0.1) EdTotalMs->SetText(FormatFloat("0.#", FSimT / 60.0));
    btnCalcChargeClick();
    if (MemoChargeGain) MemoChargeGain->Invalidate();
}

void TFormPreview::btnStopClick() {
    // Stop on a finished run keeps the status line that says how it ended.
    const bool wasRunning = FIsRunning;
    tmPlay->SetEnabled(false);
    FIsRunning = false;
    FInTimer = false;
    if (FPSEngine) UpdatePSCharts();
    ReportFinishedRun(true, wasRunning);
    MemoAIStatus->SetText(Format("Stopped at %.1f sn (SOC: %.0f%%)", FSimT, FSimSOC * 100.0));
}

void TFormPreview::btnResetClick() {
    StopRun();
    FRunScope = TRunScope{};
    FCmdLag.Reset();
    FSim.reset();
    ClearForNewRun();
    ResetCharts();
    SetupAxes(FTotalSecs);
    // The series alone would leave the last run's temperature, titles and time axes behind.
    ResetLiveViews();
    DrawReferenceWave();
    UpdateRunExportButton();
}

// While the curve cuts the current the status line says so, with the curve's power; once it
// lets the sources through again, the line shows the run's limits as at Start. An edit's
// message keeps the line until it is mended.
void TFormPreview::ShowCurveStatus() {
    if (FStatusEdit || !StatusBar) return;
    const std::string text = FCurveCutKW >= 0 ? CurveLimitText(FCurveCutKW, FSimSOC) : FRunLimitStatus;
    if (StatusBar->SimpleText() != text) SetStatusText(text);
}

void TFormPreview::ShowRunLimits(const std::array<TPSConfig, MAX_PS>& configs) {
    TRunLimits L;
    L.RunMaxA = ImaxLim;
    L.PackApplied = FPackLoaded;
    if (FPackLoaded) {
        L.PackPerSourceA = FChemILimitMaxA > 0 ? FChemILimitMaxA : PackPeakCurrentPerSourceA(FActivePack, ActivePSCount());
    }
    // A source's own clamp below the run limit is what holds that source back.
    const bool anyChecked = std::any_of(std::begin(cbPSEnable), std::end(cbPSEnable),
                                        [](const TCheckBox* c) { return c && c->Checked(); });
    for (int i = 0; i < MAX_PS && ImaxLim > 1; ++i) {
        const bool active = !anyChecked || (cbPSEnable[i] && cbPSEnable[i]->Checked());
        const double a = configs[size_t(i)].ImaxA;
        if (active && a < ImaxLim - 1e-9 && (L.TightestSource < 0 || a < L.TightestA)) {
            L.TightestSource = i;
            L.TightestA = a;
        }
    }
    SetStatusText(RunLimitText(L));
}
