// Selection lists, finding packs, the BMS table, the peak-power estimate and the
// search for the catalogue file.
#include <gtest/gtest.h>

#include "PackTestUtil.h"

namespace {

using Lib = TVehiclePackLibrary;

std::vector<std::string> Texts(const std::optional<std::vector<TPackListItem>>& items) {
    std::vector<std::string> out;
    if (items)
        for (const auto& i : *items) out.push_back(i.Text);
    return out;
}

}  // namespace

using PackLookup = PackLibraryTest;

TEST_F(PackLookup, NoListBeforeLoadEmptyListAfterFailedLoad) {
    EXPECT_FALSE(Lib::MakeItems().has_value());
    EXPECT_FALSE(Lib::ModelItems("Kia").has_value());
    EXPECT_FALSE(Lib::VariantItems("Kia", "EV6").has_value());
    TVehiclePack p;
    p.Make = "stale";
    EXPECT_FALSE(Lib::FindPack("x", p));
    EXPECT_EQ(p, TVehiclePack{});
    EXPECT_FALSE(Lib::PackAt(0, p));

    Lib::LoadFromFile(kPackFixtures + "no_such_file.json");
    EXPECT_EQ(Texts(Lib::MakeItems()), std::vector<std::string>{"(Select make)"});
    EXPECT_EQ(Texts(Lib::ModelItems("Kia")), std::vector<std::string>{"(Select model)"});
    EXPECT_EQ(Texts(Lib::VariantItems("Kia", "EV6")), std::vector<std::string>{"(Select variant)"});
}

TEST_F(PackLookup, MakesAndModelsAreDistinctByExactTextSelectionIgnoresCase) {
    Lib::LoadFromFile(kPackFixtures + "catalogue_small.json");
    // Ordinal order: blank < upper case < lower case; "KIA" and "Kia" are two entries;
    // a make without any trim (BMW) does not appear.
    EXPECT_EQ(Texts(Lib::MakeItems()),
              (std::vector<std::string>{"(Select make)", "  tesla ", "Acme", "KIA", "Kia"}));
    // Either spelling lists the models of both make objects.
    const std::vector<std::string> kiaModels{"(Select model)", "EV6", "Niro EV", "ev6"};
    EXPECT_EQ(Texts(Lib::ModelItems("Kia")), kiaModels);
    EXPECT_EQ(Texts(Lib::ModelItems("KIA")), kiaModels);
    EXPECT_EQ(Texts(Lib::ModelItems("Unknown")), std::vector<std::string>{"(Select model)"});
    // The make is compared as written (no trimming): " tesla" is another make.
    EXPECT_EQ(Texts(Lib::ModelItems("  TESLA ")), (std::vector<std::string>{"(Select model)", "Model T"}));
    EXPECT_EQ(Texts(Lib::ModelItems("tesla")), std::vector<std::string>{"(Select model)"});
}

TEST_F(PackLookup, VariantsInLibraryOrderWithLabelsAndPositions) {
    Lib::LoadFromFile(kPackFixtures + "catalogue_small.json");
    const auto items = Lib::VariantItems("kia", "EV6");
    ASSERT_TRUE(items.has_value());
    const std::vector<TPackListItem> expect{{"(Select variant)", -1},
                                            {"GT  2022-2024  74 kWh", 5},
                                            {"RWD  2022-2024  74 kWh", 6},
                                            {"GT  2025-  80 kWh", 8}};
    EXPECT_EQ(*items, expect);
    TVehiclePack p;
    ASSERT_TRUE(Lib::PackAt((*items)[3].PackIndex, p));
    EXPECT_EQ(p.PackID, "kia_ev6_gt_2025");
    // Whole kWh, rounded: 64.8 -> 65.
    EXPECT_EQ(Texts(Lib::VariantItems("Kia", "niro ev")),
              (std::vector<std::string>{"(Select variant)", "Base  2023-  65 kWh"}));
}

TEST_F(PackLookup, FindByIdAndBySelection) {
    Lib::LoadFromFile(kPackFixtures + "catalogue_small.json");
    TVehiclePack p;
    ASSERT_TRUE(Lib::FindPack("tesla_t_lr", p));
    EXPECT_EQ(p.ModelName, "Model T");
    EXPECT_FALSE(Lib::FindPack("tesla_t", p));
    EXPECT_EQ(p, TVehiclePack{});

    ASSERT_TRUE(Lib::FindPackBySelection("KIA", "ev6", "gt  2025-  80 KWH", p));
    EXPECT_EQ(p.PackID, "kia_ev6_gt_2025");
    ASSERT_TRUE(Lib::FindPackBySelection("Kia", "EV6", "GT  2022-2024  74 kWh", p));
    EXPECT_EQ(p.PackID, "kia_ev6_gt");
    // The label needs its two blanks; the make and model must both match.
    EXPECT_FALSE(Lib::FindPackBySelection("Kia", "EV6", "GT 2022-2024 74 kWh", p));
    EXPECT_FALSE(Lib::FindPackBySelection("Acme", "EV6", "GT  2022-2024  74 kWh", p));
    EXPECT_EQ(p, TVehiclePack{});
}

