// "Apply Pack": makes a catalogue pack the active pack and sets the power-source panel up
// for it; and the BMS check of the custom-pattern duration.
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/Debug.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "packs/PackSummary.h"

namespace {

// The catalogue is read on first use.
void EnsurePackCatalogue(TFormPreview& f) {
    if (TVehiclePackLibrary::Loaded()) return;
    try {
        TVehiclePackLibrary::LoadFromFile(f.PackCataloguePath());
    } catch (const std::exception& e) {
        // Reported to the user at start-up; here it only means "no pack".
        OutputDebugString(std::string("Apply Pack: ") + e.what());
    }
    if (TVehiclePackLibrary::Loaded()) f.FillMakeCombo();
}

// The pack to apply: the active pack a chemistry template came with, else the pack id typed
// in, else the make/model/variant selection.
bool FindPackToApply(const TFormPreview& f, TVehiclePack& P) {
    if (f.FChemValid && f.FPackLoaded && f.FActivePack.UsableKWh > 0) {
        P = f.FActivePack;
        return true;
    }
    if (f.edPackId) {
        const std::string id = Trim(f.edPackId->Text());
        if (!id.empty() && TVehiclePackLibrary::FindPack(id, P)) return true;
    }
    return f.cbMake && f.cbModel && f.cbVariant && !SameText(f.cbMake->Text(), MAKE_PLACEHOLDER) &&
           !SameText(f.cbModel->Text(), MODEL_PLACEHOLDER) && !SameText(f.cbVariant->Text(), VARIANT_PLACEHOLDER) &&
           TVehiclePackLibrary::FindPackBySelection(f.cbMake->Text(), f.cbModel->Text(), f.cbVariant->Text(), P);
}

// Nothing to apply: tell the user how to pick a pack.
void ShowPackNotFound(TFormPreview& f) {
    if (!f.MemoSimStats2) return;
    std::vector<std::string> lines = {"! Pack not found", "", "Steps:", "1. Select Make", "2. Select Model",
                                      "3. Select Variant", "4. Click Apply Pack"};
    if (f.cbVariant) lines.push_back("Current: " + f.cbVariant->Text());
    f.MemoSimStats2->Lines().Assign(std::move(lines));
}

// One source on with phase 0 and a quarter share, its current and voltage limits from the
// slot's power; the charging mode sets the phases later.
void ApplySlotToSource(TFormPreview& f, int idx, double slotKW) {
    if (f.cbPSEnable[idx]) f.cbPSEnable[idx]->SetChecked(true);
    EditPut(f.edPSPhase[idx], "0.##", 0);
    if (f.edPSResp[idx]) f.edPSResp[idx]->SetText("1");
    EditPut(f.edPSShare[idx], "0.##", 25);
    const double vmax = SlotVoltage(slotKW);
    EditPut(f.edPSIMax[idx], "0.#", slotKW * 1000 / vmax);
    EditPut(f.edPSVMax[idx], "0", vmax);
}

// The source types the slot table shows: grid first, storage after, the chosen type of
// sources 3 and 4 where one is chosen.
std::array<std::string, 4> SourceNames(const TFormPreview& f) {
    std::array<std::string, 4> names;
    for (int i = 0; i < 4; ++i) {
        names[size_t(i)] = i == 0 ? "Grid" : "BESS";
        const TComboBox* c = f.cbPSSource[i];
        if (i >= 2 && c && c->ItemIndex() >= 0) names[size_t(i)] = c->Items()[c->ItemIndex()];
    }
    return names;
}

// A chemistry template without pack data plays its table scaled to the pack's current per
// source.
void ScaleTemplateToPack(TFormPreview& f, int nAct) {
    if (!f.FChemValid || f.FChemPackKWh > 0) return;
    const double iPerPS = PackPeakCurrentPerSourceA(f.FActivePack, nAct);
    EditPut(f.EdLUTMax, "0.###", iPerPS);
    EditPut(f.EdLUTMin, "0.###", 0.1 * iPerPS);
}

}  // namespace

