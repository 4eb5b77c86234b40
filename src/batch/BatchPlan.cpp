#include "batch/BatchPlan.h"

#include <algorithm>
#include <filesystem>

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"

namespace {

[[noreturn]] void Fail(const std::string& message) { throw TBatchInputError(message); }

TWQDistConfig LoadBase(const std::string& path) {
    if (path.empty()) return TWQDistJson::DefaultConfig();
    const std::string where = "base file " + path;
    if (!FileExists(path)) Fail(where + ": not found");
    TWQDistConfig c;
    try {
        if (!TWQDistJson::LoadFromFile(path, c)) Fail(where + ": not a dist-session file (not JSON)");
    } catch (const TBatchInputError&) {
        throw;
    } catch (const std::exception& e) {
        Fail(where + ": " + e.what());
    }
    return c;
}

std::vector<TVehiclePack> LoadCatalogue(const std::string& path) {
    const std::string where = "pack catalogue " + path;
    if (!FileExists(path)) Fail(where + ": not found");
    std::vector<TVehiclePack> packs;
    try {
        if (!ParseVehiclePackCatalogue(ReadTextFile(path), path, packs)) Fail(where + ": not JSON");
    } catch (const TBatchInputError&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (packs.empty()) Fail(where + ": holds no packs");
    return packs;
}

bool Listed(const std::vector<std::string>& names, const std::string& value) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, value); });
}

std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
    return s;
}

// --packs, then the --make / --model filters; without any of them the base's pack.
std::vector<TBatchPack> SelectPacks(const std::map<std::string, std::string>& sweep,
                                    const std::vector<TVehiclePack>& catalogue, const TWQDistConfig& base) {
    const auto text = [&](const char* key) {
        auto it = sweep.find(key);
        return it == sweep.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
    };
    const auto packs = text("packs"), make = text("make"), model = text("model");

    std::vector<TVehiclePack> chosen;
    if (packs && !SameText(Trim(*packs), "all")) {
        std::vector<std::string> unknown;
        for (const std::string& id : SplitList("--packs", *packs)) {
            auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                   [&](const TVehiclePack& p) { return SameText(p.PackID, id); });
            if (it == catalogue.end()) unknown.push_back(id);
            else chosen.push_back(*it);
        }
        if (!unknown.empty()) Fail("--packs: unknown pack id(s): " + Joined(unknown) + " (see --list-packs)");
    } else if (packs || make || model) {
        chosen = catalogue;
    } else {
        if (base.PackMake.empty()) Fail("no pack chosen: give --packs, --make/--model or a --base file that names a pack");
        for (const TVehiclePack& p : catalogue)
            if (SameText(p.Make, base.PackMake) && SameText(p.ModelName, base.PackModel) &&
                SameText(VariantLabel(p), base.PackVariant)) {
                chosen.push_back(p);
                break;
            }
        if (chosen.empty())
            Fail("the base file's pack \"" + base.PackMake + " / " + base.PackModel + " / " + base.PackVariant +
                 "\" is not in the catalogue");
    }
    if (make) {
        const auto makes = SplitList("--make", *make);
        std::erase_if(chosen, [&](const TVehiclePack& p) { return !Listed(makes, p.Make); });
    }
    if (model) {
        const auto models = SplitList("--model", *model);
        std::erase_if(chosen, [&](const TVehiclePack& p) { return !Listed(models, p.ModelName); });
    }
    if (chosen.empty())
        Fail("no pack matches" + std::string(make ? " --make " + *make : "") + (model ? " --model " + *model : ""));

    std::vector<TBatchPack> out;
    for (const TVehiclePack& p : chosen) out.push_back(BatchPackOf(p));
    return out;
}

}  // namespace

TBatchPack BatchPackOf(const TVehiclePack& p) {
    return {p.PackID, p.Make, p.ModelName, VariantLabel(p), p.ChemHint};
}

TBatchPlan PlanBatch(const TBatchOptions& o, const std::string& programDir, int cores) {
    TBatchPlan plan;
    plan.Base = LoadBase(o.Base);

    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    plan.CataloguePath = !o.Catalogue.empty() ? o.Catalogue : VehiclePackDefaultPath(programDir, ec ? "" : cwd.string());
    plan.Catalogue = LoadCatalogue(plan.CataloguePath);
    plan.ListPacks = o.ListPacks;
    if (plan.ListPacks) return plan;

    const auto has = [&](const char* key) { return o.Sweep.count(key) > 0; };
    const auto at = [&](const char* key) { return o.Sweep.at(key); };
    TSweepAxes& a = plan.Axes;
    a.Packs = SelectPacks(o.Sweep, plan.Catalogue, plan.Base);
    a.Modes = has("modes") ? ParseModes(at("modes")) : std::vector<int>{plan.Base.WQCMode};
    if (has("soc")) {
        a.Soc = ParseSocWindows(at("soc"));
    } else {
        const TSocWindow w{plan.Base.InitSOC, plan.Base.TargetSOC};
        if (!(w.InitPct >= 0 && w.TargetPct <= 100 && w.InitPct < w.TargetPct))
            Fail("the base file's SOC window " + FormatFloat("0.##", w.InitPct) + ":" + FormatFloat("0.##", w.TargetPct) +
                 " is not a window within 0..100 %; give --soc");
        a.Soc = {w};
    }
    a.CRates = has("c-rate") ? ParseCRates(at("c-rate")) : std::vector<std::optional<double>>{std::nullopt};
    a.Patterns = has("pattern") ? ParsePatterns(at("pattern")) : std::vector<std::string>{""};
    a.Minutes = has("minutes") ? ParseMinutes(at("minutes")) : std::vector<double>{60};
    a.DtMs = has("dt-ms") ? ParseTimeSteps(at("dt-ms")) : std::vector<double>{1};
    plan.ILimitMaxA = has("i-limit-max") ? ParseILimitMax(at("i-limit-max")) : std::nullopt;
    plan.FollowCurve = has("curve") && ParseCurve(at("curve"));

    plan.Shard = o.Shard.empty() ? TShard{} : ParseShard(o.Shard);
    plan.Total = SweepSize(a);
    const int64_t mine = ShardSize(plan.Total, plan.Shard);
    if (mine > kMaxCases)
        Fail("the sweep asks for " + std::to_string(mine) + " cases in one run, more than " +
             std::to_string(kMaxCases) + "; narrow it or split it with --shard");
    if (mine == 0) Fail("shard " + o.Shard + " holds no case (the sweep has " + std::to_string(plan.Total) + ")");
    plan.Cases = ShardCases(a, plan.Shard);

    plan.Out = o.Out;
    plan.PdfDir = o.PdfDir;
    plan.Jobs = int(std::clamp<int64_t>(o.Jobs > 0 ? o.Jobs : std::max(cores, 1), 1, int64_t(plan.Cases.size())));
    plan.Header = o.Header < 0 ? plan.Shard.K == 1 : o.Header == 1;
    plan.Quiet = o.Quiet;
    return plan;
}
