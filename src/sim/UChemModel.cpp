#include "sim/UChemModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/StrUtil.h"

void DefaultChem_LFP(TChemParams& P) {
    P = TChemParams{};
    P.Qn_Ah = 5.0;
    P.R0 = 0.015;
    P.Rdyn = 0.01;
    P.Vmin = 2.8;
    P.Vmax = 3.65;
    P.OCV = {{0, 3.0}, {0.05, 3.2}, {0.2, 3.3}, {0.5, 3.32}, {0.8, 3.35}, {0.95, 3.4}, {1.0, 3.6}};
    P.Cth_JpK = 60;
    P.Rth_KpW = 8.0;
    P.Tamb_C = 25;
    P.x0_nm = 5;
    P.xTarget_nm = 80;
    P.kSEI_0 = 0.35;
    P.Ea_Jpmol = 25000;
    P.Tref_C = 25;
    P.gamma_I = 0.25;
    P.alpha_eta = 0.15;
    P.Dseidt_eps = 0.02;
    P.Hold_s = 20;
    P.RampDown_s = 0;
    P.SEI_scale_nm_Ah = (P.xTarget_nm - P.x0_nm) / std::max(P.Qn_Ah, 1e-9);
    P.rate_base_mps = P.kSEI_0 * 5e-10;
}

double OcvNormalized(const std::string& ChemHint, double Soc) {
    const double s = Soc >= 0 ? std::min(Soc, 1.0) : 0.0;  // NaN counts as empty
    const std::string chem = UpperCase(ChemHint);
    if (chem == "LTO") {
        if (s < 0.05) return 0.85;
        if (s >= 0.95) return 0.9;
    }
    return OcvSlopeNormalized(chem, s);
}

double OcvSlopeNormalized(std::string_view ChemUpper, double s) {
    if (ChemUpper == "LFP" || ChemUpper == "LFP-BL") {
        // Steep start, flat plateau, steep end: the small steps at 0.05 and 0.9 are intended.
        if (s < 0.05) return 0.82 + 2 * s;
        if (s < 0.9) return 0.92 + 0.06 * s;
        return 0.976 + 0.24 * (s - 0.9);
    }
    if (ChemUpper == "NCA" || ChemUpper == "NCMA") return 0.75 + 0.25 * s + 0.02 * std::sin(std::numbers::pi * s);
    if (ChemUpper == "LTO") return 0.87 + 0.02 * s;
    return 0.78 + 0.22 * s + 0.03 * std::sin(std::numbers::pi * s);
}

double OcvOnPackWindow(double c, double NominalV) {
    const double vMin = 0.8 * NominalV;
    const double vMax = 1.02 * NominalV;
    return vMin + c * (vMax - vMin);
}

double PackOcvV(const std::string& ChemHint, double Soc, double NominalV) {
    return OcvOnPackWindow(OcvNormalized(ChemHint, Soc), NominalV);
}

std::vector<TPointD> PackOcvCurve(const std::string& ChemHint, double NominalV) {
    std::vector<TPointD> pts;
    pts.reserve(21);
    for (int i = 0; i <= 20; ++i) pts.push_back({5.0 * i, PackOcvV(ChemHint, 5.0 * i / 100, NominalV)});
    return pts;
}
