// "Calc Pattern": a pattern for the active pack's chemistry and BMS, the phase offsets of
// the charging mode and the verdict in the status memo, then the charge-time calculation.
#include <optional>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "packs/uPatternCalc.h"

void TFormPreview::btnCalcPatternClick() {
    if (!FPackLoaded) btnApplyPackClick();
    if (!FPackLoaded) {
        if (MemoAIStatus) MemoAIStatus->SetText("! Apply a pack first.");
        return;
    }

    TPatternCalcInput in;
    in.Pack = FActivePack;
    in.NPS = ActivePSCount();
    double dur = 0;
    if (!EdLUTDur) in.LutDurMs = 0;
    else if (TrySafeStrToF(EdLUTDur->Text(), dur)) in.LutDurMs = dur;
    in.ChemCycleMs = FChemCycleMs;
    in.ChemImax = FChemImax;
    in.ChemILimitMaxA = FChemILimitMaxA;
    in.MegaCRate = FMegaCRate;
    in.Mode = cbWQCMode ? cbWQCMode->ItemIndex() : 0;
    const TPatternCalcResult r = CalcPattern(in);
    const TChemPattern& pat = r.Pattern;

    // A template played on the Custom LUT page keeps its table: only its scale and the
    // step schedule follow. Otherwise the chosen shape goes into the pattern pages.
    const bool customLut = FChemValid && PcParams && TsCustom && PcParams->ActivePage() == TsCustom;
    if (customLut) {
        if (EdLUTMax) EdLUTMax->SetText(FormatFloat("0.#", r.iPeak));
        if (EdLUTMin) EdLUTMin->SetText(FormatFloat("0.#", FChemImin));
        WriteIStep(in.NPS);
    } else {
        if (EdClampMax) EdClampMax->SetText(FormatFloat("0.#", pat.IMax));
        if (EdClampMin) EdClampMin->SetText(FormatFloat("0.#", pat.IMin));
        ApplyAIPattern(pat.PatType, pat.IMin, pat.IMax, pat.FreqHz, pat.RiseMs, pat.TopMs, pat.FallMs, pat.BaseMs);
    }
    DrawReferenceWave();

    for (int i = 0; i < 4; ++i)
        if (edPSPhase[i]) edPSPhase[i]->SetText(FormatFloat("0.#", r.PhasesPct[size_t(i)]));
    if (MemoAIStatus) MemoAIStatus->SetText(r.Status);

    btnCalcChargeClick();
}
