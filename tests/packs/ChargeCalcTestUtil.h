#pragma once
// A 77 kWh / 150 kW / 400 V NMC pack with the conservative BMS defaults, the pack of the
// worked examples of both calculators, and a check that no figure came out as a non-number.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "packs/uVehiclePackJson.h"

inline TVehiclePack Pack77() {
    TVehiclePack p;
    p.PackID = "test_ev_lr";
    p.Make = "Test";
    p.ModelName = "EV";
    p.Trim = "LR";
    p.Years = "2024";
    p.ChemHint = "NMC";
    p.UsableKWh = 77;
    p.EstMaxKW = 150;
    p.NominalV = 400;
    p.NActiveSlots = 4;
    p.BmsTauMs = 250;
    p.BmsMaxCRate = 1.2;
    p.WqcSafePeriodMs = 750;
    p.BmsSource = "conservative default";
    return p;
}

// "nan"/"inf" as a word in any letter case ("INFRASTRUCTURE" is fine).
inline void ExpectNoNonNumbers(const std::vector<std::string>& lines) {
    static const std::regex bad(R"(\b(nan|inf)\b)", std::regex::icase);
    for (const std::string& l : lines) EXPECT_FALSE(std::regex_search(l, bad)) << l;
}
