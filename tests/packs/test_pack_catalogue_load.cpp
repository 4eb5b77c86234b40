// Reading the catalogue: member defaults and kinds, BMS limits by make, file order, the
// load-once rule and what a broken catalogue leaves behind.
#include <gtest/gtest.h>

#include "PackTestUtil.h"
#include "common/Exceptions.h"

namespace {

using Lib = TVehiclePackLibrary;

TVehiclePack At(int i) {
    TVehiclePack p;
    EXPECT_TRUE(Lib::PackAt(i, p)) << "no pack at " << i;
    return p;
}

std::string ParseError(const std::string& text) {
    std::vector<TVehiclePack> packs;
    try {
        ParseVehiclePackCatalogue(text, "inline.json", packs);
    } catch (const Exception& e) {
        EXPECT_TRUE(packs.empty()) << "packs kept after an error";
        return e.what();
    }
    return "";
}

// One trim object inside the smallest valid structure.
std::string WithTrim(const std::string& trim) {
    return R"([{"make":"Acme","models":[{"name":"M","years":{"2020":{"trims":{"T":)" + trim + "}}}}]}]";
}

}  // namespace

using CatalogueLoad = PackLibraryTest;

TEST_F(CatalogueLoad, ReadsEveryTrimInFileOrderWithDefaults) {
    Lib::LoadFromFile(kPackFixtures + "catalogue_small.json");
    ASSERT_TRUE(Lib::Loaded());
    ASSERT_EQ(Lib::Count(), 9);

    // Year entries keep file order ("2024-" before "2019-2021"), trims too.
    const char* order[][3] = {{"Roadster", "2024-", "Long"}, {"Roadster", "2024-", "Bare"},
                              {"Roadster", "2019-2021", "Nulls"}, {"Roadster", "2019-2021", "Numbers as text"},
                              {"Model T", "2023", "LR"}, {"EV6", "2022-2024", "GT"}, {"EV6", "2022-2024", "RWD"},
                              {"Niro EV", "2023-", "Base"}, {"ev6", "2025-", "GT"}};
    for (int i = 0; i < 9; ++i) {
        const auto p = At(i);
        EXPECT_EQ(p.ModelName, order[i][0]) << i;
        EXPECT_EQ(p.Years, order[i][1]) << i;
        EXPECT_EQ(p.Trim, order[i][2]) << i;
        EXPECT_EQ(p.NActiveSlots, 4) << i;
        EXPECT_DOUBLE_EQ(p.WqcSafePeriodMs, 3 * p.BmsTauMs) << i;
    }

    // Given values, a zero peak power replaced by the estimate, numbers as strings.
    const auto longT = At(0);
    EXPECT_EQ(longT.PackID, "acme_long");
    EXPECT_EQ(longT.Make, "Acme");
    EXPECT_EQ(longT.ChemHint, "LFP");
    EXPECT_EQ(longT.Confidence, "high");
    EXPECT_DOUBLE_EQ(longT.UsableKWh, 77);
    EXPECT_DOUBLE_EQ(longT.EstMaxKW, 150);
    EXPECT_DOUBLE_EQ(longT.NominalV, 350.5);
    EXPECT_DOUBLE_EQ(longT.BmsTauMs, 120);
    EXPECT_DOUBLE_EQ(longT.BmsMaxCRate, 1.4);
    EXPECT_DOUBLE_EQ(longT.WqcSafePeriodMs, 360);
    EXPECT_EQ(longT.BmsSource, "bench measured");

    // An empty trim object and one of all nulls give the same defaults.
    TVehiclePack defaults;
    defaults.Make = "Acme";
    defaults.ModelName = "Roadster";
    defaults.ChemHint = "NMC";
    defaults.Confidence = "est";
    defaults.EstMaxKW = 20;
    defaults.NominalV = 400;
    defaults.NActiveSlots = 4;
    defaults.BmsTauMs = 250;
    defaults.BmsMaxCRate = 1.2;
    defaults.WqcSafePeriodMs = 750;
    defaults.BmsSource = "est.";
    for (int i : {1, 2}) {
        auto p = At(i);
        defaults.Years = p.Years;
        defaults.Trim = p.Trim;
        EXPECT_EQ(p, defaults) << p.Trim;
    }

    // Numbers in text members are taken as their text; the peak power holds four decimals.
    const auto texts = At(3);
    EXPECT_EQ(texts.PackID, "12345");
    EXPECT_EQ(texts.ChemHint, "811");
    EXPECT_EQ(texts.BmsSource, "2.5");
    EXPECT_DOUBLE_EQ(texts.EstMaxKW, 123.4568);

    // A listed make (any case, surrounding blanks) takes the table's limits, not the trim's.
    const auto tesla = At(4);
    EXPECT_EQ(tesla.Make, "  tesla ");
    EXPECT_DOUBLE_EQ(tesla.BmsTauMs, 200);
    EXPECT_DOUBLE_EQ(tesla.BmsMaxCRate, 1.5);
    EXPECT_DOUBLE_EQ(tesla.WqcSafePeriodMs, 600);
    EXPECT_EQ(tesla.BmsSource, "Tesla patent literature");
    EXPECT_DOUBLE_EQ(tesla.EstMaxKW, 250);

    EXPECT_DOUBLE_EQ(At(7).EstMaxKW, 100);  // 64.8 kWh without peak power
}

