// wqsim-batch run as a program: real short sessions through the window, the rows it writes,
// its exit status, and what an interrupted sweep leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "batch/BatchProcess.h"

namespace {

const std::vector<std::string> kShort = {"--catalogue", kBatchCatalogue, "--minutes", "1", "--dt-ms", "20", "--quiet"};

std::vector<std::string> Short(std::vector<std::string> args) {
    args.insert(args.begin(), kShort.begin(), kShort.end());
    return args;
}

// Rows by case id, each as header name -> field.
std::map<int, std::map<std::string, std::string>> RowsById(const std::string& csv) {
    const auto lines = Lines(csv);
    std::map<int, std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    const auto header = CsvFields(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto fields = CsvFields(lines[i]);
        EXPECT_EQ(fields.size(), header.size()) << lines[i];
        auto& row = rows[std::stoi(fields[0])];
        for (size_t k = 0; k < std::min(fields.size(), header.size()); ++k) row[header[k]] = fields[k];
    }
    return rows;
}

std::vector<std::string> SortedRows(const std::string& csv, bool withHeader) {
    auto lines = Lines(csv);
    if (withHeader && !lines.empty()) lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

// Three one-minute sessions of a 60 kWh / 120 kW pack in the three modes. The baseline
// figures follow from the pack alone: 36 kWh at 120 kW is 18 min of CC, the CC current is
// 300 A, its ohmic heat 300^2 x 0.005 ohm x 1080 s = 486 kJ.
TEST(BatchRun, ThreeCaseSweepWritesTheRunsFigures) {
    TTempDir dir;
    const TBatchRun run = RunBatch(Short({"--packs", "testa_alpha_std", "--modes", "0,1,2", "--jobs", "2", "--out",
                                          dir.Path("rows.csv")}), dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");  // the rows went to the file
    const std::string csv = ReadBytes(dir.Path("rows.csv"));
    EXPECT_EQ(Lines(csv).size(), 4u);
    EXPECT_EQ(csv.back(), '\n');
    auto rows = RowsById(csv);
    ASSERT_EQ(rows.size(), 3u);
    const char* psi[] = {"1.2000", "1.0000", nullptr};  // mode 2 follows from its cycle model
    const char* wqc[] = {"15.00", "18.00", nullptr};
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        auto& r = rows[id];
        EXPECT_EQ(r["pack_id"], "testa_alpha_std");
        EXPECT_EQ(r["variant"], "Std  2024  60 kWh");
        EXPECT_EQ(r["mode"], std::to_string(id - 1));
        EXPECT_EQ(r["end_reason"], "session_time");
        EXPECT_EQ(r["sim_min"], "1.000");
        EXPECT_GT(std::stod(r["soc_reached_pct"]), 20.0);
        EXPECT_LT(std::stod(r["soc_reached_pct"]), 80.0);
        EXPECT_EQ(r["cc_cv_min"], "18.00");
        if (psi[id - 1]) {
            EXPECT_EQ(r["psi_mc"], psi[id - 1]);
            EXPECT_EQ(r["wqc_min"], wqc[id - 1]);
        }
        EXPECT_NEAR(std::stod(r["time_saved_min"]), 18.0 - std::stod(r["wqc_min"]), 0.011);  // negative: lost
        EXPECT_GT(std::stod(r["mean_current_a"]), 0.0);
        EXPECT_GE(std::stod(r["peak_current_a"]), std::stod(r["mean_current_a"]));
        EXPECT_EQ(r["heat_cc_kj"], "486.000");
        // A minute is no charge of 20 -> 80 %: the grid's share is the estimate's, 100 kW for
        // the estimated WQC time, at most the 36 kWh needed.
        EXPECT_NEAR(std::stod(r["grid_kwh"]), std::min(100 * std::stod(r["wqc_min"]) / 60, 36.0), 0.006);
        EXPECT_GE(std::stod(r["peak_temp_c"]), 24.0);
        EXPECT_EQ(r["message"], "");
    }
    EXPECT_EQ(rows[1]["pattern"], "Sinusoidal");
    EXPECT_EQ(rows[3]["pattern"], "Trapezoid");  // the aggressive mode's own pattern
}

// A case's row does not depend on which worker ran it, what ran before it in that worker,
// or how the sweep was split: concatenated shards give the rows of one run.
TEST(BatchRun, RowsAreTheSameWhateverTheWorkersAndShards) {
    TTempDir dir;
    const std::vector<std::string> sweep = {"--catalogue", kBatchCatalogue, "--sweep", kBatchFixtures + "sweep.json",
                                            "--quiet"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = sweep;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const TBatchRun one = RunBatch(with({"--jobs", "1"}), dir);
    ASSERT_EQ(one.Status, 0) << one.Err;
    const auto expected = SortedRows(one.Out, true);
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(Lines(one.Out)[0].rfind("case_id,", 0), 0u);

    const TBatchRun two = RunBatch(with({"--jobs", "2"}), dir);
    ASSERT_EQ(two.Status, 0) << two.Err;
    EXPECT_EQ(SortedRows(two.Out, true), expected);

    std::string concatenated;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const TBatchRun part = RunBatch(with({"--shard", shard, "--jobs", "2"}), dir);
        ASSERT_EQ(part.Status, 0) << part.Err;
        concatenated += part.Out;
    }
    EXPECT_EQ(Lines(concatenated)[0].rfind("case_id,", 0), 0u);  // shard 1's header, and only that
    EXPECT_EQ(SortedRows(concatenated, true), expected);
}

TEST(BatchRun, AFailingCaseGetsAnErrorRowAndExitStatus1) {
    TTempDir dir;
    const TBatchRun run = RunBatch(Short({"--packs", "all", "--jobs", "2"}), dir);
    EXPECT_EQ(run.Status, 1) << run.Err;
    auto rows = RowsById(run.Out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["end_reason"], "session_time");
    EXPECT_EQ(rows[2]["end_reason"], "session_time");
    EXPECT_EQ(rows[3]["pack_id"], "hollow_zero_empty");
    EXPECT_EQ(rows[3]["end_reason"], "error");
    EXPECT_NE(rows[3]["message"].find("Pack kWh unknown"), std::string::npos) << rows[3]["message"];
    EXPECT_EQ(rows[3]["cc_cv_min"], "");
}

// Bad input stops before any work: exit status 2, a message naming the problem, and no
// file under the output name (an existing one is left as it was).
TEST(BatchRun, BadInputLeavesNoOutputBehind) {
    TTempDir dir;
    std::filesystem::create_directories(dir.Path("a_folder"));
    { std::ofstream(dir.Path("kept.csv")) << "kept\n"; }
    struct Case {
        std::vector<std::string> Args;
        std::string Out, Message;
    };
    const std::vector<Case> table = {
        {{"--packs", "nope"}, dir.Path("new.csv"), "unknown pack id(s): nope"},
        {{"--packs", "all", "--soc", "90:10"}, dir.Path("kept.csv"), "initial SOC must be below"},
        {{"--packs", "all", "--c-rate", "-1"}, dir.Path("new.csv"), "--c-rate: -1 must be positive"},
        {{"--packs", "all", "--dt-ms", "5"}, dir.Path("new.csv"), "--dt-ms: At Most 1"},  // given twice
        {{"--packs", "all"}, dir.Path("missing/deeper/out.csv"), "cannot write --out " + dir.Path("missing/deeper/out.csv")},
        {{"--packs", "all"}, dir.Path("a_folder"), "cannot write --out"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.Message);
        std::vector<std::string> args = Short(c.Args);
        args.insert(args.end(), {"--out", c.Out});
        const TBatchRun run = RunBatch(args, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
    EXPECT_EQ(ReadBytes(dir.Path("kept.csv")), "kept\n");
}

// Killed after its first rows, a sweep leaves the header and whole rows only; a polite
// stop (SIGTERM) also ends the workers and says so.
TEST(BatchRun, InterruptedSweepKeepsOnlyCompleteRows) {
    for (int sig : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(sig);
        TTempDir dir;
        const std::string out = dir.Path("rows.csv");
        // 18 hour-long sessions at 1 ms: far longer than it takes to see the first row.
        TBatchProcess p({"--catalogue", kBatchCatalogue, "--packs", "testa_alpha_std,testa_alpha_big", "--modes",
                         "0,1,2", "--soc", "20:80,30:90,40:90", "--jobs", "1", "--out", out},
                        dir);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        const auto lineCount = [&] {
            const std::string text = ReadBytes(out);
            return std::count(text.begin(), text.end(), '\n');
        };
        while (lineCount() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        p.Kill(sig);
        const TBatchRun run = p.Wait();
        EXPECT_EQ(run.Status, 128 + sig) << run.Err;
        if (sig == SIGTERM) {
            EXPECT_NE(run.Err.find("interrupted"), std::string::npos) << run.Err;
        }

        const std::string csv = ReadBytes(out);
        ASSERT_FALSE(csv.empty());
        EXPECT_EQ(csv.back(), '\n');
        const auto lines = Lines(csv);
        EXPECT_GE(lines.size(), 2u);
        EXPECT_LT(lines.size(), 19u);
        const size_t columns = CsvFields(lines[0]).size();
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(CsvFields(lines[i]).size(), columns) << lines[i];
            const std::string end = CsvFields(lines[i])[13];
            EXPECT_TRUE(end == "target_reached" || end == "session_time") << lines[i];
        }
    }
}

// With the curve followed no run beats its pack's curve; "--out -" is standard output; a
// typed current limit holds every case to it.
TEST(BatchRun, CurveLimitAndStandardOutput) {
    TTempDir dir;
    const TBatchRun curve = RunBatch({"--catalogue", kBatchCatalogue, "--packs", "testa_alpha_std,testa_alpha_big",
                                      "--modes", "0,1", "--dt-ms", "20", "--curve", "on", "--quiet", "--out", "-"},
                                     dir);
    ASSERT_EQ(curve.Status, 0) << curve.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("-")));
    auto rows = RowsById(curve.Out);
    ASSERT_EQ(rows.size(), 4u);
    for (auto& [id, r] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(r["end_reason"], "target_reached");
        EXPECT_EQ(r["curve_source"], "model");
        EXPECT_GE(std::stod(r["sim_min"]), 0.98 * std::stod(r["curve_min"]));
        EXPECT_NEAR(std::stod(r["saved_vs_curve_min"]), std::stod(r["curve_min"]) - std::stod(r["sim_min"]), 0.011);
        EXPECT_GT(std::stod(r["curve_avg_kw"]), 0);
    }

    const TBatchRun limited = RunBatch(Short({"--packs", "testa_alpha_std", "--modes", "0", "--i-limit-max", "10"}), dir);
    ASSERT_EQ(limited.Status, 0) << limited.Err;
    auto one = RowsById(limited.Out)[1];
    EXPECT_LE(std::stod(one["peak_current_a"]), 4 * 10 + 1e-6);  // four sources at 10 A
    EXPECT_EQ(one["saved_vs_curve_min"], "");                    // session time: nothing to set against the curve
}

TEST(BatchRun, WritesAPdfReportPerCase) {
    TTempDir dir;
    const TBatchRun run =
        RunBatch(Short({"--packs", "testa_alpha_big", "--modes", "1", "--pdf-dir", dir.Path("reports")}), dir);
    ASSERT_EQ(run.Status, 0) << run.Err << run.Out;
    const std::string pdf = ReadBytes(dir.Path("reports/case-1-testa_alpha_big-mode1.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("startxref"), std::string::npos);
}
