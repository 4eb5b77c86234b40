#pragma once
// Pattern calculator: a target current pattern for a pack from its chemistry hint and its
// BMS limits (type, current range, frequency, shape timings), the source phase offsets of
// the charging mode and the status text. Pure: the window applies the result.
#include <array>
#include <optional>
#include <string>

#include "packs/uVehiclePackJson.h"

// One row of the chemistry table. Rise + top + fall + base fill the pulse duration.
struct TChemPattern {
    std::string PatType;
    double FreqHz = 0, IMin = 0, IMax = 0;
    double RiseMs = 0, TopMs = 0, FallMs = 0, BaseMs = 0;
};

// The row for a chemistry hint (upper-cased, compared exactly; unknown hints get a
// general trapezoid). D: pulse duration in ms; iPeak: peak current; iPerPS: the pack's
// peak current per enabled source; i1C: the pack's 1C current.
TChemPattern ChemPatternFor(const std::string& chemHint, double D, double iPeak, double iPerPS, double i1C);

// Phase offsets of PS1..PS4 in % of the period for a charging mode.
std::array<double, 4> ModePhaseOffsets(int mode);
// "WQC Pulsed", "Grid Decoupling", "Mega Charge Aggressive".
std::string ModeReportName(int mode);

struct TPatternCalcInput {
    TVehiclePack Pack;
    int NPS = 4;                      // enabled sources, 4 when none
    std::optional<double> LutDurMs;   // EdLUTDur; empty when not a number
    double ChemCycleMs = 0, ChemImax = 0, ChemILimitMaxA = 0;
    double MegaCRate = 1;
    int Mode = 0;                     // item index of cbWQCMode
};

struct TPatternCalcResult {
    double vNom = 400, iPackMax = 0, i1C = 0, iPerPS = 0;
    double D = 1000;                  // pulse duration, ms
    double tau = 250, safe = 750, maxC = 1.2;
    bool bmsLimited = false;
    double effC = 1, iCC = 0, iPeak = 0;
    TChemPattern Pattern;
    double periodMs = 1000;
    std::array<double, 4> PhasesPct{};
    std::string Status;               // MemoAIStatus, lines separated by CR LF
};

TPatternCalcResult CalcPattern(const TPatternCalcInput& in);