TEST(PackBms, TableByMake) {
    struct Case { const char* make; bool hit; double tau, crate; const char* source; } cases[] = {
        {"  tesla ", true, 200, 1.5, "Tesla patent literature"},
        {"VW", true, 300, 1.2, "VW Group PPE/MEB platform est."},
        {"Cupra", true, 300, 1.2, "VW Group PPE/MEB platform est."},
        {"mini", true, 250, 1.3, "BMW Gen5 BMS est."},
        {"Mercedes-Benz", true, 350, 1.1, "MB EVA2 platform est."},
        {"Porsche", true, 150, 1.8, "Porsche 800V est."},
        {"kia", true, 200, 1.5, "Hyundai E-GMP platform est."},
        {"NISSAN", true, 100, 1.6, "Nissan Leaf measured (academic)"},
        {"Renault", true, 150, 1.5, "Renault CMF-EV est."},
        {"Ford", true, 200, 1.4, "Ford Ion Boost platform est."},
        {"Lexus", true, 400, 1.0, "Toyota bZ platform conservative"},
        {"BYD", true, 500, 1.0, "BYD Blade LFP conservative"},
        {"Polestar", true, 250, 1.3, "Volvo SEA platform est."},
        {"gm", true, 300, 1.2, "GM Ultium platform est."},
        {"Cadillac", true, 300, 1.2, "GM Ultium platform est."},
        {"Mercedes Benz", false, 250, 1.2, "conservative default"},
        {"GMC", false, 250, 1.2, "conservative default"},
        {"Genesis", false, 250, 1.2, "conservative default"},
        {"", false, 250, 1.2, "conservative default"},
    };
    for (const auto& c : cases) {
        double tau = -1, crate = -1, safe = -1;
        std::string source = "stale";
        EXPECT_EQ(Lib::GetBmsByMake(c.make, tau, crate, safe, source), c.hit) << c.make;
        EXPECT_DOUBLE_EQ(tau, c.tau) << c.make;
        EXPECT_DOUBLE_EQ(crate, c.crate) << c.make;
        EXPECT_DOUBLE_EQ(safe, 3 * c.tau) << c.make;
        EXPECT_EQ(source, c.source) << c.make;
    }
}

TEST(PackEstimate, PeakPowerByUsableEnergyAndSlots) {
    struct Case { double kwh, kw; } cases[] = {
        {-10, 20}, {0, 20}, {20, 20}, {20.01, 50}, {35, 50}, {35.5, 80}, {55, 80}, {60, 100}, {75, 100},
        {77, 150}, {100, 150}, {100.1, 200}, {130, 200}, {131, 300}, {160, 300}, {160.01, 400}, {1e9, 400},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Lib::EstimateMaxKW(c.kwh), c.kw) << c.kwh;
    for (double kw : {0.0, 20.0, 87.5, 350.0, -1.0}) EXPECT_EQ(Lib::CalcSlots(kw), 4) << kw;
}

TEST(PackDefaultPath, SearchOrderProgramFolderThenThreeUpThenWorkingFolder) {
    TTempDir dir;
    const auto prog = dir.Dir() / "a" / "b" / "c";
    const auto work = dir.Dir() / "work";
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(work);
    const auto up = prog / ".." / ".." / "..";

    // Nothing anywhere: the working folder's name, existing or not.
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (work / "VehiclePacks.json").string());
    // A folder of that name does not count as the file.
    std::filesystem::create_directory(prog / "VehiclePacks.json");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (work / "VehiclePacks.json").string());

    dir.Write("vehicle-packs-merged.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (up / "vehicle-packs-merged.json").string());
    dir.Write("VehiclePacks.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (up / "VehiclePacks.json").string());
    dir.Write("a/b/c/vehicle-packs-merged.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (prog / "vehicle-packs-merged.json").string());
    std::filesystem::remove(prog / "VehiclePacks.json");
    dir.Write("a/b/c/VehiclePacks.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), work.string()), (prog / "VehiclePacks.json").string());

    // An unknown program folder searches only the working folder.
    EXPECT_EQ(VehiclePackDefaultPath("", work.string()), (work / "VehiclePacks.json").string());
}

TEST(PackDefaultPath, AnInstalledProgramFindsItInShare) {
    TTempDir dir;
    const auto prog = dir.Dir() / "a" / "usr" / "bin";
    const auto share = dir.Dir() / "a" / "usr" / "share" / "wqsim";
    std::filesystem::create_directories(prog);
    dir.Write("VehiclePacks.json", "[]");  // three folders up: found only after share/wqsim
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), dir.Root()), (prog / ".." / ".." / ".." / "VehiclePacks.json").string());
    dir.Write("a/usr/share/wqsim/vehicle-packs-merged.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), dir.Root()), (share / "vehicle-packs-merged.json").string());
    dir.Write("a/usr/share/wqsim/VehiclePacks.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), dir.Root()), (share / "VehiclePacks.json").string());
    dir.Write("a/usr/bin/vehicle-packs-merged.json", "[]");
    EXPECT_EQ(VehiclePackDefaultPath(prog.string(), dir.Root()), (prog / "vehicle-packs-merged.json").string());
}

TEST(PackDefaultPath, ThisProcessFindsTheCatalogueCopiedBesideTheProgram) {
    // The build copies data/VehiclePacks.json beside the test program.
    const std::string path = VehiclePackDefaultPath();
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_EQ(std::filesystem::path(path).filename(), "VehiclePacks.json");
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
}
