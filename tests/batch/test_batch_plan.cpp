// What wqsim-batch makes of its command line and sweep file before any work starts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch/BatchPlan.h"
#include "batch/BatchProcess.h"

namespace {

TBatchPlan Plan(const std::vector<std::string>& args) { return PlanBatch(ParseBatchArgs(args), "/nonexistent", 2); }

std::vector<std::string> WithCatalogue(std::vector<std::string> args) {
    args.insert(args.begin(), {"--catalogue", kBatchCatalogue});
    return args;
}

std::string Numbers(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::to_string(i);
    return s;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct BadInput {
    const char* Name;
    std::vector<std::string> Args;
    std::string Message;  // part of the error text
};

}  // namespace

// Every kind of bad input is refused with a message that names the problem.
TEST(BatchPlan, RefusesBadInputWithAMessageNamingIt) {
    TTempDir dir;
    Write(dir.Path("broken.json"), "{ \"packs\": [\"testa_alpha_std\",\n");
    Write(dir.Path("unknown_key.json"), R"({"packs": "all", "speed": 3})");
    Write(dir.Path("not_object.json"), R"(["all"])");
    Write(dir.Path("nested.json"), R"({"modes": {"a": 1}})");
    Write(dir.Path("bool_in_list.json"), R"({"modes": [0, true]})");
    Write(dir.Path("text.wqdist"), "hello");
    Write(dir.Path("array.wqdist"), "[1, 2]");
    Write(dir.Path("upside_down.wqdist"), R"({"pack": {"make": "Testa", "model": "Alpha", "variant": "Std  2024  60 kWh"},
                                              "soc": {"init_pct": 90, "target_pct": 10}})");
    const std::vector<BadInput> table = {
        {"unknown pack id", {"--packs", "testa_alpha_std,nope,gone"}, "unknown pack id(s): nope, gone"},
        {"no pack at all", {}, "no pack chosen"},
        {"make matches nothing", {"--make", "Nobody"}, "no pack matches --make Nobody"},
        {"model of another make", {"--make", "Testa", "--model", "Zero"}, "no pack matches --make Testa --model Zero"},
        {"malformed sweep JSON", {"--sweep", dir.Path("broken.json")}, "not valid JSON"},
        {"sweep file missing", {"--sweep", dir.Path("missing.json")}, "missing.json: not found"},
        {"unknown sweep key", {"--sweep", dir.Path("unknown_key.json")}, "unknown key \"speed\""},
        {"sweep not an object", {"--sweep", dir.Path("not_object.json")}, "expected a JSON object"},
        {"sweep value an object", {"--sweep", dir.Path("nested.json")}, "\"modes\" must be a string, a number"},
        {"sweep list with a bool", {"--sweep", dir.Path("bool_in_list.json")}, "\"modes\" lists something"},
        {"init above target", {"--packs", "all", "--soc", "20:80,80:20"}, "80:20: the initial SOC must be below"},
        {"init equals target", {"--packs", "all", "--soc", "50:50"}, "initial SOC must be below"},
        {"target above 100", {"--packs", "all", "--soc", "20:120"}, "20:120 lies outside 0..100"},
        {"negative init", {"--packs", "all", "--soc", "-5:80"}, "outside 0..100"},
        {"window without colon", {"--packs", "all", "--soc", "20-80"}, "not INIT:TARGET"},
        {"window not numbers", {"--packs", "all", "--soc", "low:high"}, "\"low\" is not a number"},
        {"zero time step", {"--packs", "all", "--dt-ms", "0"}, "--dt-ms: 0 must be positive"},
        {"negative time step", {"--packs", "all", "--dt-ms", "1,-2"}, "--dt-ms: -2 must be positive"},
        {"time step too long", {"--packs", "all", "--dt-ms", "50"}, "outside 0.1..20 ms"},
        {"time step too short", {"--packs", "all", "--dt-ms", "0.01"}, "outside 0.1..20 ms"},
        {"zero minutes", {"--packs", "all", "--minutes", "0"}, "--minutes: 0 must be positive"},
        {"mode out of range", {"--packs", "all", "--modes", "0,3"}, "3 is not a charging mode"},
        {"mode not a number", {"--packs", "all", "--modes", "1.5"}, "\"1.5\" is not a whole number"},
        {"empty list entry", {"--packs", "all", "--modes", "0,,1"}, "empty entry"},
        {"negative C-rate", {"--packs", "all", "--c-rate", "-1"}, "--c-rate: -1 must be positive"},
        {"unknown pattern", {"--packs", "all", "--pattern", "Zigzag"}, "unknown pattern \"Zigzag\""},
        {"shard beyond N", {"--packs", "all", "--shard", "3/2"}, "K must lie in 1..N"},
        {"shard zero", {"--packs", "all", "--shard", "0/2"}, "K must lie in 1..N"},
        {"shard not K/N", {"--packs", "all", "--shard", "2"}, "is not K/N"},
        {"shard without cases", {"--packs", "testa_alpha_std", "--shard", "2/3"}, "holds no case"},
        {"no workers", {"--packs", "all", "--jobs", "0"}, "--jobs: must be at least 1"},
        {"current limit below 1 A", {"--packs", "all", "--i-limit-max", "0.5"}, "0.5 is not pack or a current of 1.."},
        {"current limit not a number", {"--packs", "all", "--i-limit-max", "max"}, "\"max\" is not a number"},
        {"curve neither on nor off", {"--packs", "all", "--curve", "yes"}, "--curve: \"yes\" is not on or off"},
        {"unknown option", {"--packs", "all", "--speed", "3"}, "--speed"},
        {"huge sweep",
         {"--packs", "all", "--c-rate", Numbers(200), "--minutes", Numbers(200)},
         "asks for 120000 cases in one run, more than 100000"},
        {"base file missing", {"--base", dir.Path("none.wqdist")}, "none.wqdist: not found"},
        {"base file not JSON", {"--base", dir.Path("text.wqdist")}, "not a dist-session file"},
        {"base file not an object", {"--base", dir.Path("array.wqdist"), "--packs", "all"}, "array.wqdist"},
        {"base window upside down", {"--base", dir.Path("upside_down.wqdist")}, "base file's SOC window 90:10"},
    };
    for (const BadInput& t : table) {
        SCOPED_TRACE(t.Name);
        try {
            Plan(WithCatalogue(t.Args));
            ADD_FAILURE() << "accepted";
        } catch (const TBatchInputError& e) {
            EXPECT_NE(std::string(e.what()).find(t.Message), std::string::npos) << e.what();
        }
    }
}

