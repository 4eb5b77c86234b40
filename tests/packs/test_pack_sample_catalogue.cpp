// The catalogue shipped in data/: it must load and offer a useful spread of packs.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "PackTestUtil.h"
#include "support/TestPaths.h"

using SampleCatalogue = PackLibraryTest;

TEST_F(SampleCatalogue, LoadsWithEnoughMakesChemistriesAndVoltageClasses) {
    const std::string file = FixturesDir() + "/../../data/VehiclePacks.json";
    TVehiclePackLibrary::LoadFromFile(file);
    ASSERT_TRUE(TVehiclePackLibrary::Loaded());
    const int n = TVehiclePackLibrary::Count();
    EXPECT_GE(n, 40);

    std::set<std::string> makes, listedMakes, otherMakes, chems, ids;
    std::map<std::string, int> labels;
    int v400 = 0, v800 = 0;
    for (int i = 0; i < n; ++i) {
        TVehiclePack p;
        ASSERT_TRUE(TVehiclePackLibrary::PackAt(i, p));
        SCOPED_TRACE(p.DisplayLabel());
        makes.insert(p.Make);
        double tau, c, safe;
        std::string src;
        (TVehiclePackLibrary::GetBmsByMake(p.Make, tau, c, safe, src) ? listedMakes : otherMakes).insert(p.Make);
        chems.insert(p.ChemHint);
        EXPECT_FALSE(p.PackID.empty());
        EXPECT_TRUE(ids.insert(p.PackID).second) << "duplicate id " << p.PackID;
        // A variant that repeats another's label could never be selected.
        EXPECT_EQ(++labels[p.Make + "|" + p.ModelName + "|" + VariantLabel(p)], 1);
        EXPECT_GT(p.UsableKWh, 5);
        EXPECT_LT(p.UsableKWh, 250);
        EXPECT_GE(p.EstMaxKW, 20);
        EXPECT_LE(p.EstMaxKW, 400);
        EXPECT_GE(p.NominalV, 250);
        EXPECT_LE(p.NominalV, 1000);
        EXPECT_LT(p.EstMaxKW / p.UsableKWh, 4.5);  // peak C-rate of a production pack
        if (p.NominalV < 500) ++v400;
        if (p.NominalV >= 600) ++v800;
    }
    EXPECT_GE(makes.size(), 12u);
    EXPECT_GE(listedMakes.size(), 8u);
    EXPECT_GE(otherMakes.size(), 4u);
    for (const char* chem : {"NMC", "NCA", "LFP"}) EXPECT_TRUE(chems.count(chem)) << chem;
    EXPECT_TRUE(chems.count("LTO") || chems.count("LMO"));
    EXPECT_GE(v400, 10);
    EXPECT_GE(v800, 5);

    // Some trims give no peak power, so the estimate shows for them.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    int withoutPeak = 0, trims = 0;
    for (const auto& make : nlohmann::json::parse(text.str()))
        for (const auto& model : make["models"])
            for (const auto& year : model["years"])
                for (const auto& trim : year["trims"]) {
                    ++trims;
                    withoutPeak += !trim.contains("max_charge_kw");
                }
    EXPECT_EQ(trims, n);
    EXPECT_GE(withoutPeak, 3);
}
