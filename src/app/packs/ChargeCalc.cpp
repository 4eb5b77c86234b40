// "Calc Charge Time": gathers the calculation's inputs from the window, writes the
// technical memo, the business-case memo and the session length. Also run at the end of a
// run, on Stop, when a Custom LUT edit is left and by the pattern calculator.
#include <optional>

#include "app/TFormPreview.h"
#include "app/packs/ChargeCalcInput.h"
#include "ui/EditValues.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "packs/uChargeCalc.h"

namespace {

// An edit's number; a missing edit reads as its default text.
std::optional<double> EditValue(const TEdit* e, double missingValue) {
    if (!e) return missingValue;
    double v;
    if (TrySafeStrToF(e->Text(), v)) return v;
    return std::nullopt;
}

}  // namespace

TChargeCalcInput ChargeCalcInputOf(const TFormPreview& f) {
    TChargeCalcInput in;
    in.Pack = f.FActivePack;
    in.PackLoaded = f.FPackLoaded;
    in.InitSOCPct = EditF(f.edInitSOC, 20);
    in.TargetSOCPct = EditF(f.edTargetSOC, 80);
    in.Mode = f.cbWQCMode ? f.cbWQCMode->ItemIndex() : 0;
    in.NActive = f.ActivePSCount();
    in.LutDurMs = EditValue(f.EdLUTDur, 0);
    in.LutMinA = EditValue(f.EdLUTMin, 0);
    in.LutMaxA = EditValue(f.EdLUTMax, 1);
    in.ChemValid = f.FChemValid;
    in.ChemLUT = f.FChemLUT;
    in.ChemImin = f.FChemImin;
    in.ChemImax = f.FChemImax;
    in.ChemCycleMs = f.FChemCycleMs;
    in.ChemILimitMaxA = f.FChemILimitMaxA;
    in.ImaxLim = f.ImaxLim;
    in.RefAvgA = f.FrefAvgA;
    // A run made with another pack is no run of this one: it is neither measured nor scored
    // here (a run's trace filled by hand, with no run recorded, counts as this pack's).
    if (!f.FRunScope.Recorded || RunOfPack(f.FRunScope, f.FActivePack)) {
        in.SimT = f.FSimT;
        in.SimSOC = f.FSimSOC;
        in.SessionCount = f.FSessionCount;
        in.SessionT = f.FSessionT;
        in.SessionI = f.FSessionI;
    }
    in.Run = f.FRunScope;
    in.MegaCRate = f.FMegaCRate;
    in.CcCvPageShown = f.PcParams && f.CC_CV && f.PcParams->ActivePage() == f.CC_CV;
    return in;
}

void TFormPreview::btnCalcChargeClick() {
    if (!MemoChargeCalc) return;
    MemoChargeCalc->Lines().Clear();
    if (!FPackLoaded) btnApplyPackClick();

    const TChargeCalcInput in = ChargeCalcInputOf(*this);
    const TChargeCalcResult r = CalcChargeTime(in);
    TChargeCalcText text = ChargeCalcText(in, r);
    // A failed calculation leaves the session length and the business case as they were.
    if (r.Status == TChargeCalcStatus::Ok && EdTotalMs) EdTotalMs->SetText(FormatFloat("0", r.sessionMinutes));
    MemoChargeCalc->Lines().Assign(std::move(text.Calc));
    if (r.Status == TChargeCalcStatus::Ok && MemoChargeGain) MemoChargeGain->Lines().Assign(std::move(text.Gain));
}
