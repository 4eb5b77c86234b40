#pragma once
// Charge-time and business-case calculation: the active pack charged the conventional way
// (constant current to 80 % SOC, then constant voltage) against the pulsed multi-source
// (WQC) charge, with the measured figures of a finished run replacing the estimates when
// the run produced enough data. Pure: the window gathers a TChargeCalcInput, and writes
// the lines of ChargeCalcText into its two memos; the report export reuses the figures.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/Fixed4.h"
#include "packs/uRunScope.h"
#include "packs/uVehiclePackJson.h"

struct TChargeCalcInput {
    TVehiclePack Pack;
    bool PackLoaded = false;
    double InitSOCPct = 20;    // edInitSOC as read, not limited
    double TargetSOCPct = 80;  // edTargetSOC as read, not limited
    int Mode = 0;              // item index of cbWQCMode (-1: none selected)
    int NActive = 4;           // enabled sources, 4 when none is checked
    // The Custom LUT edits (ms, A, A); empty when the text is not a number.
    std::optional<double> LutDurMs, LutMinA, LutMaxA;
    // Chemistry template.
    bool ChemValid = false;
    std::span<const double> ChemLUT;
    double ChemImin = 0, ChemImax = 0, ChemCycleMs = 0, ChemILimitMaxA = 0;
    double ImaxLim = 0;  // the run's upper current limit; ignored when not above 1e-9
    double RefAvgA = 0;  // mean current of the previewed reference wave
    // The last run: simulated seconds, SOC reached (0..1) and the recorded session trace.
    double SimT = 0, SimSOC = 0;
    int SessionCount = 0;
    std::span<const double> SessionT, SessionI;
    double MegaCRate = 1;
    bool CcCvPageShown = false;  // the CC/CV pattern page is the one shown
    // The run the figures above come from: its time and ageing are set against the baseline
    // only when it reached its target over this window with this pack (RunScores).
    TRunScope Run;
};

enum class TChargeCalcStatus { Ok, NoPack, NoPackKWh, TargetNotAboveInit };

// Cycles a chemistry table needs in the aggressive mode (estimate only).
struct TCycleAnalysis {
    bool Shown = false;
    int N = 0;        // table values
    Fixed4 LutAvg;    // mean table value
    double ScMin = 0, ScMax = 0;
    int NAct = 4;
    Fixed4 WAvgPerPS, TotalAvgA;
    double AvgPowerKW = 0;
    double DurMs = 0;
    Fixed4 QPerCycle_As;
    double QNeeded_As = 0, NCycles = 0, Time_min = 0;
    // Slower than 105 % of CC/CV: the scale maximum that would match it.
    bool SlowerThanCcCv = false;
    double WAvgNeeded = 0, ScMaxNeeded = 0;
    bool ExceedsILimit = false;
};

struct TChargeCalcResult {
    TChargeCalcStatus Status = TChargeCalcStatus::NoPack;

    // Conventional CC/CV baseline.
    double usableKWh = 0, maxKW = 0, initSOC = 0, targetSOC = 0, kWhNeeded = 0;
    double ccKWh = 0, cvKWh = 0, cvKW = 0;
    double tCC_min = 0, tCV_min = 0, tStd_min = 0, avgCC_CV_kW = 0;

    // WQC time and speed ratio.
    double psi_MC = 1, tMC_min = 0;
    bool hasRealSim = false;      // first run check (sets the session length)
    double sessionMinutes = 0;    // written into EdTotalMs
    bool hasActualSim = false;    // second run check: the WQC section shows the run
    double speedPct = 0;
    bool faster = true;
    bool slowerThanCcCv = false;  // measured and psi_MC < 1: the power advice is shown
    double wqcAvgKW = 0, equivalentTotalA = 0;
    double wqcTimeSaved_min = 0, wqcTimeLost_min = 0;
    TCycleAnalysis Cycle;
    double stressS = 0, sMax = 0, gridKW = 0;

    // The run reached its target over this window with this pack: its time and ageing are
    // compared with CC/CV. Otherwise the comparison is the estimate, and runReason says why.
    bool runScored = false;
    std::string runReason;

    // Business case.
    bool hasRealData = false;
    double realSimSec = 0, realSimMin = 0;
    Fixed4 realAvgI, realPeakI;
    double deltaSOC = 0;
    Fixed4 realEnergyKWh;
    double iAvgCC = 0;
    Fixed4 iAvgWQC;
    double tWQC_sec = 0, tCC_sec = 0;
    double heatCC_kJ = 0, heatWQC_kJ = 0, heatSavingPct = 0;
    double etaCC = 0, etaWQC = 0, energySavedKWh = 0, co2SavedKg = 0;
    double gridKWhReal = 0, bessKWhReal = 0, gridShareKWh = 0;
    double sei_CC = 0;
    Fixed4 sei_WQC, seiReductionPct;
    bool seiLess = true;
    double cycleGainPct = 0;
    double gridPeakDirect = 0, gridPeakWQC = 0, gridPeakSavingPct = 0;
    double tSim_min = 0, timeSavedMin = 0, timeSavedYearHr = 0;
    double timeLostMin = 0, timeLostYearHr = 0;  // slower than CC/CV
    double vsStdPct = 0;  // measured (or estimated) WQC time against CC/CV, %
    bool vsStdFaster = true;
    int nPS = 4;
    Fixed4 perPSAvgI, perPSPeakI;
    std::string bmsWarning;  // empty when the pack's BMS has nothing to object
};

TChargeCalcResult CalcChargeTime(const TChargeCalcInput& in);

// "18 min", "1 h 00 min", "2 h 05 min".
std::string MinToStr(double min);

struct TChargeCalcText {
    std::vector<std::string> Calc;  // MemoChargeCalc (also the failure texts)
    std::vector<std::string> Gain;  // MemoChargeGain; empty on failure
};
TChargeCalcText ChargeCalcText(const TChargeCalcInput& in, const TChargeCalcResult& r);
