#pragma once
// The figures of the session report, computed from what the export command reads from the
// window. Pure: one function per group of quantities, so each group can be checked (and,
// where another calculator computes the same quantity, replaced by that calculator's core)
// on its own. The WQC-against-CC/CV comparison is a simple ohmic model with the constants
// below.
#include <cstdint>
#include <span>
#include <string>

#include "packs/uRunScope.h"
#include "packs/uVehiclePackJson.h"
#include "reports/uPdfExportDist.h"

namespace report_model {
inline constexpr double kR0Ohm = 0.005;         // ohmic pack resistance
inline constexpr double kGridKW = 100;          // fixed grid draw of the station
inline constexpr double kWqcCurrentRatio = 0.82; // estimated WQC current / CC current
inline constexpr double kCo2GPerKWh = 300;      // EU grid
inline constexpr double kSessionsPerYear = 730;  // two a day
inline constexpr double kStressS = 2.75;
inline constexpr double kStdMinWithoutPower = 11; // CC/CV minutes when the pack has no peak power
}  // namespace report_model

// What the export command reads from the window, every edit already read with its default.
struct TReportInputs {
    bool PackLoaded = false;
    TVehiclePack Pack;
    double InitSOC = 20, TargetSOC = 80;
    int32_t WQCMode = 0;
    std::string WQCModeName = "WQC Pulsed";
    std::string PatternType = "Sinusoidal";
    double MegaCRate = 1.6, FreqHz = 1;
    double IminLim = 0, ImaxLim = 0;
    double LUTMin = 0, LUTMax = 0, LUTDur = 0;  // EdLUTMin/Max/Dur with the template's defaults
    double Phases[4] = {0, 25, 50, 75}, Shares[4] = {25, 25, 25, 25};
    int NActive = 4;                            // checked source boxes, 4 when none
    // The run (session trace and end state).
    double SimT = 0, SimSOC = 0;
    int SessionCount = 0;
    std::span<const double> SessionT, SessionI;
    // The chemistry template.
    bool ChemValid = false;
    std::span<const double> ChemLUT;
    double ChemImin = 0, ChemImax = 0, ChemCycleMs = 0;
    std::string IStepText = "0,0; 0.3,156";
    TReportDateTime Now;
    // The run's pack, window and end: its time and ageing are compared with CC/CV only when it
    // reached its target over this window (RunScores); otherwise those figures are estimates.
    TRunScope Run;
};

// The finished run as the report sees it: a run counts once it holds 10 samples and more
// than 10 s.
struct TReportRun {
    bool HasRealSim = false;
    double SimMin = 0;  // simulated minutes (time of the last recorded sample for a finished run)
    double RealAvgI = 0, RealPeakI = 0, RealEnergyKWh = 0;
};
TReportRun ReportRunFigures(const TReportInputs& in, double packKWh);

struct TReportTimes {
    double tStd_min = 0, tWQC_min = 0, psiMC = 1, TimeSavedMin = 0, AnnualHrs = 0;
    double TimeLostMin = 0, AnnualLostHrs = 0;
};
// CC/CV at the pack's peak power (11 min without one); WQC from the run, else CC/CV divided
// by the C-rate multiplier.
TReportTimes ReportChargeTimes(double kWhNeeded, double maxKW, double megaCRate, const TReportRun& run);

struct TReportOhmic {
    double HeatCC_kJ = 0, HeatWQC_kJ = 0, EtaCC = 0, EtaWQC = 0, SEIReduction = 0, CycleGain = 0;
};
// Heat, efficiency and SEI growth (I^2 t) of both charges at the CC current P / U and the
// WQC current (the run's mean, else 0.82 of the CC current).
TReportOhmic ReportOhmicModel(double maxKW, double packV, double kWhNeeded, const TReportTimes& t,
                              const TReportRun& run);

struct TReportGrid {
    double BessKWh = 0, GridKWh = 0, Co2Saved_g = 0, EnergySavedKWh = 0;
};
TReportGrid ReportGridStorage(double kWhNeeded, double tWQC_min, double etaCC, double etaWQC);

// Peak reduction of the fixed grid draw against the pack's peak power; 0 for a pack
// without peak power (the reduction is undefined there).
double ReportGridSavingPct(double maxKW);

struct TCycleAnalysisInputs {
    std::span<const double> Lut;
    double ScMin = 0, ScMax = 0, ImaxLim = 0;
    double Dur = 0, ChemCycleMs = 0;
    double KWhNeeded = 0, PackV = 400;
    int NActive = 4;
    bool HasRealSim = false;
    double tWQC_min = 0;
};
// "--- WQC Cycle Analysis ---" and its lines joined with CR LF (numbers in the regional
// format); `dur` receives the cycle period used, for the BMS check.
std::string ReportCycleAnalysis(const TCycleAnalysisInputs& in, double& dur);

// The whole record.
TDistPdfMetrics ComputeReportMetrics(const TReportInputs& in);
