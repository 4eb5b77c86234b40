// Run controller: Start builds a run from the window's settings, the 30 ms timer advances it
// in simulated time, and it ends when the session time is used up, the pack reaches its
// target state of charge, or on Stop.
#include <algorithm>
#include <cmath>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "common/StrUtil.h"
#include "docs/uCalJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "sim/uPatternEngine.h"
#include "ui/Application.h"
#include "ui/EditValues.h"

namespace {
}  // namespace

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
    FResponseMs = EditF(edtFs, 1);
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
                            serTotal_I, serTotal_V, serSimI, serSimV})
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
    // Strict: a text that is not a number raises and leaves the time base as it was.
    double tau = std::max(StrToFloat(edtFs->Text()) / 1000.0, 0.001);
    double dt = tau / 20.0;
    if (FPatternHz > 0) dt = std::min(dt, 1.0 / (FPatternHz * 1024.0));
    FDtSim = std::clamp(dt, 1e-4, 0.02);
    FAlphaI = 1.0 - std::exp(-FDtSim / tau);
}

void TFormPreview::btnStartClick() {
    // Everything that can fail (the documents and the reference wave) is built into locals
    // before the previous run is cleared, so a failed Start keeps that run's session, wave,
    // trace, chemistry and engine for the charts and exports (the preparation steps before
    // the documents, such as stopping the timer and reading the limits, have happened).
    // Releasing the engine and clearing the run therefore come after the documents have
    // loaded; nothing in between reads them.

    // 1. Preparation.
    tmPlay->SetEnabled(false);
    FIsRunning = false;
    FLastUiTick = TheHost().TickCountMs();
    FInTimer = false;
    FCmdLag.FPrevIOut = 0;
    FCmdLag.FPrevIOutT = 0;
    DrawReferenceWave();
    if (!Trim(EdClampMax->Text()).empty()) LblI_Limit_Max->SetCaption(Format("I-max: %sA", Trim(EdClampMax->Text())));
    if (!Trim(EdClampMin->Text()).empty()) lblI_Limit_min->SetCaption(Format("I-min: %sA", Trim(EdClampMin->Text())));
    ImaxLim = EditF(EdClampMax, ImaxLim);
    IminLim = EditF(EdClampMin, IminLim);
    if (FChemValid && FPackLoaded) WriteIStep(ActivePSCount());
    FCmdLag.FPrevIOutInit = false;

    // 2. Session length from the pack and the state-of-charge window.
    double packSecs = 0;
    if (FPackLoaded) {
        const int nAct = ActivePSCount();
        const double V = PackVoltageOr400(FActivePack);
        const double Q = FActivePack.UsableKWh * 1000.0 / V * 3600.0;
        const double init = std::clamp(EditF(edInitSOC, 20), 0.0, 99.0);
        const double target = std::clamp(EditF(edTargetSOC, 80), 1.0, 100.0);
        const double dSoc = (target - init) / 100.0;
        double mean;
        if (FChemValid && FrefAvgA > 1e-9) {
            mean = FrefAvgA * nAct;
        } else {
            const double perPS = FChemImax > 0 ? FChemImax : FActivePack.EstMaxKW * 1000.0 / V / nAct;
            mean = perPS * nAct * 0.65;
        }
        packSecs = mean > 0 ? dSoc * Q / mean * 1.5 : 3600;
        packSecs = std::max(packSecs, 60.0);
        EdTotalMs->SetText(FormatFloat("0.#", packSecs / 60.0));
    }

    // 3. Building the run: the session from the settings, its documents and the wave.
    TWqFacade& facade = Facade();
    std::unique_ptr<TSimRoot> sim = facade.BuildSimFromUI();
    TWqFacade::NormalizeSim(sim.get());
    auto pattern = facade.LoadPattern(sim->FRefs->FPatternFile);
    auto chem = facade.LoadChem(sim->FRefs->FChemFile);
    auto defaults = facade.LoadDefaults(sim->FRefs->FDefaultsFile);
    auto cal = facade.LoadCal(sim->FRefs->FCalFile);
    if (pattern->FPattern) {
        ApplyUIToPatternType(*pattern);
        ApplyUIToPatternValues(*pattern);
    }
    std::vector<double> wave = BuildReferenceWave(pattern.get(), sim.get(), cal.get());

    // All documents are in: the previous run gives way.
    FPSEngine.reset();
    ClearForNewRun();
    StopRun();
    FSim.reset();
    FHasStepProc = false;
    FWave = std::move(wave);
    FSim = std::move(sim);
    FFs = std::max(FSim->FTimebase->FFsHz, 1.0);
    FTotalSecs = FPackLoaded ? packSecs : FSim->FTimebase->FTTotalS;
    if (!(FTotalSecs > 0)) FTotalSecs = 660;
    GChem = std::move(chem);  // pattern, defaults and calibration end with Start
    FChemP = TChemParams{};
    DefaultChem_LFP(FChemP);

    // Current and voltage limits.
    if (FPackLoaded && (FChemILimitMaxA > 0 || FActivePack.EstMaxKW > 0)) {
        const int nAct = ActivePSCount();
        const double V = PackVoltageOr400(FActivePack);
        const double perPSmax = FChemILimitMaxA > 0 ? FChemILimitMaxA : FActivePack.EstMaxKW * 1000.0 / V / nAct;
        ImaxLim = EditF(EdClampMax, 0);
        IminLim = EditF(EdClampMin, 0);
        if (ImaxLim < 1) {
            ImaxLim = perPSmax;
            if (cbWQCMode && cbWQCMode->ItemIndex() == 2) ImaxLim *= FMegaCRate;
        }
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
        VminLim = 1.0;
    }

    ResetCharts();
    SetupAxes(FTotalSecs);
    FSeriesReady = false;
    EnsureSeries();
    BindLiveSeries();  // ResetCharts has just cleared them

    // Time base.
    UpdateSamplingFromUI();
    const double tau = std::max(FResponseMs / 1000.0, 1e-4);
    FDtSim = std::max(std::min(tau, 0.02), 1e-4);
    FAlphaI = std::clamp(1.0 - std::exp(-FDtSim / tau), 0.0, 1.0);

    FSimT = 0;
    FIout = 0;
    FSessionCount = 0;
    for (auto* v : {&FSessionT, &FSessionI, &FSessionV, &FSessionTemp}) v->assign(SESSION_TRACE_LEN, 0.0);
    FTempC = EditF(edTempC, 25);
    FSimSOC = std::clamp(EditF(edInitSOC, 20) / 100.0, 0.0, 1.0);

    const double f = std::max(GetPatternFreqHzFromUI(), 0.001);
    FPSEngine = std::make_unique<TPSEngine>();
    const auto configs = ReadPSConfigFromUI();
    FPSEngine->Init(1.0 / f, FDtSim, configs, 35.0);

    FIsRunning = true;
    FHasStepProc = true;
    tmPlay->SetEnabled(true);
}