TEST_F(CatalogueLoad, LoadsOnceUntilFreed) {
    Lib::LoadFromFile(kPackFixtures + "catalogue_small.json");
    ASSERT_EQ(Lib::Count(), 9);
    Lib::LoadFromFile(kPackFixtures + "catalogue_other.json");
    EXPECT_EQ(Lib::Count(), 9);
    TVehiclePack p;
    EXPECT_TRUE(Lib::FindPack("acme_long", p));

    Lib::FreeLibrary();
    EXPECT_FALSE(Lib::Loaded());
    EXPECT_FALSE(Lib::HasList());
    Lib::LoadFromFile(kPackFixtures + "catalogue_other.json");
    ASSERT_EQ(Lib::Count(), 1);
    EXPECT_EQ(At(0).Make, "Other");
    EXPECT_FALSE(Lib::FindPack("acme_long", p));
}

TEST_F(CatalogueLoad, MissingUnreadableOrNonJsonFileLoadsNothingQuietly) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Dir() / "VehiclePacks.json");
    const std::string names[] = {kPackFixtures + "no_such_file.json", kPackFixtures + "catalogue_not_json.json",
                                 (dir.Dir() / "VehiclePacks.json").string(), dir.Write("empty.json", ""), ""};
    for (const auto& name : names) {
        Lib::FreeLibrary();
        EXPECT_NO_THROW(Lib::LoadFromFile(name)) << name;
        EXPECT_FALSE(Lib::Loaded()) << name;
        EXPECT_TRUE(Lib::HasList()) << name;  // an empty list exists after any attempt
        EXPECT_EQ(Lib::Count(), 0) << name;
    }
    // Still not loaded, so a good file is read afterwards.
    Lib::LoadFromFile(kPackFixtures + "catalogue_other.json");
    EXPECT_TRUE(Lib::Loaded());
}

TEST_F(CatalogueLoad, StructuralErrorNamesFileAndKeepsNothing) {
    const std::string file = kPackFixtures + "catalogue_broken_trims.json";
    try {
        Lib::LoadFromFile(file);
        FAIL() << "no error";
    } catch (const Exception& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"trims\" is missing"), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"Bad\""), std::string::npos) << msg;
        EXPECT_NE(msg.find("year \"2021\""), std::string::npos) << msg;
    }
    EXPECT_FALSE(Lib::Loaded());
    EXPECT_EQ(Lib::Count(), 0);  // the good make read before the error is not kept
    const auto makes = Lib::MakeItems();
    ASSERT_TRUE(makes.has_value());
    EXPECT_EQ(makes->size(), 1u);

    Lib::LoadFromFile(kPackFixtures + "catalogue_other.json");
    EXPECT_TRUE(Lib::Loaded());
}

TEST(CatalogueParse, StructuralAndKindErrors) {
    struct Case { std::string text; const char* expect; } cases[] = {
        {R"({"make":"X"})", "root must be an array"},
        {R"(["Tesla"])", "make #1: must be an object, found a string"},
        {R"([{"make":"X"}])", "\"models\" is missing"},
        {R"([{"make":"X","models":null}])", "\"models\" is missing"},
        {R"([{"make":"X","models":{}}])", "\"models\" must be an array, found an object"},
        {R"([{"make":"X","models":[7]}])", "model #1: must be an object, found a number"},
        {R"([{"make":"X","models":[{"name":"M"}]}])", "\"years\" is missing"},
        {R"([{"make":"X","models":[{"name":"M","years":null}]}])", "\"years\" is missing"},
        {R"([{"make":"X","models":[{"name":"M","years":[]}]}])", "\"years\" must be an object, found an array"},
        {R"([{"make":"X","models":[{"name":"M","years":{"2020":"soon"}}]}])", "year \"2020\": must be an object"},
        {R"([{"make":"X","models":[{"name":"M","years":{"2020":{"trims":null}}}]}])", "\"trims\" is missing"},
        {R"([{"make":"X","models":[{"name":"M","years":{"2020":{"trims":[]}}}]}])", "\"trims\" must be an object"},
        {WithTrim("42"), "trim \"T\": must be an object, found a number"},
        {WithTrim(R"({"usable_kwh":"77"})"), "\"usable_kwh\" must be a number, found a string"},
        {WithTrim(R"({"max_charge_kw":"150"})"), "\"max_charge_kw\" must be a number, found a string"},
        {WithTrim(R"({"usable_kwh":true})"), "\"usable_kwh\" must be a number, found a boolean"},
        {WithTrim(R"({"nominal_v":"400 V"})"), "\"nominal_v\" is not a number: \"400 V\""},
        {WithTrim(R"({"nominal_v":"4,5"})"), "\"nominal_v\" is not a number"},
        {WithTrim(R"({"bms_tau_ms":[250]})"), "\"bms_tau_ms\" must be a number, found an array"},
        {WithTrim(R"({"bms_max_crate":{}})"), "\"bms_max_crate\" must be a number, found an object"},
        {WithTrim(R"({"chem_hint":{"x":1}})"), "\"chem_hint\" must be a string, found an object"},
        {WithTrim(R"({"pack_id":false})"), "\"pack_id\" must be a string, found a boolean"},
        {WithTrim(R"({"bms_source":["a"]})"), "\"bms_source\" must be a string, found an array"},
        {R"([{"make":["X"],"models":[]}])", "\"make\" must be a string, found an array"},
        {R"([{"make":"X","models":[{"name":{},"years":{}}]}])", "\"name\" must be a string, found an object"},
    };
    for (const auto& c : cases) {
        const std::string msg = ParseError(c.text);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << c.text << "\n  got: " << msg;
        EXPECT_NE(msg.find("\"inline.json\""), std::string::npos) << msg;
    }
}

