#pragma once
// The cases of a batch sweep: every combination of the swept settings in a fixed order,
// numbered from 1, and the part of them one shard runs. Pure: knows nothing of the window.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A problem with what the user asked for, found before any work starts (exit status 2).
class TBatchInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSocWindow {
    double InitPct = 20, TargetPct = 80;
    friend bool operator==(const TSocWindow&, const TSocWindow&) = default;
};

// A catalogue pack as a case names it: the id and the three list entries that select it.
struct TBatchPack {
    std::string Id, Make, Model, Variant, Chemistry;
    friend bool operator==(const TBatchPack&, const TBatchPack&) = default;
};

// One value list per swept setting; every list holds at least one value.
struct TSweepAxes {
    std::vector<TBatchPack> Packs;
    std::vector<int> Modes;
    std::vector<TSocWindow> Soc;
    std::vector<std::optional<double>> CRates;  // nullopt: the window's own C-rate
    std::vector<std::string> Patterns;          // "": the pattern the base and the mode leave
    std::vector<double> Minutes;                // 0: the window's own estimate
    std::vector<double> DtMs;
};

struct TBatchCase {
    int64_t Id = 0;  // position in the whole sweep, from 1
    TBatchPack Pack;
    int Mode = 0;
    TSocWindow Soc;
    std::optional<double> CRate;
    std::string Pattern;
    double Minutes = 60, DtMs = 1;
};

// Shard K of N runs the cases whose id satisfies (id - 1) % N == K - 1.
struct TShard {
    int64_t K = 1, N = 1;
};

// Cases of the whole sweep; saturates at INT64_MAX instead of overflowing.
int64_t SweepSize(const TSweepAxes& axes);
// Cases among 1..total that a shard runs.
int64_t ShardSize(int64_t total, TShard shard);
// The case with this id (1..SweepSize): packs vary slowest, then modes, SOC windows,
// C-rates, patterns, minutes, and the time step fastest.
TBatchCase SweepCase(const TSweepAxes& axes, int64_t id);
// The shard's cases in id order.
std::vector<TBatchCase> ShardCases(const TSweepAxes& axes, TShard shard);

// Parsers of the option texts; each throws TBatchInputError naming the option and the value.
std::vector<std::string> SplitList(const std::string& option, const std::string& text);
double ParseNumber(const std::string& option, const std::string& text);
std::vector<int> ParseModes(const std::string& text);                // "0,1,2"
std::vector<TSocWindow> ParseSocWindows(const std::string& text);    // "20:80,10:90"
std::vector<std::optional<double>> ParseCRates(const std::string& text);
std::vector<double> ParseMinutes(const std::string& text);           // "60,30" or "auto"
std::vector<double> ParseTimeSteps(const std::string& text);         // 0.1 .. 20 ms
std::vector<std::string> ParsePatterns(const std::string& text);     // canonical names
TShard ParseShard(const std::string& text);                          // "K/N"
// "pack" (nullopt: the pack's per-source maximum) or amperes, at least 1.
std::optional<double> ParseILimitMax(const std::string& text);
bool ParseCurve(const std::string& text);                            // "on" or "off"

// The pattern pages a case can select: canonical name, the page's control name and caption.
struct TPatternPage {
    const char* Name;
    const char* Control;
    const char* Caption;
};
const std::vector<TPatternPage>& PatternPages();
// The page's control name for a canonical name; empty when unknown.
std::string PatternControl(const std::string& name);

// Largest time step and session length a case may ask for.
inline constexpr double kMinDtMs = 0.1, kMaxDtMs = 20;
inline constexpr double kMaxMinutes = 7 * 24 * 60;
inline constexpr double kMaxILimitA = 100000;  // --i-limit-max: per source
// More cases than this in one invocation is refused (split the sweep with --shard).
inline constexpr int64_t kMaxCases = 100000;
