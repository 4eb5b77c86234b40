#pragma once
// Battery-side model data: the normalised open-circuit curve of each chemistry family
// mapped onto a pack's voltage window, and the chemistry parameter record with its
// built-in lithium-iron-phosphate defaults.
#include <string>
#include <string_view>
#include <vector>

struct TPointD {
    double x = 0;
    double y = 0;
    friend bool operator==(const TPointD&, const TPointD&) = default;
};

struct TChemParams {
    double Qn_Ah = 0;
    double R0 = 0;
    double Rdyn = 0;
    double Vmin = 0;
    double Vmax = 0;
    std::vector<TPointD> OCV;  // x = state of charge 0..1, y = cell voltage (V), ascending x
    double Cth_JpK = 0;
    double Rth_KpW = 0;
    double Tamb_C = 0;
    double x0_nm = 0;
    double xTarget_nm = 0;
    double kSEI_0 = 0;
    double Ea_Jpmol = 0;
    double Tref_C = 0;
    double gamma_I = 0;
    double alpha_eta = 0;
    double Dseidt_eps = 0;
    double Hold_s = 0;
    double RampDown_s = 0;
    double SEI_scale_nm_Ah = 0;
    double rate_base_mps = 0;
    double Ea_eV = 0;
};

// Resets P and fills it with the LFP defaults; the derived fields are computed last.
void DefaultChem_LFP(TChemParams& P);

// Normalised open-circuit shape c(s) of a chemistry family (hint compared upper-cased;
// unknown or empty hints take the generic layered-oxide shape); s is held to [0, 1].
double OcvNormalized(const std::string& ChemHint, double Soc);

// The same shapes for an upper-case hint and s already in [0, 1], except that LTO is its
// plateau slope alone, without the steps below 5 % and above 95 %: the live marker of a run
// follows this simpler curve.
double OcvSlopeNormalized(std::string_view ChemUpper, double s);

// A normalised value c mapped onto the pack window 0.8 x Vn .. 1.02 x Vn.
double OcvOnPackWindow(double c, double NominalV);

// Pack open-circuit voltage: OcvOnPackWindow(OcvNormalized(...)).
double PackOcvV(const std::string& ChemHint, double Soc, double NominalV);

// The chart's 21 points: (5 i, PackOcvV(5 i / 100)) for i = 0..20, x in percent.
std::vector<TPointD> PackOcvCurve(const std::string& ChemHint, double NominalV);
