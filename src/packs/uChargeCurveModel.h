#pragma once
// The charge curve of a pack that has no published one, built from what the catalogue
// knows of every pack: chemistry, voltage class, peak power and usable energy.
//
// The model has four features, each a parameter of the pack's class (chemistry family x
// voltage class):
//   plateau  the peak power from empty up to the knee;
//   knee     the state of charge where the taper starts. Packs that take their peak at a
//            high C-rate (peak kW / usable kWh) leave it earlier:
//              knee% = KneeAt2C - KneeSlope x (C - 2), held to 5..90;
//   taper    from the knee to 100 % the power falls as a power law of the charge left,
//              P(s) = floor + (peak - floor) x ((100 - s) / (100 - knee))^TaperExp;
//   floor    what remains near 100 %: FloorC x usable kWh (a C-rate), never above the peak.
// The parameters are fitted to the catalogue's published curves by wqsim-curvefit
// (tools/curvefit, uChargeCurveFit.h), which also prints how well the model holds on each
// vehicle when that vehicle is left out of the fit. Classes with few curves share: nickel
// 400 V packs have a fit of their own, 800 V packs fit knee and taper on the 400 V slope and
// floor, LFP (one curve so far) and LTO (none) take their voltage class's pooled fit.
// Curve kW are charger-side, like the published curves the model is fitted to.
#include <string>

#include "packs/uChargeCurve.h"
#include "packs/uVehiclePackJson.h"

enum class TChemFamily { NMC, LFP, LTO };
// "LFP" and "LTO" by name (case-insensitive, anywhere in the hint); everything else counts
// as a nickel-rich cell (NMC, NCA, NCMA, LMO ...).
TChemFamily ChemFamilyOf(const std::string& AChemHint);
// 800 V class from 500 V nominal up: the catalogue's 400 V packs sit at 320..430 V, the
// 800 V platforms at 520 V and above.
bool Is800VClass(double ANominalV);

struct TCurveModelParams {
    double KneeAt2C = 0;   // knee (% SOC) of a pack that peaks at 2 C
    double KneeSlope = 0;  // % SOC the knee moves down per C of peak C-rate above 2 C
    double TaperExp = 1;   // exponent of the taper
    double FloorC = 0;     // power near 100 %, in C (kW per usable kWh)
};
// The fitted parameters of a class.
TCurveModelParams CurveModelParams(TChemFamily AFamily, bool A800V);

struct TCurveModelInput {
    std::string ChemHint;
    double NominalV = 0;
    double PeakKW = 0;
    double UsableKWh = 0;
};
// The model curve: the plateau's two ends, then the taper every 2.5 % up to 100 %.
TChargeCurvePoints ModelChargeCurve(const TCurveModelInput& AIn, const TCurveModelParams& AParams);
TChargeCurvePoints ModelChargeCurve(const TCurveModelInput& AIn);

// The curve a pack charges along: its published one when the catalogue gives one,
// otherwise the model's.
struct TPackChargeCurve {
    TChargeCurvePoints Points;
    bool Published = false;
    std::string Source;  // the publication for a published curve, empty for the model
};
TPackChargeCurve PackChargeCurve(const TVehiclePack& APack);