void TFormPreview::StepSim(int StepsToRun) {
    if (!FPSEngine) return;
    const double Tamb = EditF(edTempC, 25);
    const bool socActive = FPackLoaded && FActivePack.UsableKWh > 0;
    const double Q = socActive ? FActivePack.UsableKWh * 1000.0 / std::max(FActivePack.NominalV, 1.0) * 3600.0 : 1;
    constexpr double R = 0.01, Rth = 0.05, Cth = 50000.0;
    const double tauTh = std::max(Rth * Cth, 1e-6);
    const double spacing = FTotalSecs / 2999.0;
    auto fraction = [this](double) {
        return ImaxLim > 1e-9 ? std::clamp(CurrentAtTime(FSimT) / ImaxLim, 0.0, 1.0) : 0.0;
    };

    for (int k = 0; k < StepsToRun; ++k) {
        if (FSimT >= FTotalSecs) break;
        const double iCmd = CurrentAtTime(FSimT);
        FIout += FAlphaI * (iCmd - FIout);
        const double P = FIout * FIout * R;
        const double Tinf = Tamb + P * Rth;
        FTempC += (Tinf - FTempC) * FDtSim / tauTh;

        const TEpumpOutput out = FPSEngine->Step(fraction);

        if (socActive) {
            FSimSOC = std::clamp(FSimSOC + out.TotalI * FDtSim / Q, 0.0, 1.0);
            const double target = EditF(edTargetSOC, 80) / 100.0;
            if (target <= FSimSOC) {
                FSimT = FTotalSecs;
                break;
            }
        }

        if (FSessionCount < SESSION_TRACE_LEN && FTotalSecs > 0 &&
            (FSessionCount == 0 || FSimT >= FSessionT[size_t(FSessionCount - 1)] + spacing)) {
            const size_t j = size_t(FSessionCount);
            FSessionT[j] = FSimT;
            FSessionI[j] = out.TotalI;
            FSessionV[j] = out.TotalV;
            FSessionTemp[j] = FTempC;
            ++FSessionCount;
        }
        FSimT += FDtSim;
    }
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

// With a pack the measured session length replaces the estimate (Stop only past 6 s), and
// the charge-time memos switch to the measured figures of the finished run.
void TFormPreview::ReportFinishedRun(bool stopped) {
    if (!FPackLoaded) return;
    if (!stopped || FSimT / 60.0 > 0.1) EdTotalMs->SetText(FormatFloat("0.#", FSimT / 60.0));
    btnCalcChargeClick();
    if (MemoChargeGain) MemoChargeGain->Invalidate();
}

void TFormPreview::btnStopClick() {
    tmPlay->SetEnabled(false);
    FIsRunning = false;
    FInTimer = false;
    if (FPSEngine) UpdatePSCharts();
    ReportFinishedRun(true);
    MemoAIStatus->SetText(Format("Stopped at %.1f sn (SOC: %.0f%%)", FSimT, FSimSOC * 100.0));
}

void TFormPreview::btnResetClick() {
    StopRun();
    FCmdLag.Reset();
    FSim.reset();
    ClearForNewRun();
    ResetCharts();
    SetupAxes(FTotalSecs);
    DrawReferenceWave();
}