void TFormPreview::btnApplyPackClick() {
    EnsurePackCatalogue(*this);
    TVehiclePack P;
    if (!FindPackToApply(*this, P)) return ShowPackNotFound(*this);

    // The pack becomes the active pack; the lists show it however it was chosen.
    const TWQCSlotConfig slots = TVehiclePackLibrary::WQCSlotConfig(P);
    FActivePack = P;
    FPackLoaded = true;
    if (edPackId) edPackId->SetText(P.PackID);
    SyncPackCombos(P);
    const double slotKW = P.EstMaxKW / 4;
    if (MemoSimStats2) MemoSimStats2->Lines().Assign(PackFirstSummary(P, slotKW));

    // All four sources on with equal shares.
    for (int i = 0; i < 4; ++i) ApplySlotToSource(*this, i, slotKW);
    UpdatePSTabColors();

    if (MemoSimStats1) MemoSimStats1->Lines().Assign(PackSlotSummary(P, slotKW, SourceNames(*this), slots.NSlots));
    if (MemoSimStats2) MemoSimStats2->Lines().Assign(PackGridMetrics(P, slotKW));

    // Source 1 and the pack's open-circuit curve in view.
    if (PageControlPS && PageControlPS->PageCount() > 0) PageControlPS->SetActivePageIndex(0);
    UpdatePSTabColors();
    SetupOCVChart();
    RefreshOCVChart();
    RefreshChargeCurveChart();

    // The step schedule: the total target current of the active sources from minute 0.3 on.
    const int nAct = ActivePSCount();
    if (edtIStep) {
        WriteIStep(nAct);
        if (lblIStep) lblIStep->SetCaption("I Step (min,A;...)  <- per-PS avg target");
    }
    ScaleTemplateToPack(*this, nAct);

    // The charging mode sets its phases, limits and pattern for the new pack; "I Limit Max (A)"
    // then shows what the pack allows per source (unless the user typed a limit).
    if (cbWQCMode) ApplyWQCMode(cbWQCMode->ItemIndex());
    ShowPackClampMax();
}

void TFormPreview::ApplyBMSDurationLimits() {
    if (!FChemValid) return;

    double durMs = EditF(EdLUTDur, 0);
    if (durMs <= 0) durMs = FChemCycleMs;
    if (durMs <= 0) durMs = 1000;

    const TVehiclePack empty;
    const TVehiclePack& pk = FPackLoaded ? FActivePack : empty;
    const double bTau = pk.BmsTauMs > 0 ? pk.BmsTauMs : 250;
    const double bSafe = pk.WqcSafePeriodMs > 0 ? pk.WqcSafePeriodMs : 3 * bTau;
    const double bMaxC = pk.BmsMaxCRate > 0 ? pk.BmsMaxCRate : 1.2;

    const double iCC = FChemImax > 0 ? FChemImax : 82;
    // Pulses shorter than the BMS can follow are held to its C-rate limit.
    const double effC = durMs >= bSafe ? FMegaCRate : bMaxC;
    double suggestedPeak = iCC * effC;
    if (FChemILimitMaxA > 0 && FChemILimitMaxA < suggestedPeak) suggestedPeak = FChemILimitMaxA;

    DrawReferenceWave();

    WriteIStep(ActivePSCount());

    std::string verdict;
    if (FPackLoaded) {
        if (bSafe > durMs)
            verdict = Format("! BMS: Duration %.0fms < safe %.0fms -- suggest Scale Max <= %.0fA (%.1fC)", durMs, bSafe,
                             suggestedPeak, effC);
        else if (FMegaCRate > bMaxC)
            verdict = Format("! BMS: C-rate %.1fC > max %.1fC -- BMS may see peak!", FMegaCRate, bMaxC);
        else
            verdict = Format("OK BMS OK: Duration %.0fms >= %.0fms", durMs, bSafe);
        verdict = Format("I-max: %.0fA  |  %s", EditF(EdLUTMax, 82), verdict);
    }

    if (cbWQCMode) ApplyWQCMode(cbWQCMode->ItemIndex());
    // Shown last: the mode may rewrite the clamp edit, which gives the label its name back.
    if (!verdict.empty() && LblI_Limit_Max) LblI_Limit_Max->SetCaption(verdict);
}
