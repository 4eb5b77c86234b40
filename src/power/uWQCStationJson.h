#pragma once
// The station document: one Epump (the charger unit with four power-source slots), its grid
// connection and the battery storage units (BESS) behind it. Read once at start-up from
// "sessions/station_default.wqstation" beside the program, or built from the single-Epump
// preset when that file is missing or unreadable.
#include <cstdint>
#include <memory>
#include <string>

#include "docs/uJsonBase.h"

inline constexpr const char* STATION_SCHEMA = "wq-station-1.0";
inline constexpr const char* STATION_VERSION = "1.1.0";

class TStationConfig_J {
public:
    int32_t FNumEpumps = 0;
    int32_t FNumBESS = 0;
    double FGridKVA = 0;       // grid connection limit, kVA
    double FTotalBESSKWh = 0;  // total storage energy, kWh
    std::string FNotes;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FNumEpumps", s.FNumEpumps);
        v("FNumBESS", s.FNumBESS);
        v("FGridKVA", s.FGridKVA);
        v("FTotalBESSKWh", s.FTotalBESSKWh);
        v("FNotes", s.FNotes);
    }
};

// One power source of the Epump, slot by slot.
class TPSConfig_J {
public:
    int32_t FIndex = 0;
    std::string FSourceType;  // "grid" or "bess", compared without regard to case
    int32_t FBESSIndex = -1;  // storage unit feeding the slot, -1 for none
    double FRatedKVA = 100;
    double FPhasePct = 0;  // start of the active window, percent of the pattern period
    double FDutyPct = 25;  // length of the active window, percent of the period
    bool FEnabled = true;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FIndex", s.FIndex);
        v("FSourceType", s.FSourceType);
        v("FBESSIndex", s.FBESSIndex);
        v("FRatedKVA", s.FRatedKVA);
        v("FPhasePct", s.FPhasePct);
        v("FDutyPct", s.FDutyPct);
        v("FEnabled", s.FEnabled);
    }

    bool IsGrid() const;
    double PhaseOffsetMs(double PeriodMs) const { return FPhasePct / 100 * PeriodMs; }
    double ActiveWindowMs(double PeriodMs) const { return FDutyPct / 100 * PeriodMs; }
    // "PS-0  Grid   phase=0%  duty=25%" or "PS-1  BESS-0  phase=25%  duty=25%".
    std::string SlotLabel() const;
};

class TEpumpConfig_J {
public:
    int32_t FEpumpIndex = 0;
    double FRatedKVA = 400;
    int32_t FNumSlots = 4;  // power-source slots per pattern period
    std::unique_ptr<TObjectList<TPSConfig_J>> FPSSources = std::make_unique<TObjectList<TPSConfig_J>>();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FEpumpIndex", s.FEpumpIndex);
        v("FRatedKVA", s.FRatedKVA);
        v("FNumSlots", s.FNumSlots);
        v("FPSSources", s.FPSSources);
    }

    // The period and its slots, then each source's active window; every line ends in CR LF.
    std::string SlotSummary(double PatternPeriodMs) const;
};

class TBESSConfig_J {
public:
    int32_t FIndex = 0;
    double FCapKWh = 0;
    double FInitSOC = 0;  // 0..1
    double FSOCMin = 0;   // 0..1
    std::string FChemistry;
    double FEtaRT = 0;  // round-trip efficiency, 0..1

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FIndex", s.FIndex);
        v("FCapKWh", s.FCapKWh);
        v("FInitSOC", s.FInitSOC);
        v("FSOCMin", s.FSOCMin);
        v("FChemistry", s.FChemistry);
        v("FEtaRT", s.FEtaRT);
    }
};

class TStationSimConfig_J {
public:
    double FDtMs = 0;
    double FDurationS = 0;
    int32_t FSpeedFactor = 0;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FDtMs", s.FDtMs);
        v("FDurationS", s.FDurationS);
        v("FSpeedFactor", s.FSpeedFactor);
    }
};

class TStationRoot {
public:
    std::string FSchema = STATION_SCHEMA;
    std::string FVersion = STATION_VERSION;
    std::unique_ptr<TStationConfig_J> FStation = std::make_unique<TStationConfig_J>();
    std::unique_ptr<TEpumpConfig_J> FEpump = std::make_unique<TEpumpConfig_J>();
    std::unique_ptr<TObjectList<TBESSConfig_J>> FBESSList = std::make_unique<TObjectList<TBESSConfig_J>>();
    std::unique_ptr<TStationSimConfig_J> FSim = std::make_unique<TStationSimConfig_J>();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FStation", s.FStation);
        v("FEpump", s.FEpump);
        v("FBESSList", s.FBESSList);
        v("FSim", s.FSim);
    }

    // One Epump on a 100 kVA grid: slot 0 on the grid, slots 1..3 on three 83.3 kWh LFP units.
    static std::unique_ptr<TStationRoot> CreateSingleEpump();
    // Null for an empty file or one holding only null; raises on unreadable content.
    static std::unique_ptr<TStationRoot> LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    // A file may hold null for any part; readers get an empty part with its defaults instead.
    void EnsureParts();
};

// "<programDir>/sessions/station_default.wqstation".
std::string StationDefaultFileName(const std::string& programDir);
// The station file the window reads: the one beside the program, else the one of an
// installed program's share/wqsim, else "sessions/station_default.wqstation" in the user's
// data folder (where a read-only install lets the user put one); "" when none exists.
std::string FindStationFile(const std::string& programDir, const std::string& userDataDir);