TEST(BatchPlan, RefusesAMissingOrBrokenCatalogue) {
    TTempDir dir;
    Write(dir.Path("broken.json"), R"([{"make": "X", "models": 3}])");
    EXPECT_THROW(Plan({"--catalogue", dir.Path("none.json"), "--packs", "all"}), TBatchInputError);
    EXPECT_THROW(Plan({"--catalogue", dir.Path("broken.json"), "--packs", "all"}), TBatchInputError);
}

// The sweep file holds the same keys as the options; the command line wins over it.
TEST(BatchPlan, SweepFileMeansTheSameAsTheOptions) {
    const TBatchPlan file = Plan(WithCatalogue({"--sweep", kBatchFixtures + "sweep.json"}));
    const TBatchPlan cli = Plan(WithCatalogue({"--packs", "testa_alpha_std,testa_alpha_big", "--modes", "0,2", "--soc",
                                               "20:80,30:90", "--minutes", "1", "--dt-ms", "20"}));
    ASSERT_EQ(file.Cases.size(), 8u);
    ASSERT_EQ(cli.Cases.size(), file.Cases.size());
    for (size_t i = 0; i < cli.Cases.size(); ++i) {
        const TBatchCase &a = file.Cases[i], &b = cli.Cases[i];
        EXPECT_EQ(a.Id, b.Id);
        EXPECT_EQ(a.Pack, b.Pack);
        EXPECT_EQ(a.Mode, b.Mode);
        EXPECT_EQ(a.Soc, b.Soc);
        EXPECT_EQ(a.Minutes, b.Minutes);
        EXPECT_EQ(a.DtMs, b.DtMs);
    }
    const TBatchPlan over = Plan(WithCatalogue({"--sweep", kBatchFixtures + "sweep.json", "--modes", "1", "--minutes", "auto"}));
    ASSERT_EQ(over.Cases.size(), 4u);
    for (const TBatchCase& c : over.Cases) {
        EXPECT_EQ(c.Mode, 1);
        EXPECT_EQ(c.Minutes, 0);  // the window's own estimate
        EXPECT_EQ(c.DtMs, 20);    // still the file's
    }
}

