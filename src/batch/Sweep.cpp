#include "batch/Sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "patterns/PatternRegistry.h"

namespace {

[[noreturn]] void Fail(const std::string& message) { throw TBatchInputError(message); }

// Multiplies without overflowing: INT64_MAX stands for "too many".
int64_t SatMul(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    if (a > std::numeric_limits<int64_t>::max() / b) return std::numeric_limits<int64_t>::max();
    return a * b;
}

// The sizes of the axes, slowest first.
std::vector<int64_t> AxisSizes(const TSweepAxes& a) {
    return {int64_t(a.Packs.size()),  int64_t(a.Modes.size()),   int64_t(a.Soc.size()),
            int64_t(a.CRates.size()), int64_t(a.Patterns.size()), int64_t(a.Minutes.size()),
            int64_t(a.DtMs.size())};
}

// Letters and digits only, lower case: "Custom LUT", "custom-lut" and "CustomLUT" match.
std::string Squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int ParseInt(const std::string& option, const std::string& text) {
    const std::string t = Trim(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        Fail(option + ": \"" + text + "\" is not a whole number");
    return v;
}

}  // namespace

int64_t SweepSize(const TSweepAxes& axes) {
    int64_t n = 1;
    for (int64_t s : AxisSizes(axes)) n = SatMul(n, s);
    return n;
}

int64_t ShardSize(int64_t total, TShard shard) {
    if (total < shard.K) return 0;
    return (total - shard.K) / shard.N + 1;
}

TBatchCase SweepCase(const TSweepAxes& axes, int64_t id) {
    const std::vector<int64_t> sizes = AxisSizes(axes);
    std::vector<size_t> at(sizes.size());
    int64_t rest = id - 1;
    for (size_t i = sizes.size(); i-- > 0;) {
        at[i] = size_t(rest % sizes[i]);
        rest /= sizes[i];
    }
    TBatchCase c;
    c.Id = id;
    c.Pack = axes.Packs[at[0]];
    c.Mode = axes.Modes[at[1]];
    c.Soc = axes.Soc[at[2]];
    c.CRate = axes.CRates[at[3]];
    c.Pattern = axes.Patterns[at[4]];
    c.Minutes = axes.Minutes[at[5]];
    c.DtMs = axes.DtMs[at[6]];
    return c;
}

std::vector<TBatchCase> ShardCases(const TSweepAxes& axes, TShard shard) {
    const int64_t total = SweepSize(axes);
    std::vector<TBatchCase> cases;
    cases.reserve(size_t(std::min(ShardSize(total, shard), kMaxCases)));
    for (int64_t id = shard.K; id <= total; id += shard.N) cases.push_back(SweepCase(axes, id));
    return cases;
}

std::vector<std::string> SplitList(const std::string& option, const std::string& text) {
    std::vector<std::string> items;
    for (const std::string& part : SplitString(text, ",")) {
        std::string item = Trim(part);
        if (item.empty()) Fail(option + ": empty entry in \"" + text + "\"");
        items.push_back(std::move(item));
    }
    if (items.empty()) Fail(option + ": no value given");
    return items;
}

double ParseNumber(const std::string& option, const std::string& text) {
    const std::string t = Trim(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        Fail(option + ": \"" + text + "\" is not a number");
    return v;
}

std::vector<int> ParseModes(const std::string& text) {
    std::vector<int> modes;
    for (const std::string& item : SplitList("--modes", text)) {
        const int m = ParseInt("--modes", item);
        if (m < 0 || m > 2)
            Fail("--modes: " + item + " is not a charging mode (0 pulsed, 1 grid decoupling, 2 aggressive)");
        modes.push_back(m);
    }
    return modes;
}

std::vector<TSocWindow> ParseSocWindows(const std::string& text) {
    std::vector<TSocWindow> windows;
    for (const std::string& item : SplitList("--soc", text)) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos) Fail("--soc: \"" + item + "\" is not INIT:TARGET (e.g. 20:80)");
        TSocWindow w{ParseNumber("--soc", item.substr(0, colon)), ParseNumber("--soc", item.substr(colon + 1))};
        if (w.InitPct < 0 || w.InitPct > 100 || w.TargetPct < 0 || w.TargetPct > 100)
            Fail("--soc: " + item + " lies outside 0..100 %");
        if (w.InitPct >= w.TargetPct) Fail("--soc: " + item + ": the initial SOC must be below the target SOC");
        windows.push_back(w);
    }
    return windows;
}

