// "Apply Pack": makes a catalogue pack the active pack and sets the power-source panel up
// for it; and the BMS check of the custom-pattern duration.
#include <exception>
#include <string>
#include <vector>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/Debug.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "power/uWQCStation.h"

namespace {

// Above 87.5 kW per slot the source runs on the 800 V bus.
double SlotVoltage(double slotKW) { return slotKW >= 87.5 ? 800 : 400; }


}  // namespace

void TFormPreview::btnApplyPackClick() {
    // 1. Catalogue on demand.
    if (!TVehiclePackLibrary::Loaded()) {
        try {
            TVehiclePackLibrary::LoadFromFile(PackCataloguePath());
        } catch (const std::exception& e) {
            // Reported to the user at start-up; here it only means "no pack".
            OutputDebugString(std::string("Apply Pack: ") + e.what());
        }
        if (TVehiclePackLibrary::Loaded()) FillMakeCombo();
    }

    // 2. Which pack.
    TVehiclePack P;
    bool found = false;
    if (FChemValid && FPackLoaded && FActivePack.UsableKWh > 0) {
        P = FActivePack;
        found = true;
    }
    if (!found && edPackId) {
        const std::string id = Trim(edPackId->Text());
        if (!id.empty()) found = TVehiclePackLibrary::FindPack(id, P);
    }
    if (!found && cbMake && cbModel && cbVariant && !SameText(cbMake->Text(), MAKE_PLACEHOLDER) &&
        !SameText(cbModel->Text(), MODEL_PLACEHOLDER) && !SameText(cbVariant->Text(), VARIANT_PLACEHOLDER))
        found = TVehiclePackLibrary::FindPackBySelection(cbMake->Text(), cbModel->Text(), cbVariant->Text(), P);

    // 3. Nothing to apply: tell the user how to pick one.
    if (!found) {
        if (MemoSimStats2) {
            std::vector<std::string> lines = {"! Pack not found", "", "Steps:", "1. Select Make", "2. Select Model",
                                              "3. Select Variant", "4. Click Apply Pack"};
            if (cbVariant) lines.push_back("Current: " + cbVariant->Text());
            MemoSimStats2->Lines().Assign(std::move(lines));
        }
        return;
    }

    // 4. The pack becomes the active pack.
    const TWQCSlotConfig slots = TVehiclePackLibrary::WQCSlotConfig(P);
    FActivePack = P;
    FPackLoaded = true;
    if (edPackId) edPackId->SetText(P.PackID);
    // The lists show the pack now in force, however it was chosen.
    SyncPackCombos(P);
    const double slotKW = P.EstMaxKW / 4;

    // 5. First summary (replaced by the metrics below).
    if (MemoSimStats2)
        MemoSimStats2->Lines().Assign({"Pack: " + P.Make + " " + P.ModelName,
                                       "EstMaxKW=" + FormatFloat("0", P.EstMaxKW) + " kW",
                                       "NominalV=" + FormatFloat("0", P.NominalV) + " V",
                                       "SlotKW=" + FormatFloat("0.#", slotKW) + " kW each",
                                       "Share=25% each (all 4 PS active)"});

    // 7. One power source: enable, phase, share, current and voltage limits, source type.
    auto ApplyPS = [this](int idx, bool active, double phasePct, double sharePct, double slotMaxKW,
                          const std::string& sourceStr) {
        if (idx < 0 || idx > 3) return;
        if (cbPSEnable[idx]) cbPSEnable[idx]->SetChecked(active);
        if (edPSPhase[idx]) edPSPhase[idx]->SetText(FormatFloat("0.##", phasePct));
        if (edPSResp[idx]) edPSResp[idx]->SetText("1");
        if (!active) {
            for (TEdit* e : {edPSShare[idx], edPSIMax[idx], edPSVMax[idx]})
                if (e) e->SetText("0");
            return;
        }
        if (edPSShare[idx]) edPSShare[idx]->SetText(FormatFloat("0.##", sharePct));
        const double vmax = SlotVoltage(slotMaxKW);
        if (edPSIMax[idx]) edPSIMax[idx]->SetText(FormatFloat("0.#", slotMaxKW * 1000 / vmax));
        if (edPSVMax[idx]) edPSVMax[idx]->SetText(FormatFloat("0", vmax));
        if (!sourceStr.empty() && cbPSSource[idx]) {
            int si = 0;
            if (SameText(sourceStr, "BESS")) si = 1;
            else if (SameText(sourceStr, "Generator")) si = 2;
            else if (SameText(sourceStr, "HPDD")) si = 3;
            if (cbPSSource[idx]->Items().Count() > si) cbPSSource[idx]->SetItemIndex(si);
        }
    };

    // 6. All four sources on, equal shares; the charging mode sets the phases at the end.
    for (int i = 0; i < 4; ++i) ApplyPS(i, true, 0, 25, slotKW, "");
    UpdatePSTabColors();

    // 8. Pack summary with the slot table.
    if (MemoSimStats1) {
        static const char* const phaseLabels[4] = {"0%", "25%", "50%", "75%"};
        std::vector<std::string> lines = {"=== Active Pack ===",
                                          P.Make + " " + P.ModelName,
                                          P.Trim + "  (" + P.Years + ")",
                                          FormatFloat("0", P.UsableKWh) + " kWh  [" + P.ChemHint + "]",
                                          "",
                                          "Est. max: " + FormatFloat("0", P.EstMaxKW) + " kW",
                                          "PS slots: 4 (all active)",
                                          "Per slot:   " + FormatFloat("0.#", slotKW) + " kW  (25% share)",
                                          "",
                                          "PS  Src    Phase  Status"};
        for (int i = 0; i < 4; ++i) {
            std::string src = i == 0 ? "Grid" : "BESS";
            if (i >= 2 && cbPSSource[i] && cbPSSource[i]->ItemIndex() >= 0)
                src = cbPSSource[i]->Items()[cbPSSource[i]->ItemIndex()];
            const char* status = (i == 0 || i < slots.NSlots) ? "ON" : "off";
            lines.push_back(Format("PS%d %-6s %s  %s", i + 1, src, phaseLabels[i], status));
        }
        MemoSimStats1->Lines().Assign(std::move(lines));
    }

    // 9. Grid and storage metrics.
    if (MemoSimStats2) {
        const double vmx = SlotVoltage(slotKW);
        const double bessKWh = 0.75 * P.UsableKWh;
        std::vector<std::string> lines = {"=== WQC Metrics ===", "Grid draw:    100 kVA (fixed)",
                                          "Vehicle rcv:  " + FormatFloat("0", P.EstMaxKW) + " kW"};
        if (P.EstMaxKW > 0) lines.push_back("Grid saving:  " + Format("%.1f", (1 - 100 / P.EstMaxKW) * 100) + "%");
        lines.insert(lines.end(),
                     {"", "Nom. voltage: " + FormatFloat("0", vmx) + " V",
                      "I per slot:   " + Format("%.1f", slotKW * 1000 / vmx) + " A", "",
                      "=== Overnight Recharge ===", "BESS cap:     " + Format("%.1f", bessKWh) + " kWh",
                      "Recharge:     " + Format("%.2f", WQCOvernightRechargeHours(bessKWh, 100, 0.92)) + " h", "",
                      "Pack ID: " + P.PackID, "Confidence: " + P.Confidence});
        MemoSimStats2->Lines().Assign(std::move(lines));
    }

    // 10. Show PS1 and the pack's open-circuit curve.
    if (PageControlPS && PageControlPS->PageCount() > 0) PageControlPS->SetActivePageIndex(0);
    UpdatePSTabColors();
    SetupOCVChart();
    RefreshOCVChart();

    // 11. Step schedule: the total target current of the active sources from minute 0.3 on.
    const int nAct = ActivePSCount();
    if (edtIStep) {
        WriteIStep(nAct);
        if (lblIStep) lblIStep->SetCaption("I Step (min,A;...)  <- per-PS avg target");
    }

    // 12. A chemistry template without pack data plays its table scaled to this pack.
    if (FChemValid && FChemPackKWh <= 0) {
        const double iPerPS = PackPeakCurrentPerSourceA(FActivePack, nAct);
        if (EdLUTMax) EdLUTMax->SetText(FormatFloat("0.###", iPerPS));
        if (EdLUTMin) EdLUTMin->SetText(FormatFloat("0.###", 0.1 * iPerPS));
    }

    // 13. The charging mode sets its phases, limits and pattern for the new pack.
    if (cbWQCMode) ApplyWQCMode(cbWQCMode->ItemIndex());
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

    if (FPackLoaded) {
        std::string verdict;
        if (bSafe > durMs)
            verdict = Format("! BMS: Duration %.0fms < safe %.0fms -- suggest Scale Max <= %.0fA (%.1fC)", durMs, bSafe,
                             suggestedPeak, effC);
        else if (FMegaCRate > bMaxC)
            verdict = Format("! BMS: C-rate %.1fC > max %.1fC -- BMS may see peak!", FMegaCRate, bMaxC);
        else
            verdict = Format("OK BMS OK: Duration %.0fms >= %.0fms", durMs, bSafe);
        if (LblI_Limit_Max)
            LblI_Limit_Max->SetCaption(
                Format("I-max: %.0fA  |  %s", EditF(EdLUTMax, 82), verdict));
    }

    if (cbWQCMode) ApplyWQCMode(cbWQCMode->ItemIndex());
}
