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

void SetLimitCaptions(TFormPreview& f, const std::string& minText, double maxA) {
    if (f.lblI_Limit_min) f.lblI_Limit_min->SetCaption(minText);
    if (f.LblI_Limit_Max) f.LblI_Limit_Max->SetCaption(Format("I-max: %.0fA", maxA));
}

void SetStatus(TFormPreview& f, const std::string& text) {
    if (f.MemoAIStatus) f.MemoAIStatus->SetText(text);
}

}  // namespace

void TFormPreview::ApplyWQCMode(int Mode) {
    if (cbWQCMode) cbWQCMode->SetItemIndex(Mode);

    switch (Mode) {
    case 0: {  // pulsed: the sources overlap slightly, the battery sees a sine
        FMegaCRate = 1;
        ShowMegaC(*this, false);
        SetPhases(*this, "0", "5", "10", "15");
        if (FPackLoaded) {
            const double iCC = ModeCCCurrent(*this);
            IminLim = Fixed4(iCC * 0.64).ToDouble();
            ImaxLim = iCC / 0.64;
            SetLimitCaptions(*this, Format("I-min: %.0fA", IminLim), ImaxLim);
        }
        // The doubled percent sign is part of the text the user sees.
        SetStatus(*this, "WQC Pulsed (Mega Charge): battery sees sine wave | Phase 0/5/10/15%%");
        break;
    }
    case 1: {  // grid decoupling: the sources take turns, the grid sees a flat draw
        FMegaCRate = 1;
        ShowMegaC(*this, false);
        SetPhases(*this, "0", "25", "50", "75");
        if (FPackLoaded) {
            const double iCC = ModeCCCurrent(*this);
            ImaxLim = iCC;
            IminLim = 0;
            SetLimitCaptions(*this, "I-min: 0A", iCC);
        }
        SetStatus(*this, "Grid Decoupling: Total=DC flat | Phase 0/25/50/75%% | Grid 100kW sabit");
        break;
    }
    case 2: {  // aggressive: all sources pulse in step at a raised C-rate
        ShowMegaC(*this, true);
        FMegaCRate = ReadMegaC(edtMegaC);
        SetPhases(*this, "0", "0", "0", "0");
        if (!FPackLoaded) {
            SetStatus(*this, "! Apply a pack first for Mega Charge mode.");
            break;
        }
        const double iCC = ModeCCCurrent(*this);
        const double iMax = iCC * FMegaCRate;

        double P = Fixed4(EditF(EdLUTDur, 0)).ToDouble();
        if (P <= 0) P = FChemCycleMs;
        if (P <= 0) P = 1000;
        const bool keepTemplate = FChemValid && PcParams && TsCustom && PcParams->ActivePage() == TsCustom;
        if (!keepTemplate) ApplyAIPattern("Trapezoid", 0, iMax, 1000 / P, 0.30 * P, 0.50 * P, 0.05 * P, 0.15 * P);

        ImaxLim = iCC * FMegaCRate;
        IminLim = FChemILimitMinA > 0 ? FChemILimitMinA : FChemImin;
        if (EdLUTMax) EdLUTMax->SetText(FormatFloat("0.#", iMax));
        if (EdLUTMin) EdLUTMin->SetText(FormatFloat("0.#", IminLim));
        SetLimitCaptions(*this, Format("I-min: %.0fA", IminLim), iMax);
        WriteIStep(4);
        DrawReferenceWave();

        double cycleMs = EditF(EdLUTDur, 1000);
        if (FChemValid && FChemCycleMs > 0) cycleMs = FChemCycleMs;
        const std::string warning = FActivePack.BmsWarning(cycleMs, FMegaCRate);

        if (MemoAIStatus) {
            // Mean of the normalised table: what fraction of the range the pattern uses.
            Fixed4 m = 0;
            if (FChemValid && FChemLUT.size() >= 2) {
                m = LutMeanFixed4(FChemLUT);
            } else if (FChemLUT.empty()) {
                m = 0.358;
            }
            const double V = PackVoltageOr400(FActivePack);
            const double avgA = IminLim + m.ToDouble() * (iMax - IminLim);
            const double avgKW = avgA * 4 * V / 1000;
            const double expMin = avgKW > 0 ? FActivePack.UsableKWh * 0.6 / avgKW * 60 : 0;
            const double ccMin =
                FActivePack.EstMaxKW > 0 ? FActivePack.UsableKWh * 0.6 / FActivePack.EstMaxKW * 60 : 0;
            const std::string msg = Format(
                "Mega Charge: 1Hz Trapezoid | Imax=%.0fA (%.1fx CC) | %d PS sync\r\nExpected: ~%.1f min (vs %.1f "
                "min CC/CV)",
                iMax, FMegaCRate, 4, expMin, ccMin);
            if (!warning.empty())
                MemoAIStatus->SetText(msg + "\r\n" + "\r\n" + warning);
            else
                MemoAIStatus->SetText(msg + "\r\n" +
                                      Format("OK BMS OK: period %.0fms >= safe %.0fms (tau=%.0fms)", cycleMs,
                                             FActivePack.WqcSafePeriodMs, FActivePack.BmsTauMs));
        }
        break;
    }
    default:
        break;
    }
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
}
