// Fitting the charge-curve model: the fitter finds parameters a curve was made with, classes
// fit their own curves or share their voltage pool's, and the committed parameters are the
// fit of the curves the catalogue ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/TextFile.h"
#include "packs/uChargeCurveFit.h"
#include "support/TestPaths.h"

namespace {

TCurveFitSample Made(const std::string& name, const TCurveModelInput& in, const TCurveModelParams& p) {
    return {name, in, ModelChargeCurve(in, p)};
}

// Packs over a spread of C-rates, so that the knee's slope is seen.
std::vector<TCurveFitSample> MadeWith(const TCurveModelParams& p, const std::string& chem, double volts, int n) {
    const double peaks[] = {60, 110, 150, 190, 230, 280, 320};
    std::vector<TCurveFitSample> out;
    for (int i = 0; i < n; ++i) out.push_back(Made(chem + std::to_string(i), {chem, volts, peaks[i % 7], 70 + 3.0 * i}, p));
    return out;
}

void ExpectNear(const TCurveModelParams& got, const TCurveModelParams& want, double rel) {
    EXPECT_NEAR(got.KneeAt2C, want.KneeAt2C, rel * want.KneeAt2C);
    EXPECT_NEAR(got.KneeSlope, want.KneeSlope, rel * std::fabs(want.KneeSlope) + 0.05);
    EXPECT_NEAR(got.TaperExp, want.TaperExp, rel * want.TaperExp);
    EXPECT_NEAR(got.FloorC, want.FloorC, rel * want.FloorC + 0.002);
}

TEST(ChargeCurveFit, FindsTheParametersACurveWasMadeWith) {
    const TCurveModelParams truth{40, 12, 1.6, 0.2};
    const std::vector<TCurveFitSample> samples = MadeWith(truth, "NMC", 400, 6);
    const TCurveModelParams start{45, 15, 1.3, 0.12};
    EXPECT_GT(CurveFitLoss(samples, start), 1e-3);

    const TCurveModelParams all = FitCurveModel(samples, start, TCurveFitFree::All);
    EXPECT_LT(CurveFitLoss(samples, all), 1e-6);
    ExpectNear(all, truth, 0.02);

    // Knee and taper only: slope and floor stay where they started, the others do their best.
    const TCurveModelParams knee = FitCurveModel(samples, start, TCurveFitFree::KneeAndTaper);
    EXPECT_EQ(knee.KneeSlope, start.KneeSlope);
    EXPECT_EQ(knee.FloorC, start.FloorC);
    EXPECT_LT(CurveFitLoss(samples, knee), CurveFitLoss(samples, start));
    EXPECT_EQ(FitCurveModel({}, start, TCurveFitFree::All).KneeAt2C, start.KneeAt2C);
}

TEST(ChargeCurveFit, ClassesFitTheirOwnCurvesOrShareTheirVoltagePool) {
    const TCurveModelParams nmc{35, 18, 1.4, 0.3}, fast{75, 18, 1.1, 0.3}, lfp{55, 18, 1.4, 0.3};
    std::vector<TCurveFitSample> samples = MadeWith(nmc, "NMC", 400, 6);
    for (const TCurveFitSample& s : MadeWith(fast, "NMC", 750, 3)) samples.push_back(s);
    samples.push_back(Made("lfp", {"LFP", 350, 120, 60}, lfp));
    const std::vector<TCurveClassFit> fits = FitCurveModelClasses(samples);

    struct Case {
        const char* chem;
        double volts;
        size_t basis;        // curves the class's parameters were fitted to
        const char* how;     // a part of the explanation
    } cases[] = {
        {"NMC", 400, 6, "own fit, 6 curves"},
        {"NMC", 800, 3, "knee and taper fitted to 3 curves, slope and floor of the 400 V pool"},
        {"LFP", 400, 7, "shared with the 400 V pool, 1 curve of its own"},
        {"LFP", 800, 3, "shared with the 800 V pool, no curve of its own"},
        {"LTO", 400, 7, "shared with the 400 V pool, no curve of its own"},
    };
    for (const Case& c : cases) {
        const TCurveClassFit& fit = CurveClassOf(fits, {c.chem, c.volts, 150, 70});
        SCOPED_TRACE(std::string(c.chem) + " " + std::to_string(c.volts));
        EXPECT_EQ(fit.Basis.size(), c.basis);
        EXPECT_NE(fit.How.find(c.how), std::string::npos) << fit.How;
    }
    ExpectNear(CurveClassOf(fits, {"NMC", 400, 150, 70}).Params, nmc, 0.02);
    // The 800 V curves move the knee and taper; slope and floor are the 400 V pool's.
    const TCurveModelParams p800 = CurveClassOf(fits, {"NMC", 800, 150, 70}).Params;
    const TCurveModelParams lfp400 = CurveClassOf(fits, {"LFP", 400, 150, 70}).Params;
    EXPECT_NEAR(p800.KneeAt2C, fast.KneeAt2C, 1.5);
    EXPECT_EQ(p800.KneeSlope, lfp400.KneeSlope);
    EXPECT_EQ(p800.FloorC, lfp400.FloorC);
    EXPECT_EQ(CurveClassOf(fits, {"LFP", 800, 150, 70}).Params.KneeAt2C, p800.KneeAt2C);
}

TEST(ChargeCurveFit, OneSamplePerDistinctCurveFromItsFirstTrim) {
    TVehiclePack a, b, c, none;
    a.PackID = "a";
    a.ChemHint = "NMC";
    a.UsableKWh = 70;
    a.EstMaxKW = 150;
    a.NominalV = 400;
    a.ChargeCurve = {{10, 150}, {80, 60}};
    b = a;
    b.PackID = "b";  // a sibling carrying the same curve
    c = a;
    c.PackID = "c";
    c.ChargeCurve = {{10, 140}, {80, 60}};
    none.PackID = "none";
    const std::vector<TCurveFitSample> s = CurveFitSamples({none, a, b, c});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].Name, "a");
    EXPECT_EQ(s[0].In.PeakKW, 150);
    EXPECT_EQ(s[1].Name, "c");
}

