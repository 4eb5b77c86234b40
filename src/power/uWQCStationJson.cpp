#include "power/uWQCStationJson.h"

#include "common/NumFormat.h"
#include "common/Paths.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"

bool TPSConfig_J::IsGrid() const { return SameText(FSourceType, "grid"); }

std::string TPSConfig_J::SlotLabel() const {
    if (IsGrid()) return Format("PS-%d  Grid   phase=%g%%  duty=%g%%", FIndex, FPhasePct, FDutyPct);
    return Format("PS-%d  BESS-%d  phase=%g%%  duty=%g%%", FIndex, FBESSIndex, FPhasePct, FDutyPct);
}

std::string TEpumpConfig_J::SlotSummary(double PatternPeriodMs) const {
    // No slots leaves nothing to divide the period into.
    const double slotMs = FNumSlots > 0 ? PatternPeriodMs / FNumSlots : 0;
    std::string s = Format("Period T = %.0f ms  (%d slots \u00D7 %.0f ms each)", PatternPeriodMs, FNumSlots, slotMs);
    s += "\r\n";
    if (FPSSources) {
        for (const TPSConfig_J& ps : *FPSSources) {
            const double start = ps.PhaseOffsetMs(PatternPeriodMs);
            s += Format("  %s  \u2192  active [%.1f..%.1f] ms", ps.SlotLabel(), start,
                        start + ps.ActiveWindowMs(PatternPeriodMs));
            s += "\r\n";
        }
    }
    return s;
}

std::unique_ptr<TStationRoot> TStationRoot::CreateSingleEpump() {
    auto r = std::make_unique<TStationRoot>();
    TStationConfig_J& st = *r->FStation;
    st.FNumEpumps = 1;
    st.FNumBESS = 3;
    st.FGridKVA = 100;
    st.FTotalBESSKWh = 249.9;
    st.FNotes = "Phase 1 \u2014 single Epump validation (Paper3 \u00A73.2)";

    TEpumpConfig_J& ep = *r->FEpump;
    ep.FEpumpIndex = 0;
    ep.FNumSlots = 4;
    ep.FRatedKVA = 400;
    for (int i = 0; i < 4; ++i) {
        TPSConfig_J& ps = ep.FPSSources->Add();
        ps.FIndex = i;
        ps.FSourceType = i == 0 ? "grid" : "bess";
        ps.FBESSIndex = i - 1;
        ps.FRatedKVA = 100;
        ps.FPhasePct = 25.0 * i;
        ps.FDutyPct = 25;
        ps.FEnabled = true;
    }
    for (int i = 0; i < 3; ++i) {
        TBESSConfig_J& b = r->FBESSList->Add();
        b.FIndex = i;
        b.FCapKWh = 83.3;
        b.FInitSOC = 1.0;
        b.FSOCMin = 0.1;
        b.FChemistry = "LFP";
        b.FEtaRT = 0.92;
    }
    TStationSimConfig_J& sim = *r->FSim;
    sim.FDtMs = 1;
    sim.FDurationS = 3600;
    sim.FSpeedFactor = 60;
    return r;
}

std::unique_ptr<TStationRoot> TStationRoot::LoadFromFile(const std::string& FileName) {
    return TJsonBase::LoadFromFile<TStationRoot>(FileName);
}

void TStationRoot::SaveToFile(const std::string& FileName) const { TJsonBase::SaveToFile(FileName, this); }

void TStationRoot::EnsureParts() {
    if (!FStation) FStation = std::make_unique<TStationConfig_J>();
    if (!FEpump) FEpump = std::make_unique<TEpumpConfig_J>();
    if (!FEpump->FPSSources) FEpump->FPSSources = std::make_unique<TObjectList<TPSConfig_J>>();
    if (!FBESSList) FBESSList = std::make_unique<TObjectList<TBESSConfig_J>>();
    if (!FSim) FSim = std::make_unique<TStationSimConfig_J>();
}

std::string StationDefaultFileName(const std::string& programDir) {
    return PathCombine(PathCombine(programDir, "sessions"), "station_default.wqstation");
}

std::string FindStationFile(const std::string& programDir, const std::string& userDataDir) {
    std::vector<std::string> candidates;
    for (const std::string& dir : InstallDataDirs(programDir)) candidates.push_back(StationDefaultFileName(dir));
    if (!userDataDir.empty()) candidates.push_back(StationDefaultFileName(userDataDir));
    for (const std::string& path : candidates)
        if (FileExists(path)) return path;
    return std::string();
}
