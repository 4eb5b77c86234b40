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
    switch (AFamily) {
        case TChemFamily::LFP: return A800V ? TCurveModelParams{55, 12, 1.2, 0.15} : TCurveModelParams{50, 12, 1.2, 0.15};
        case TChemFamily::LTO: return {85, 0, 1.0, 0.5};
        case TChemFamily::NMC: break;
    }
    return A800V ? TCurveModelParams{55, 10, 1.3, 0.12} : TCurveModelParams{45, 15, 1.3, 0.12};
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