std::vector<std::optional<double>> ParseCRates(const std::string& text) {
    std::vector<std::optional<double>> rates;
    for (const std::string& item : SplitList("--c-rate", text)) {
        const double v = ParseNumber("--c-rate", item);
        if (v <= 0) Fail("--c-rate: " + item + " must be positive");
        rates.push_back(v);
    }
    return rates;
}

std::vector<double> ParseMinutes(const std::string& text) {
    std::vector<double> minutes;
    for (const std::string& item : SplitList("--minutes", text)) {
        if (SameText(item, "auto")) {
            minutes.push_back(0);
            continue;
        }
        const double v = ParseNumber("--minutes", item);
        if (v <= 0) Fail("--minutes: " + item + " must be positive (or auto for the window's own estimate)");
        if (v > kMaxMinutes) Fail("--minutes: " + item + " is longer than a week");
        minutes.push_back(v);
    }
    return minutes;
}

std::vector<double> ParseTimeSteps(const std::string& text) {
    std::vector<double> steps;
    for (const std::string& item : SplitList("--dt-ms", text)) {
        const double v = ParseNumber("--dt-ms", item);
        if (v <= 0) Fail("--dt-ms: " + item + " must be positive");
        if (v < kMinDtMs || v > kMaxDtMs) Fail("--dt-ms: " + item + " lies outside 0.1..20 ms");
        steps.push_back(v);
    }
    return steps;
}

const std::vector<TPatternPage>& PatternPages() {
    static const std::vector<TPatternPage> pages = [] {
        std::vector<TPatternPage> v;
        for (const TPatternKindInfo& k : PatternKinds()) v.push_back({k.Name, k.Tab, k.Caption});
        return v;
    }();
    return pages;
}

std::string PatternControl(const std::string& name) {
    for (const TPatternPage& p : PatternPages())
        if (name == p.Name) return p.Control;
    return {};
}

std::vector<std::string> ParsePatterns(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& item : SplitList("--pattern", text)) {
        const std::string key = Squeeze(item);
        const auto& pages = PatternPages();
        // The name or the tab's own caption (the sine tab's is spelled "Sinisoidal").
        auto it = std::find_if(pages.begin(), pages.end(),
                               [&](const TPatternPage& p) { return Squeeze(p.Name) == key || Squeeze(p.Caption) == key; });
        if (it == pages.end()) {
            std::string known;
            for (const TPatternPage& p : pages) known += (known.empty() ? "" : ", ") + std::string(p.Name);
            Fail("--pattern: unknown pattern \"" + item + "\" (one of: " + known + ")");
        }
        names.push_back(it->Name);
    }
    return names;
}

TShard ParseShard(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) Fail("--shard: \"" + text + "\" is not K/N (e.g. 2/8)");
    TShard s;
    s.K = ParseInt("--shard", text.substr(0, slash));
    s.N = ParseInt("--shard", text.substr(slash + 1));
    if (s.N < 1 || s.K < 1 || s.K > s.N) Fail("--shard: " + text + ": K must lie in 1..N");
    return s;
}

std::optional<double> ParseILimitMax(const std::string& text) {
    if (SameText(Trim(text), "pack")) return std::nullopt;
    const double a = ParseNumber("--i-limit-max", text);
    // Below 1 A a run takes the pack's figure anyway; say "pack" for that.
    if (a < 1 || a > kMaxILimitA)
        Fail("--i-limit-max: " + Trim(text) + " is not pack or a current of 1.." + FormatInv("%.0f", kMaxILimitA) + " A");
    return a;
}

bool ParseCurve(const std::string& text) {
    const std::string t = Trim(text);
    if (SameText(t, "on")) return true;
    if (SameText(t, "off")) return false;
    Fail("--curve: \"" + text + "\" is not on or off");
}