TEST(ChargeCurveFit, CommittedParametersAreTheFitOfTheShippedCurves) {
    std::vector<TVehiclePack> packs;
    const std::string file = FixturesDir() + "/../../data/VehiclePacks.json";
    ASSERT_TRUE(ParseVehiclePackCatalogue(ReadTextFile(file), file, packs));
    EXPECT_GE(std::count_if(packs.begin(), packs.end(), [](const TVehiclePack& p) { return !p.ChargeCurve.empty(); }), 25);
    const std::vector<TCurveFitSample> samples = CurveFitSamples(packs);
    ASSERT_GE(samples.size(), 15u);

    // Re-running the fit must not find clearly better parameters than those committed: when
    // the curves change, run wqsim-curvefit and paste its parameters into CurveModelParams.
    for (const TCurveClassFit& c : FitCurveModelClasses(samples)) {
        SCOPED_TRACE(c.How);
        const TCurveModelParams committed = CurveModelParams(c.Family, c.V800);
        EXPECT_LE(CurveFitLoss(c.Basis, committed), CurveFitLoss(c.Basis, c.Params) * 1.01 + 1e-9);
    }

    // And the committed model stays within a stated error of every shipped curve's 10 -> 80 %
    // time: the packs it fits worst are a long flat 100 kW plateau and a 44 kW pack that drops
    // to 14 kW past 75 %.
    std::vector<double> errs;
    for (const TCurveFitSample& s : samples) {
        const double curve = CurveTime(s.Curve, s.In.UsableKWh, 10, 80).Minutes;
        const double model = CurveTime(ModelChargeCurve(s.In), s.In.UsableKWh, 10, 80).Minutes;
        errs.push_back(std::fabs(model / curve - 1));
        EXPECT_LT(errs.back(), 0.30) << s.Name << ": curve " << curve << " min, model " << model << " min";
    }
    std::sort(errs.begin(), errs.end());
    EXPECT_LT(errs[errs.size() / 2], 0.12);
}

}  // namespace