// Without sweep options a case is the base set-up: its pack, mode and SOC window, 60
// minutes at 1 ms.
TEST(BatchPlan, DefaultsComeFromTheBaseFile) {
    TTempDir dir;
    Write(dir.Path("base.wqdist"), R"({"wqc_mode": 1, "pack": {"make": "testa", "model": "ALPHA",
                                       "variant": "Big  2024  100 kWh"}, "soc": {"init_pct": 35, "target_pct": 70}})");
    const TBatchPlan p = Plan(WithCatalogue({"--base", dir.Path("base.wqdist")}));
    ASSERT_EQ(p.Cases.size(), 1u);
    const TBatchCase& c = p.Cases[0];
    EXPECT_EQ(c.Pack.Id, "testa_alpha_big");
    EXPECT_EQ(c.Mode, 1);
    EXPECT_EQ(c.Soc, (TSocWindow{35, 70}));
    EXPECT_FALSE(c.CRate.has_value());
    EXPECT_EQ(c.Pattern, "");
    EXPECT_EQ(c.Minutes, 60);
    EXPECT_EQ(c.DtMs, 1);
    EXPECT_TRUE(p.Header);
    EXPECT_EQ(p.Jobs, 1);  // never more workers than cases
}

// The current limit and the charge curve hold for every case; "-" is standard output.
TEST(BatchPlan, RunSettingsSharedByEveryCase) {
    const TBatchPlan plain = Plan(WithCatalogue({"--packs", "all", "--out", "-"}));
    EXPECT_FALSE(plain.ILimitMaxA.has_value());  // the pack's figure
    EXPECT_FALSE(plain.FollowCurve);
    EXPECT_EQ(plain.Out, "");  // standard output, no file named "-"
    const TBatchPlan set = Plan(WithCatalogue({"--packs", "all", "--i-limit-max", "120.5", "--curve", "ON"}));
    EXPECT_EQ(set.ILimitMaxA, 120.5);
    EXPECT_TRUE(set.FollowCurve);
    EXPECT_FALSE(Plan(WithCatalogue({"--packs", "all", "--i-limit-max", "Pack", "--curve", "off"})).ILimitMaxA);

    TTempDir dir;
    Write(dir.Path("sweep.json"), R"({"packs": "all", "i-limit-max": 80, "curve": "on"})");
    const TBatchPlan file = Plan(WithCatalogue({"--sweep", dir.Path("sweep.json")}));
    EXPECT_EQ(file.ILimitMaxA, 80);
    EXPECT_TRUE(file.FollowCurve);
    EXPECT_FALSE(Plan(WithCatalogue({"--sweep", dir.Path("sweep.json"), "--curve", "off"})).FollowCurve);
}

TEST(BatchPlan, PackFiltersAndHeaderOfShards) {
    const TBatchPlan make = Plan(WithCatalogue({"--make", "testa"}));
    ASSERT_EQ(make.Axes.Packs.size(), 2u);
    EXPECT_EQ(make.Axes.Packs[0].Id, "testa_alpha_std");  // catalogue order
    EXPECT_EQ(make.Axes.Packs[1].Variant, "Big  2024  100 kWh");
    EXPECT_EQ(Plan(WithCatalogue({"--packs", "all"})).Axes.Packs.size(), 3u);
    EXPECT_EQ(Plan(WithCatalogue({"--packs", "all", "--model", "Zero"})).Axes.Packs.size(), 1u);

    EXPECT_TRUE(Plan(WithCatalogue({"--packs", "all", "--modes", "0,1", "--shard", "1/2"})).Header);
    EXPECT_FALSE(Plan(WithCatalogue({"--packs", "all", "--modes", "0,1", "--shard", "2/2"})).Header);
    EXPECT_TRUE(Plan(WithCatalogue({"--packs", "all", "--modes", "0,1", "--shard", "2/2", "--header"})).Header);
    EXPECT_FALSE(Plan(WithCatalogue({"--packs", "all", "--no-header"})).Header);
    EXPECT_THROW(Plan(WithCatalogue({"--packs", "all", "--header", "--no-header"})), TBatchInputError);
}