TEST(CatalogueParse, BmsKeysOfListedMakesAreStillCheckedForKind) {
    EXPECT_NE(ParseError(R"([{"make":"BMW","models":[{"name":"i4","years":{"2022":{"trims":{"T":{"bms_tau_ms":"x"}}}}}]}])"),
              "");
}

TEST(CatalogueParse, KeysFromTheFileAreShownSafelyInErrors) {
    const std::string longKey(500, 'k');
    const std::string msg = ParseError(R"([{"make":"A\u0001B","models":[{"name":"M","years":{")" + longKey +
                                       R"(":1}}]}])");
    EXPECT_NE(msg.find("\"A?B\""), std::string::npos) << msg;
    EXPECT_NE(msg.find(std::string(40, 'k') + "...\""), std::string::npos) << msg;
    EXPECT_EQ(msg.find(std::string(41, 'k')), std::string::npos) << msg;
}

TEST(CatalogueParse, NonJsonReturnsFalseAndLeavesTheListAlone) {
    std::vector<TVehiclePack> packs(2);
    for (const char* text : {"", "[", "{\"a\":}", "[1e999]", "\xEF\xBB", "[\"\xFF\"]"}) {
        EXPECT_FALSE(ParseVehiclePackCatalogue(text, "x.json", packs)) << text;
        EXPECT_EQ(packs.size(), 2u);
    }
    // A UTF-8 byte-order mark is accepted; an empty array is a valid, empty catalogue.
    EXPECT_TRUE(ParseVehiclePackCatalogue("\xEF\xBB\xBF[]", "x.json", packs));
    EXPECT_TRUE(packs.empty());
}

TEST(CatalogueParse, PeakPowerEstimateReplacesMissingZeroOrNegative) {
    struct Case { const char* trim; double est; } cases[] = {
        {R"({"usable_kwh":77,"max_charge_kw":0})", 150},
        {R"({"usable_kwh":77,"max_charge_kw":-5})", 150},
        {R"({"usable_kwh":77,"max_charge_kw":null})", 150},
        {R"({"usable_kwh":77})", 150},
        {R"({})", 20},
        {R"({"usable_kwh":200,"max_charge_kw":0.00004})", 400},  // held to four decimals: 0
        {R"({"usable_kwh":10,"max_charge_kw":1e300})", 1e300},
    };
    for (const auto& c : cases) {
        std::vector<TVehiclePack> packs;
        ASSERT_TRUE(ParseVehiclePackCatalogue(WithTrim(c.trim), "x.json", packs)) << c.trim;
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_DOUBLE_EQ(packs[0].EstMaxKW, c.est) << c.trim;
    }
}

TEST(CatalogueParse, RepeatedKeysKeepTheirFirstPlaceWithTheirLastValueAndLargeObjectsKeepOrder) {
    std::vector<TVehiclePack> packs;
    ASSERT_TRUE(ParseVehiclePackCatalogue(
        R"([{"make":"Acme","models":[{"name":"M","years":{"2020":{"trims":{)"
        R"("A":{"pack_id":"a1"},"B":{"pack_id":"b"},"A":{"pack_id":"a2","pack_id":"a3"}}}}}]}])",
        "inline.json", packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].Trim, "A");
    EXPECT_EQ(packs[0].PackID, "a3");
    EXPECT_EQ(packs[1].Trim, "B");

    // Many trims in one object: every one, in file order (keys that do not sort as written).
    std::string text = R"([{"make":"Acme","models":[{"name":"M","years":{"2020":{"trims":{)";
    const int n = 20000;
    for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + std::to_string(n - i) + "\":{}";
    text += "}}}}]}]";
    packs.clear();
    ASSERT_TRUE(ParseVehiclePackCatalogue(text, "inline.json", packs));
    ASSERT_EQ(packs.size(), size_t(n));
    for (int i = 0; i < n; i += 997) EXPECT_EQ(packs[size_t(i)].Trim, std::to_string(n - i));
}
