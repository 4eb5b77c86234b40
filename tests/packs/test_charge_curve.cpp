// Charge curves: which point lists are curves, the power between and beyond the points, the
// exact time along a curve, curves in the catalogue and the model curve of packs without one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Debug.h"
#include "packs/uChargeCurveModel.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChargeCurve, PointListsThatAreCurves) {
    struct Case {
        TChargeCurvePoints pts;
        const char* problem;  // a part of the reason, "" for a curve
    } cases[] = {
        {{{0, 50}, {100, 0}}, ""},
        {{{10, 250}, {40, 250}, {80, 90}}, ""},
        {{}, "at least 2 points, found 0"},
        {{{50, 100}}, "at least 2 points, found 1"},
        {{{10, 100}, {10, 90}}, "point 2: state of charge 10 does not increase"},
        {{{20, 100}, {10, 90}}, "point 2: state of charge 10 does not increase"},
        {{{-1, 100}, {10, 90}}, "point 1: state of charge -1 is outside 0..100"},
        {{{10, 100}, {100.5, 90}}, "point 2: state of charge 100.5 is outside 0..100"},
        {{{10, 100}, {20, -3}}, "point 2: power -3 kW"},
        {{{kNaN, 100}, {20, 3}}, "point 1: state of charge"},
        {{{10, 100}, {20, kInf}}, "point 2: power"},
    };
    for (const Case& c : cases) {
        const std::string problem = ChargeCurveProblem(c.pts);
        if (!*c.problem) EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(ChargeCurve, PowerIsLinearBetweenPointsAndFlatBeyondThem) {
    const TChargeCurvePoints c{{10, 200}, {50, 100}, {90, 20}};
    const double at[][2] = {{0, 200}, {10, 200}, {30, 150}, {50, 100}, {70, 60}, {90, 20}, {100, 20}};
    for (const auto& a : at) EXPECT_DOUBLE_EQ(CurveKWAt(c, a[0]), a[1]) << a[0];
    EXPECT_EQ(CurveKWAt({}, 50), 0);
}

TEST(ChargeCurve, TimeAlongAFlatCurveIsEnergyOverPower) {
    // 60 kWh from 20 to 80 % at 120 kW: 36 kWh in 18 min, whatever points the flat line has.
    for (const TChargeCurvePoints& c : {TChargeCurvePoints{{0, 120}, {100, 120}},
                                        TChargeCurvePoints{{0, 120}, {33, 120}, {50, 120}, {71, 120}, {100, 120}},
                                        // a window outside the points: extrapolated flat at each end
                                        TChargeCurvePoints{{85, 120}, {95, 120}},
                                        TChargeCurvePoints{{2, 120}, {10, 120}}}) {
        const TCurveTime t = CurveTime(c, 60, 20, 80);
        EXPECT_DOUBLE_EQ(t.Minutes, 18);
        EXPECT_DOUBLE_EQ(t.AvgKW, 120);
        EXPECT_TRUE(t.Finite());
    }
    // A window beyond the last point takes that point's power: 10 kWh at 40 kW.
    EXPECT_DOUBLE_EQ(CurveTime({{10, 200}, {60, 40}}, 50, 70, 90).Minutes, 15);
}

TEST(ChargeCurve, TimeIntegratesEachLinearPieceExactly) {
    // Power falls linearly from 200 kW at 50 % to 100 kW at 100 %; 80 kWh pack.
    // t = 0.8 kWh/% x 50 % x ln(200/100) / (200 - 100) kW, in hours.
    const TChargeCurvePoints c{{0, 200}, {50, 200}, {100, 100}};
    const double taper_h = 0.8 * 50 * std::log(2.0) / 100;
    EXPECT_NEAR(CurveTime(c, 80, 50, 100).Minutes, taper_h * 60, 1e-12);
    // Plateau plus taper, window cut inside both pieces: 20..50 at 200 kW, 50..75 on the line.
    const double plateau_h = 0.8 * 30 / 200;
    const double part_h = 0.8 * 25 * std::log(200 / 150.0) / 50;
    const TCurveTime t = CurveTime(c, 80, 20, 75);
    EXPECT_NEAR(t.Minutes, (plateau_h + part_h) * 60, 1e-12);
    EXPECT_NEAR(t.AvgKW, 0.8 * 55 / (plateau_h + part_h), 1e-9);
    // Nearly flat piece: the series branch agrees with the closed form.
    const TChargeCurvePoints nearlyFlat{{0, 100}, {100, 100 * (1 + 1e-9)}};
    EXPECT_NEAR(CurveTime(nearlyFlat, 100, 0, 100).Minutes, 60 * std::log1p(1e-9) / 1e-9, 1e-12);
}

TEST(ChargeCurve, WindowsWithoutAFiniteTime) {
    const TChargeCurvePoints toZero{{0, 100}, {90, 100}, {100, 0}};
    EXPECT_FALSE(CurveTime(toZero, 50, 10, 100).Finite());
    EXPECT_EQ(CurveTime(toZero, 50, 10, 100).AvgKW, 0);
    EXPECT_TRUE(CurveTime(toZero, 50, 10, 99).Finite());
    // Empty or reversed windows and packs without energy take no time; ends held to 0..100.
    EXPECT_EQ(CurveTime(toZero, 50, 80, 80).Minutes, 0);
    EXPECT_EQ(CurveTime(toZero, 50, 80, 20).Minutes, 0);
    EXPECT_EQ(CurveTime(toZero, 0, 20, 80).Minutes, 0);
    EXPECT_DOUBLE_EQ(CurveTime({{0, 60}, {100, 60}}, 60, -20, 150).Minutes, 60);
}

std::string Catalogue(const std::string& trimA, const std::string& trimB) {
    return R"([{"make":"Acme","models":[{"name":"M","years":{"2020":{"trims":{"A":)" + trimA + R"(,"B":)" + trimB +
           "}}}}]}]";
}

TEST(ChargeCurve, CatalogueTrimsCarryTheirCurveAndDropAMalformedOne) {
    std::vector<std::string> heard;
    auto old = SetDebugSink([&](const std::string& m) { heard.push_back(m); });
    const std::string good =
        R"({"pack_id":"a","usable_kwh":70,"charge_curve":[[5,150],[50.5,140],[90,40]],"charge_curve_source":"Test mag 2023, 20 C"})";
    struct Case {
        const char* curve;
        const char* reason;
    } bad[] = {
        {R"("charge_curve":[[5,150]])", "at least 2 points"},
        {R"("charge_curve":[[50,150],[40,100]])", "does not increase"},
        {R"("charge_curve":[[5,150],[50,-1]])", "power -1 kW"},
        {R"("charge_curve":[[5,150],[120,10]])", "outside 0..100"},
        {R"("charge_curve":[[5,150],[50]])", "point 2 is not a pair"},
        {R"("charge_curve":[[5,150],["50",1]])", "point 2 is not a pair"},
        {R"("charge_curve":{"5":150})", "must be an array, found an object"},
    };
    for (const Case& c : bad) {
        heard.clear();
        std::vector<TVehiclePack> packs;
        ASSERT_TRUE(ParseVehiclePackCatalogue(
            Catalogue(good, std::string(R"({"pack_id":"b","usable_kwh":40,)") + c.curve +
                                R"(,"charge_curve_source":"x"})"),
            "c.json", packs));
        ASSERT_EQ(packs.size(), 2u) << c.curve;
        EXPECT_EQ(packs[0].ChargeCurve, (TChargeCurvePoints{{5, 150}, {50.5, 140}, {90, 40}}));
        EXPECT_EQ(packs[0].ChargeCurveSource, "Test mag 2023, 20 C");
        EXPECT_TRUE(packs[1].ChargeCurve.empty()) << c.curve;
        EXPECT_EQ(packs[1].ChargeCurveSource, "") << c.curve;
        EXPECT_EQ(packs[1].UsableKWh, 40);
        ASSERT_EQ(heard.size(), 1u) << c.curve;
        EXPECT_NE(heard[0].find("\"c.json\""), std::string::npos) << heard[0];
        EXPECT_NE(heard[0].find("trim \"B\""), std::string::npos) << heard[0];
        EXPECT_NE(heard[0].find(c.reason), std::string::npos) << heard[0];
    }
    // A null curve is an absent one: nothing to report.
    heard.clear();
    std::vector<TVehiclePack> packs;
    ASSERT_TRUE(ParseVehiclePackCatalogue(Catalogue(good, R"({"charge_curve":null})"), "c.json", packs));
    EXPECT_TRUE(packs[1].ChargeCurve.empty());
    EXPECT_TRUE(heard.empty());
    SetDebugSink(old);
}

TEST(ChargeCurveModel, PlateauKneeTaperAndFloor) {
    // A 75 kWh 400 V NMC pack with a 150 kW peak (2 C).
    const TCurveModelInput in{"NMC", 400, 150, 75};
    const TCurveModelParams p = CurveModelParams(TChemFamily::NMC, false);
    const TChargeCurvePoints c = ModelChargeCurve(in);
    ASSERT_EQ(ChargeCurveProblem(c), "");
    EXPECT_DOUBLE_EQ(CurveKWAt(c, 0), 150);
    EXPECT_DOUBLE_EQ(CurveKWAt(c, p.KneeAt2C), 150);
    EXPECT_LT(CurveKWAt(c, p.KneeAt2C + 5), 150);
    EXPECT_DOUBLE_EQ(CurveKWAt(c, 100), p.FloorC * 75);
    for (size_t i = 1; i < c.size(); ++i) EXPECT_LE(c[i].KW, c[i - 1].KW) << c[i].SocPct;

    // A higher C-rate leaves the plateau earlier; the floor never exceeds the peak.
    const TChargeCurvePoints hot = ModelChargeCurve({"NMC", 400, 300, 75});
    EXPECT_LT(CurveKWAt(hot, p.KneeAt2C - 1) / 300, 1.0);
    const TChargeCurvePoints small = ModelChargeCurve({"NMC", 400, 1, 75});
    EXPECT_DOUBLE_EQ(CurveKWAt(small, 100), 1);

    // Families and voltage classes by name and volts.
    EXPECT_EQ(ChemFamilyOf("lfp"), TChemFamily::LFP);
    EXPECT_EQ(ChemFamilyOf("LFP-Blade"), TChemFamily::LFP);
    EXPECT_EQ(ChemFamilyOf("LTO"), TChemFamily::LTO);
    EXPECT_EQ(ChemFamilyOf("NCMA"), TChemFamily::NMC);
    EXPECT_EQ(ChemFamilyOf(""), TChemFamily::NMC);
    EXPECT_FALSE(Is800VClass(430));
    EXPECT_TRUE(Is800VClass(522));
}

TEST(ChargeCurveModel, APackUsesItsPublishedCurveOtherwiseTheModel) {
    TVehiclePack pack;
    pack.ChemHint = "NMC";
    pack.NominalV = 697;
    pack.EstMaxKW = 235;
    pack.UsableKWh = 74;
    const TPackChargeCurve model = PackChargeCurve(pack);
    EXPECT_FALSE(model.Published);
    EXPECT_EQ(model.Points, ModelChargeCurve({"NMC", 697, 235, 74}));

    pack.ChargeCurve = {{10, 220}, {80, 100}};
    pack.ChargeCurveSource = "Some magazine 2022";
    const TPackChargeCurve published = PackChargeCurve(pack);
    EXPECT_TRUE(published.Published);
    EXPECT_EQ(published.Points, pack.ChargeCurve);
    EXPECT_EQ(published.Source, "Some magazine 2022");
}

}  // namespace
