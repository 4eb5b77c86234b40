// Sweep expansion, shard partitioning and the option-text parsers.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>

#include "batch/Sweep.h"

namespace {

TSweepAxes Axes(size_t packs, size_t modes, size_t socs) {
    TSweepAxes a;
    for (size_t i = 0; i < packs; ++i) a.Packs.push_back({"p" + std::to_string(i), "M", "X", "V", "NMC"});
    for (size_t i = 0; i < modes; ++i) a.Modes.push_back(int(i));
    for (size_t i = 0; i < socs; ++i) a.Soc.push_back({double(10 * i), 90});
    a.CRates = {std::nullopt};
    a.Patterns = {""};
    a.Minutes = {60};
    a.DtMs = {1};
    return a;
}

}  // namespace

// Packs vary slowest and the last axis fastest; every combination comes exactly once.
TEST(BatchSweep, CasesRunThroughEveryCombinationInAFixedOrder) {
    const TSweepAxes a = Axes(2, 3, 2);
    ASSERT_EQ(SweepSize(a), 12);
    const TBatchCase first = SweepCase(a, 1), second = SweepCase(a, 2), third = SweepCase(a, 3), last = SweepCase(a, 12);
    EXPECT_EQ(std::tie(first.Pack.Id, first.Mode, first.Soc.InitPct), std::make_tuple(std::string("p0"), 0, 0.0));
    EXPECT_EQ(std::tie(second.Pack.Id, second.Mode, second.Soc.InitPct), std::make_tuple(std::string("p0"), 0, 10.0));
    EXPECT_EQ(std::tie(third.Pack.Id, third.Mode, third.Soc.InitPct), std::make_tuple(std::string("p0"), 1, 0.0));
    EXPECT_EQ(std::tie(last.Pack.Id, last.Mode, last.Soc.InitPct), std::make_tuple(std::string("p1"), 2, 10.0));

    std::set<std::tuple<std::string, int, double>> seen;
    for (const TBatchCase& c : ShardCases(a, {1, 1})) seen.insert({c.Pack.Id, c.Mode, c.Soc.InitPct});
    EXPECT_EQ(seen.size(), 12u);

    TSweepAxes more = a;
    more.DtMs = {1, 5};
    const TBatchCase c = SweepCase(more, 2);
    EXPECT_EQ(c.DtMs, 5);
    EXPECT_EQ(c.Mode, 0);
}

// The shards of any N split the sweep into disjoint parts that together hold every case,
// shard K holding the ids with (id - 1) % N == K - 1.
TEST(BatchSweep, ShardsPartitionTheSweep) {
    const TSweepAxes a = Axes(3, 3, 2);  // 18 cases
    for (int64_t n : {1, 2, 4, 7, 18, 25}) {
        SCOPED_TRACE(n);
        std::multiset<int64_t> ids;
        for (int64_t k = 1; k <= n; ++k) {
            const auto cases = ShardCases(a, {k, n});
            EXPECT_EQ(int64_t(cases.size()), ShardSize(18, {k, n}));
            for (const TBatchCase& c : cases) {
                EXPECT_EQ((c.Id - 1) % n, k - 1);
                EXPECT_EQ(c.Pack.Id, SweepCase(a, c.Id).Pack.Id);
                ids.insert(c.Id);
            }
        }
        ASSERT_EQ(ids.size(), 18u);
        int64_t want = 1;
        for (int64_t id : ids) EXPECT_EQ(id, want++);
    }
}

TEST(BatchSweep, SizeSaturatesInsteadOfOverflowing) {
    TSweepAxes a = Axes(1000, 1, 1);
    a.CRates.assign(1000, 1.0);
    a.Minutes.assign(1000, 60);
    a.DtMs.assign(1000, 1);
    a.Patterns.assign(1000, "");
    a.Modes.assign(1000, 0);
    a.Soc.assign(1000, {20, 80});  // 10^21 cases
    EXPECT_EQ(SweepSize(a), std::numeric_limits<int64_t>::max());
    EXPECT_GT(ShardSize(SweepSize(a), {1, 1000}), kMaxCases);
}

TEST(BatchSweep, ParsersReadListsAndNames) {
    EXPECT_EQ(ParseModes(" 2, 0 "), (std::vector<int>{2, 0}));
    EXPECT_EQ(ParseSocWindows("20:80, 0:100,10.5:90"),
              (std::vector<TSocWindow>{{20, 80}, {0, 100}, {10.5, 90}}));
    EXPECT_EQ(ParseMinutes("auto,30"), (std::vector<double>{0, 30}));
    EXPECT_EQ(ParseTimeSteps("0.1,20"), (std::vector<double>{0.1, 20}));
    EXPECT_EQ(ParsePatterns("custom-lut,SINISOIDAL,cc_cv,damped sine"),
              (std::vector<std::string>{"Custom LUT", "Sinusoidal", "CC_CV", "Damped Sine"}));
    EXPECT_EQ(PatternControl("Custom LUT"), "TsCustom");
    const TShard s = ParseShard("3/8");
    EXPECT_EQ(s.K, 3);
    EXPECT_EQ(s.N, 8);
    EXPECT_THROW(ParseNumber("--c-rate", "1.5x"), TBatchInputError);
    EXPECT_THROW(ParseNumber("--c-rate", "inf"), TBatchInputError);
    EXPECT_THROW(ParseNumber("--c-rate", "nan"), TBatchInputError);
}
