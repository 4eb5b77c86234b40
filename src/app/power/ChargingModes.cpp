// The three charging modes: presets of the source phases, the run's current limits and,
// in the aggressive mode, of the pattern itself, with a status paragraph for the user.
#include <string>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/Fixed4.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"

namespace {

// Per-source CC current: the template's current when it has one, else a quarter of the
// pack's peak current.
double ModeCCCurrent(const TFormPreview& f) {
    if (f.FChemImax > 0) return f.FChemImax;
    if (f.FChemILimitMaxA > 0) return f.FChemILimitMaxA;
    return PackPeakCurrentPerSourceA(f.FActivePack, 4);
}

double ReadMegaC(const TEdit* e) { return EditF(e, 1.6); }

void SetPhases(TFormPreview& f, const char* p1, const char* p2, const char* p3, const char* p4) {
    const char* v[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i)
        if (f.edPSPhase[i]) f.edPSPhase[i]->SetText(v[i]);
}

void ShowMegaC(TFormPreview& f, bool show) {
    if (f.lblMegaC) f.lblMegaC->SetVisible(show);
    if (f.edtMegaC) f.edtMegaC->SetVisible(show);
}

// The lower limit's label shows the mode's limit; "I Limit Max (A)" keeps its name, and its
// edit the pack's figure (ShowPackClampMax), which is what a run takes.
void SetLimitCaptions(TFormPreview& f, const std::string& minText) {
    if (f.lblI_Limit_min) f.lblI_Limit_min->SetCaption(minText);
}

void SetStatus(TFormPreview& f, const std::string& text) {
    if (f.MemoAIStatus) f.MemoAIStatus->SetText(text);
}

// The two modes at the plain C-rate: no C-rate edit, the sources at these phases.
void StartPlainRateMode(TFormPreview& f, const char* p1, const char* p2, const char* p3, const char* p4) {
    f.FMegaCRate = 1;
    ShowMegaC(f, false);
    SetPhases(f, p1, p2, p3, p4);
}

// Pulsed: the sources overlap slightly, the battery sees a sine.
void ApplyPulsedMode(TFormPreview& f) {
    StartPlainRateMode(f, "0", "5", "10", "15");
    if (f.FPackLoaded) {
        const double iCC = ModeCCCurrent(f);
        f.IminLim = Fixed4(iCC * 0.64).ToDouble();
        f.ImaxLim = iCC / 0.64;
        SetLimitCaptions(f, Format("I-min: %.0fA", f.IminLim));
    }
    // The doubled percent sign is part of the text the user sees.
    SetStatus(f, "WQC Pulsed (Mega Charge): battery sees sine wave | Phase 0/5/10/15%%");
}

// Grid decoupling: the sources take turns, the grid sees a flat draw.
void ApplyGridDecouplingMode(TFormPreview& f) {
    StartPlainRateMode(f, "0", "25", "50", "75");
    if (f.FPackLoaded) {
        const double iCC = ModeCCCurrent(f);
        f.ImaxLim = iCC;
        f.IminLim = 0;
        SetLimitCaptions(f, "I-min: 0A");
    }
    SetStatus(f, "Grid Decoupling: Total=DC flat | Phase 0/25/50/75%% | Grid 100kW sabit");
}

// Period (ms) of the aggressive mode's trapezoid: the LUT duration edit, else the template's
// cycle, else one second.
double MegaChargePeriodMs(const TFormPreview& f) {
    double P = Fixed4(EditF(f.EdLUTDur, 0)).ToDouble();
    if (P <= 0) P = f.FChemCycleMs;
    if (P <= 0) P = 1000;
    return P;
}

// Mean of the normalised table: what fraction of the current range the pattern uses.
Fixed4 PatternRangeUse(const TFormPreview& f) {
    if (f.FChemValid && f.FChemLUT.size() >= 2) return LutMeanFixed4(f.FChemLUT);
    if (f.FChemLUT.empty()) return 0.358;
    return 0;
}

// The aggressive mode's status: the pattern, the expected charge time against CC/CV, and the
// BMS verdict for the cycle.
std::string MegaChargeStatus(const TVehiclePack& pack, double iMin, double iMax, double megaC, Fixed4 rangeUse,
                             double cycleMs) {
    const double V = PackVoltageOr400(pack);
    const double avgA = iMin + rangeUse.ToDouble() * (iMax - iMin);
    const double avgKW = avgA * 4 * V / 1000;
    const double expMin = avgKW > 0 ? pack.UsableKWh * 0.6 / avgKW * 60 : 0;
    const double ccMin = pack.EstMaxKW > 0 ? pack.UsableKWh * 0.6 / pack.EstMaxKW * 60 : 0;
    const std::string msg = Format(
        "Mega Charge: 1Hz Trapezoid | Imax=%.0fA (%.1fx CC) | %d PS sync\r\nExpected: ~%.1f min (vs %.1f "
        "min CC/CV)",
        iMax, megaC, 4, expMin, ccMin);
    const std::string warning = pack.BmsWarning(cycleMs, megaC);
    if (!warning.empty()) return msg + "\r\n" + "\r\n" + warning;
    // Figures the pack does not have read "n/a", not 0 ms.
    const auto ms = [](double v) { return v > 0 ? Format("%.0fms", v) : std::string("n/a"); };
    return msg + "\r\n" +
           Format("OK BMS OK: period %.0fms >= safe %s (tau=%s)", cycleMs, ms(pack.WqcSafePeriodMs), ms(pack.BmsTauMs));
}

// Aggressive: all sources pulse in step at a raised C-rate, on a trapezoid unless the
// chemistry template's own table is being edited.
void ApplyMegaChargeMode(TFormPreview& f) {
    ShowMegaC(f, true);
    f.FMegaCRate = ReadMegaC(f.edtMegaC);
    SetPhases(f, "0", "0", "0", "0");
    if (!f.FPackLoaded) return SetStatus(f, "! Apply a pack first for Mega Charge mode.");

    const double iCC = ModeCCCurrent(f);
    const double iMax = iCC * f.FMegaCRate;
    const double P = MegaChargePeriodMs(f);
    const bool keepTemplate = f.FChemValid && f.PcParams && f.TsCustom && f.PcParams->ActivePage() == f.TsCustom;
    if (!keepTemplate) f.ApplyAIPattern("Trapezoid", 0, iMax, 1000 / P, 0.30 * P, 0.50 * P, 0.05 * P, 0.15 * P);

    f.ImaxLim = iCC * f.FMegaCRate;
    f.IminLim = f.FChemILimitMinA > 0 ? f.FChemILimitMinA : f.FChemImin;
    EditPut(f.EdLUTMax, "0.#", iMax);
    EditPut(f.EdLUTMin, "0.#", f.IminLim);
    SetLimitCaptions(f, Format("I-min: %.0fA", f.IminLim));
    f.WriteIStep(4);
    f.DrawReferenceWave();

    double cycleMs = EditF(f.EdLUTDur, 1000);
    if (f.FChemValid && f.FChemCycleMs > 0) cycleMs = f.FChemCycleMs;
    if (f.MemoAIStatus)
        SetStatus(f, MegaChargeStatus(f.FActivePack, f.IminLim, iMax, f.FMegaCRate, PatternRangeUse(f), cycleMs));
}

}  // namespace

