// The pack's derived quantities shared by the window, the calculators and the run: its peak
// current per source and its charge under the two voltage rules.
#include <gtest/gtest.h>

#include "packs/uVehiclePackJson.h"

namespace {
TVehiclePack Pack(double usableKWh, double estMaxKW, double nominalV) {
    TVehiclePack p;
    p.UsableKWh = usableKWh;
    p.EstMaxKW = estMaxKW;
    p.NominalV = nominalV;
    return p;
}
}  // namespace

TEST(PackQuantities, PeakCurrentPerSource) {
    struct Case {
        double estMaxKW, nominalV;
        int n;
        double perSourceA;
    } cases[] = {
        {150, 400, 4, 93.75},  // 375 A over four sources
        {150, 800, 2, 93.75},
        {200, 0, 1, 500},      // no nominal voltage: a 400 V pack
        {200, -5, 4, 125},
    };
    for (const Case& c : cases) {
        const TVehiclePack p = Pack(80, c.estMaxKW, c.nominalV);
        EXPECT_DOUBLE_EQ(PackPeakCurrentPerSourceA(p, c.n), c.perSourceA) << c.estMaxKW << " kW " << c.nominalV << " V";
        EXPECT_DOUBLE_EQ(PackPeakCurrentA(p), c.perSourceA * c.n);
    }
}

TEST(PackQuantities, ChargeRulesDifferBelowOneVolt) {
    struct Case {
        double nominalV, plannedAs, trackedAs;
    } cases[] = {
        {400, 720'000, 720'000},
        {800, 360'000, 360'000},
        {0, 720'000, 288'000'000},    // planning assumes 400 V, tracking divides by 1 V
        {0.5, 576'000'000, 288'000'000},  // tracking holds the voltage at 1 V at least
        {-10, 720'000, 288'000'000},
    };
    for (const Case& c : cases) {
        const TVehiclePack p = Pack(80, 150, c.nominalV);
        EXPECT_DOUBLE_EQ(PackChargeAs(p), c.plannedAs) << c.nominalV << " V";
        EXPECT_DOUBLE_EQ(PackTrackedChargeAs(p), c.trackedAs) << c.nominalV << " V";
    }
}
