// Start-up of the station: the station document, the power-source type combos and the
// station summary in the statistics memos.
#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "power/uWQCStation.h"
#include "ui/Application.h"

namespace {
// A source's type into a combo: Grid, or the item after the storage unit feeding it. A
// source the list does not reach leaves the combo as it is.
void FillSourceCombo(TComboBox* cb, const TEpumpConfig_J& ep, int idx) {
    if (!cb || idx >= ep.FPSSources->Count()) return;
    const TPSConfig_J& ps = (*ep.FPSSources)[idx];
    cb->Items().Assign({"Grid", "BESS", "Generator", "HPDD"});
    // An index outside the four items leaves the combo without a selection; the range is
    // checked before the item number is formed, since the index comes from a file.
    const int64_t item = int64_t(ps.FBESSIndex) + 1;
    const bool listed = item >= 0 && item < cb->Items().Count();
    cb->SetItemIndex(ps.IsGrid() ? 0 : listed ? int(item) : -1);
}

void AddLines(TMemo* memo, const std::string& text) {
    for (const std::string& line : SplitLines(text)) memo->Lines().Add(line);
}

// The station and its first E-pump with the power-source slots.
void ShowStationSummary(TMemo* memo, const TStationRoot& st) {
    const TEpumpConfig_J& ep = *st.FEpump;
    TStrings& m = memo->Lines();
    m.BeginUpdate();
    m.Clear();
    m.Add("=== WQC Energy Station ===");
    m.Add(Format("Epumps       : %d", st.FStation->FNumEpumps));
    m.Add(Format("BESS units   : %d", st.FStation->FNumBESS));
    m.Add(Format("Grid limit   : %.0f kVA", st.FStation->FGridKVA));
    m.Add(Format("BESS total   : %.1f kWh", st.FStation->FTotalBESSKWh));
    m.Add("");
    m.Add("=== Epump-0 ===");
    m.Add("Period T     : from pattern cycle duration");
    m.Add(Format("Rated output : %.0f kVA", ep.FRatedKVA));
    m.Add("");
    m.Add("PS Slots:");
    for (const TPSConfig_J& ps : *ep.FPSSources) {
        if (ps.IsGrid())
            m.Add(Format("  PS-%d : Grid   phase=%g%%  duty=%g%%", ps.FIndex, ps.FPhasePct, ps.FDutyPct));
        else
            m.Add(Format("  PS-%d : BESS-%d  phase=%g%%  duty=%g%%", ps.FIndex, ps.FBESSIndex, ps.FPhasePct,
                         ps.FDutyPct));
    }
    m.Add("");
    m.Add("(Period T = pattern cycle duration)");
    AddLines(memo, ep.SlotSummary(250));
    m.EndUpdate();
}

// The storage units, the run's time base and the station's metrics.
void ShowUnitsAndSimSummary(TMemo* memo, const TStationRoot& st) {
    TStrings& m = memo->Lines();
    m.BeginUpdate();
    m.Clear();
    m.Add("=== BESS Units ===");
    for (const TBESSConfig_J& b : *st.FBESSList)
        m.Add(Format("BESS-%d  %.1f kWh  %s  SOC=%.0f%%  eta=%.0f%%", b.FIndex, b.FCapKWh, b.FChemistry,
                     100 * b.FInitSOC, 100 * b.FEtaRT));
    m.Add("");
    m.Add("=== Sim Config ===");
    m.Add(Format("dt           : %.0f ms", st.FSim->FDtMs));
    m.Add(Format("Duration     : %.0f s (%.1f min)", st.FSim->FDurationS, st.FSim->FDurationS / 60));
    m.Add(Format("Speed        : %dx", st.FSim->FSpeedFactor));
    m.Add("");
    m.Add("=== Paper3 Metrics ===");
    m.Add(Format("Grid reduction: %.1f%%", WQCGridReductionPct(st.FStation->FNumEpumps)));
    m.Add(Format("Overnight recharge: %.2f h",
                 WQCOvernightRechargeHours(0.75 * st.FStation->FTotalBESSKWh, st.FStation->FGridKVA, 0.92)));
    m.EndUpdate();
}
}  // namespace

void TFormPreview::InitStationDefaults() {
    LoadPackCatalogue();
    FPackLoaded = false;

    FStationRoot.reset();
    std::string userDir;
    try {
        userDir = Facade().AppRootDir();
    } catch (const std::exception& e) {
        OutputDebugString("Station file: no user data folder: " + std::string(e.what()));
    }
    const std::string fileName = FindStationFile(TheHost().ProgramDir(), userDir);
    if (!fileName.empty()) {
        // An unreadable file falls back to the preset without a message.
        try {
            FStationRoot = TStationRoot::LoadFromFile(fileName);
        } catch (const std::exception& e) {
            OutputDebugString("Station file not used: " + std::string(e.what()));
            FStationRoot.reset();
        }
    }
    if (!FStationRoot) FStationRoot = TStationRoot::CreateSingleEpump();
    FStationRoot->EnsureParts();
    const TStationRoot& st = *FStationRoot;
    const TEpumpConfig_J& ep = *st.FEpump;

    TComboBox* const combos[MAX_PS] = {ComboBox1, ComboBox2, cbPS3Source, cbPS4Source};
    for (int i = 0; i < MAX_PS; ++i) FillSourceCombo(combos[i], ep, i);

    if (MemoSimStats1) ShowStationSummary(MemoSimStats1, st);
    if (MemoSimStats2) ShowUnitsAndSimSummary(MemoSimStats2, st);
}
