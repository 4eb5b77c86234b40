#pragma once
// Fitting the charge-curve model (uChargeCurveModel.h) to published curves: what the fit
// tool runs on the catalogue and what the tests re-run to check the committed parameters.
//
// A curve is compared with the model by the time each takes for every 10 % band from 10 to
// 100 %: the loss is the mean squared log ratio of those times, so a band where the model
// charges twice as fast counts as much as one where it charges half as fast, the 10 -> 80 %
// time engineers quote is matched band by band rather than on average, and the last band
// holds the floor to what packs really take near full.
#include <string>
#include <vector>

#include "packs/uChargeCurveModel.h"

struct TCurveFitSample {
    std::string Name;          // the pack the curve belongs to
    TCurveModelInput In;       // what the catalogue knows of that pack
    TChargeCurvePoints Curve;  // its published curve
};

// The samples of the catalogue: one per distinct published curve, taken from the first trim
// that carries it (a curve carried over to a sibling with the same pack counts once).
std::vector<TCurveFitSample> CurveFitSamples(const std::vector<TVehiclePack>& APacks);

// Mean over the samples of the mean squared log ratio of model to curve band times; 0 for no samples.
double CurveFitLoss(const std::vector<TCurveFitSample>& ASamples, const TCurveModelParams& AParams);

// Which parameters a fit moves; the others keep the start's values.
enum class TCurveFitFree { KneeAndTaper, All };
// Nelder-Mead from AStart, within the parameters' plausible ranges. Deterministic.
TCurveModelParams FitCurveModel(const std::vector<TCurveFitSample>& ASamples, const TCurveModelParams& AStart,
                                TCurveFitFree AFree);

// The parameters of every class and how they were found. A class fits all four parameters
// to its own curves when it has kCurveFitAll of them, only the knee and taper (slope and
// floor from its voltage pool) when it has kCurveFitKnee, and otherwise takes its voltage
// pool's parameters. The pools are fitted the same way to all curves of their voltage
// class; the 800 V pool starts from and, if short of curves, shares with the 400 V pool.
inline constexpr int kCurveFitAll = 6;
inline constexpr int kCurveFitKnee = 2;
struct TCurveClassFit {
    TChemFamily Family = TChemFamily::NMC;
    bool V800 = false;
    TCurveModelParams Params;
    std::vector<TCurveFitSample> Basis;  // the curves these parameters were fitted to
    std::string How;                     // e.g. "own fit, 14 curves"
};
std::vector<TCurveClassFit> FitCurveModelClasses(const std::vector<TCurveFitSample>& ASamples);
const TCurveClassFit& CurveClassOf(const std::vector<TCurveClassFit>& AFits, const TCurveModelInput& AIn);
