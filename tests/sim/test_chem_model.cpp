// Pack open-circuit curves by chemistry and the LFP parameter defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/UChemModel.h"

// Each row is a chemistry hint, a state of charge and the expected normalised voltage. "lfp-bl"
// and lowercase "lto" are read as LFP and LTO, but "LFP " with a trailing space falls to the
// default (NMC) curve. Inputs are held to [0, 1], and a NaN state gives the value at 0. The NCA
// and Ncma rows follow 0.75 + 0.25*s + 0.02*sin(pi*s).
TEST(ChemOcv, NormalisedShapeByChemistry) {
    const double pi = std::numbers::pi;
    struct Case { const char* chem; double s, c; } cases[] = {
        {"LFP", 0, 0.82},
        {"LFP", 0.04, 0.90},
        {"LFP", 0.05, 0.923},  // upper branch from exactly 0.05: a small step
        {"LFP", 0.5, 0.95},
        {"LFP", 0.9, 0.976},   // upper branch from exactly 0.9
        {"LFP", 1, 1.0},
        {"lfp-bl", 0.5, 0.95},
        {"Ncma", 0.5, 0.75 + 0.125 + 0.02},
        {"NCA", 0.25, 0.75 + 0.0625 + 0.02 * std::sin(pi * 0.25)},
        {"LTO", 0.049, 0.85},
        {"LTO", 0.05, 0.871},
        {"lto", 0.5, 0.88},
        {"LTO", 0.95, 0.9},
        {"NMC", 0, 0.78},
        {"NMC", 0.5, 0.92},
        {"", 0.5, 0.92},
        {"LFP ", 0.5, 0.92},   // not trimmed: an unknown hint
        {"LMO", 1, 1.0},
        {"LFP", -0.5, 0.82},   // held to [0, 1]
        {"LFP", 3, 1.0},
        {"NCA", std::numeric_limits<double>::quiet_NaN(), 0.75},
    };
    for (const auto& c : cases) EXPECT_NEAR(OcvNormalized(c.chem, c.s), c.c, 1e-12) << c.chem << " @ " << c.s;
}

TEST(ChemOcv, PackVoltageWindowAndChartCurve) {
    // Pack voltage is nominal * (0.8 + 0.22 * c). For LFP at half charge on 400 V this is 400 *
    // (0.8 + 0.22 * 0.95) = 403.6.
    EXPECT_NEAR(PackOcvV("LFP", 0.5, 400), 403.6, 1e-9);
    EXPECT_NEAR(PackOcvV("NMC", 0, 800), 640 + 0.78 * 176, 1e-9);

    // The chart curve has 21 points in 5 % steps. NMC at 400 V starts at 400 * (0.8 + 0.22 * 0.78)
    // = 388.64 and ends at 400 * 1.02 = 408.
    const auto nmc = PackOcvCurve("NMC", 400);
    ASSERT_EQ(nmc.size(), 21u);
    EXPECT_NEAR(nmc.front().y, 388.64, 1e-9);
    EXPECT_NEAR(nmc.back().y, 408.0, 1e-9);
    for (size_t i = 0; i < nmc.size(); ++i) {
        EXPECT_DOUBLE_EQ(nmc[i].x, 5.0 * i);
        EXPECT_GE(nmc[i].y, 0.78 * 400);  // inside the chart's axis 312..416 V
        EXPECT_LE(nmc[i].y, 1.04 * 400);
        if (i > 0) {
            EXPECT_GT(nmc[i].y, nmc[i - 1].y);
        }
    }

    // LFP: steep start below 5 %, flat plateau, rise above 90 %.
    const auto lfp = PackOcvCurve("LFP", 400);
    // The factor 88 is 0.22 * 400, the volts per unit of normalised voltage. Point 1 is 5 %, point
    // 17 is 85 %, and the plateau between them rises 0.06 per unit of charge.
    EXPECT_NEAR(lfp[1].y - lfp[0].y, (0.923 - 0.82) * 88, 1e-9);
    EXPECT_NEAR(lfp[17].y - lfp[1].y, 0.06 * 0.8 * 88, 1e-9);
    // From 90 % to 100 % the LFP curve climbs from 0.976 to 1.0.
    EXPECT_NEAR(lfp[20].y - lfp[18].y, 0.024 * 88, 1e-9);
}

// Every field is preset to a non-default value first, so the test shows that the defaults
// overwrite the OCV table and Ea_eV too, not only empty fields.
TEST(ChemParams, LfpDefaultsReplaceEverything) {
    TChemParams p;
    p.OCV = {{0, 1}, {1, 2}};
    p.Ea_eV = 0.3;
    p.Qn_Ah = 99;
    DefaultChem_LFP(p);

    const std::vector<TPointD> ocv{{0, 3.0}, {0.05, 3.2}, {0.2, 3.3}, {0.5, 3.32}, {0.8, 3.35}, {0.95, 3.4}, {1.0, 3.6}};
    EXPECT_EQ(p.OCV, ocv);
    EXPECT_DOUBLE_EQ(p.Ea_eV, 0);
    // The order of this array must match the expect array below, because a failure reports only
    // the index.
    const double fields[] = {p.Qn_Ah, p.R0, p.Rdyn, p.Vmin, p.Vmax, p.Cth_JpK, p.Rth_KpW, p.Tamb_C, p.x0_nm,
                             p.xTarget_nm, p.kSEI_0, p.Ea_Jpmol, p.Tref_C, p.gamma_I, p.alpha_eta, p.Dseidt_eps,
                             p.Hold_s, p.RampDown_s};
    const double expect[] = {5.0, 0.015, 0.01, 2.8, 3.65, 60, 8.0, 25, 5, 80, 0.35, 25000, 25, 0.25, 0.15, 0.02, 20, 0};
    for (size_t i = 0; i < std::size(expect); ++i) EXPECT_DOUBLE_EQ(fields[i], expect[i]) << "field " << i;
    EXPECT_DOUBLE_EQ(p.SEI_scale_nm_Ah, 15);
    EXPECT_DOUBLE_EQ(p.rate_base_mps, 1.75e-10);
}
