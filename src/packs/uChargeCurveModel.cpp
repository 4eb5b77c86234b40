#include "packs/uChargeCurveModel.h"

#include <algorithm>
#include <cmath>

#include "common/StrUtil.h"

TChemFamily ChemFamilyOf(const std::string& AChemHint) {
    const std::string up = UpperCase(AChemHint);
    if (up.find("LFP") != std::string::npos) return TChemFamily::LFP;
    if (up.find("LTO") != std::string::npos) return TChemFamily::LTO;
    return TChemFamily::NMC;
}

bool Is800VClass(double ANominalV) { return ANominalV >= 500; }

TCurveModelParams CurveModelParams(TChemFamily AFamily, bool A800V) {
    // Fitted by wqsim-curvefit to the catalogue's published curves (see the header). Only the
    // nickel 400 V class has curves enough for a fit of its own; the 800 V curves fit the knee
    // and taper on the 400 V slope and floor; LFP (one curve) and LTO (none) use their voltage
    // class's pool of all curves.
    constexpr TCurveModelParams kNmc400{33.9, 21.66, 1.268, 0.357};
    constexpr TCurveModelParams kPool400{33.2, 25.08, 1.248, 0.344};
    constexpr TCurveModelParams kPool800{80.8, 25.08, 1.171, 0.344};
    if (A800V) return kPool800;
    return AFamily == TChemFamily::NMC ? kNmc400 : kPool400;
}

TChargeCurvePoints ModelChargeCurve(const TCurveModelInput& AIn, const TCurveModelParams& AParams) {
    const double peak = std::max(AIn.PeakKW, 0.0);
    const double cRate = AIn.UsableKWh > 0 ? peak / AIn.UsableKWh : 2;
    const double knee = std::clamp(AParams.KneeAt2C - AParams.KneeSlope * (cRate - 2), 5.0, 90.0);
    const double floor = std::clamp(AParams.FloorC * std::max(AIn.UsableKWh, 0.0), 0.0, peak);

    TChargeCurvePoints pts{{0, peak}, {knee, peak}};
    constexpr double kStep = 2.5;
    for (double s = std::floor(knee / kStep + 1) * kStep; s <= 100 + 1e-9; s += kStep) {
        const double left = (100 - s) / (100 - knee);
        pts.push_back({s, floor + (peak - floor) * std::pow(std::max(left, 0.0), AParams.TaperExp)});
    }
    return pts;
}

TChargeCurvePoints ModelChargeCurve(const TCurveModelInput& AIn) {
    return ModelChargeCurve(AIn, CurveModelParams(ChemFamilyOf(AIn.ChemHint), Is800VClass(AIn.NominalV)));
}

TPackChargeCurve PackChargeCurve(const TVehiclePack& APack) {
    if (!APack.ChargeCurve.empty()) return {APack.ChargeCurve, true, APack.ChargeCurveSource};
    return {ModelChargeCurve({APack.ChemHint, APack.NominalV, APack.EstMaxKW, APack.UsableKWh}), false, ""};
}