void TFormPreview::ApplyWQCMode(int Mode) {
    if (cbWQCMode) cbWQCMode->SetItemIndex(Mode);
    switch (Mode) {
        case 0: ApplyPulsedMode(*this); break;
        case 1: ApplyGridDecouplingMode(*this); break;
        case 2: ApplyMegaChargeMode(*this); break;
        default: break;
    }
    // The aggressive mode's C-rate is part of the pack's figure.
    ShowPackClampMax();
}

void TFormPreview::cbWQCModeChange() {
    FMegaCRate = ReadMegaC(edtMegaC);
    ApplyWQCMode(cbWQCMode ? cbWQCMode->ItemIndex() : -1);
    if (FPackLoaded) WriteIStep(ActivePSCount());
}

void TFormPreview::edtMegaCChange() {
    FMegaCRate = ReadMegaC(edtMegaC);
    if (!cbWQCMode || cbWQCMode->ItemIndex() != 2 || !FPackLoaded) return;
    const int n = ActivePSCount();
    // Unlike the mode's CC current this base ignores the template's Imax and splits the
    // pack's peak over the sources actually enabled.
    const double base = FChemILimitMaxA > 0 ? FChemILimitMaxA : PackPeakCurrentPerSourceA(FActivePack, n);
    ImaxLim = base * FMegaCRate;
    WriteIStep(n);
    ShowPackClampMax();
}
