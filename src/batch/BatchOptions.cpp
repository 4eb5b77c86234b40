#include "batch/BatchOptions.h"

#include <algorithm>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "batch/Sweep.h"
#include "common/TextFile.h"

namespace {

constexpr const char* kDescription =
    "Runs charging sessions headless at full speed over a sweep of packs, modes, SOC windows,\n"
    "C-rates, patterns, session lengths and time steps, and writes one CSV row per case.\n"
    "Lists are comma-separated; every combination is one case, numbered from 1.\n";

constexpr const char* kFooter =
    "Session length: --minutes N ends a run after N simulated minutes (default 60); --minutes auto\n"
    "keeps the length the window estimates from the pack and the SOC window. A run still ends\n"
    "early when the target SOC is reached.\n"
    "Time step: --dt-ms is the response time of the sources (the window's edtFs); the run steps\n"
    "with it, so it is both the filter time constant and the step (0.1..20 ms, default 1).\n"
    "Current limit: --i-limit-max pack keeps the pack's per-source maximum that Apply Pack puts in\n"
    "I Limit Max (A); a number of amperes is typed there instead, for every case.\n"
    "Charge curve: --curve on makes every run follow its pack's charge curve (published, else the\n"
    "model's); off runs as the window does by default. Either way the rows give the curve's time.\n"
    "Rows are written as cases finish (in finishing order when --jobs > 1; sort by case_id).\n"
    "Exit status: 0 all cases ran, 1 a case failed (its row says why), 2 bad input.";

std::string Describe(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

}  // namespace

const std::vector<std::string>& SweepKeys() {
    static const std::vector<std::string> keys = {"base",    "packs",   "make",    "model",   "modes",       "soc",
                                                  "c-rate",  "pattern", "minutes", "dt-ms",   "i-limit-max", "curve"};
    return keys;
}

std::map<std::string, std::string> ReadSweepFile(const std::string& path) {
    const std::string where = "sweep file " + path;
    if (!FileExists(path)) throw TBatchInputError(where + ": not found");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(ReadTextFile(path));
    } catch (const nlohmann::json::exception& e) {
        throw TBatchInputError(where + ": not valid JSON (" + e.what() + ")");
    } catch (const std::exception& e) {
        throw TBatchInputError(where + ": " + e.what());
    }
    if (!doc.is_object()) throw TBatchInputError(where + ": expected a JSON object of option names");
    std::map<std::string, std::string> out;
    const auto& keys = SweepKeys();
    for (const auto& [key, value] : doc.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string known;
            for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
            throw TBatchInputError(where + ": unknown key \"" + key + "\" (known: " + known + ")");
        }
        std::string text;
        if (value.is_array()) {
            for (const auto& item : value) {
                const std::string s = Describe(item);
                if (s.empty()) throw TBatchInputError(where + ": \"" + key + "\" lists something that is not a string or number");
                text += (text.empty() ? "" : ",") + s;
            }
        } else {
            text = Describe(value);
        }
        if (text.empty()) throw TBatchInputError(where + ": \"" + key + "\" must be a string, a number or a list of them");
        out[key] = text;
    }
    return out;
}

TBatchOptions ParseBatchArgs(const std::vector<std::string>& args) {
    TBatchOptions o;
    CLI::App app(kDescription, "wqsim-batch");
    app.footer(kFooter);
    app.get_formatter()->column_width(30);

    app.add_option("--base", o.Base, "Dist-session file (.wqdist) every case starts from (default: built-in defaults)");
    app.add_option("--sweep", o.SweepFile, "JSON file with the sweep; keys as the options (base, packs, modes, ...)");
    app.add_option("--catalogue", o.Catalogue, "Pack catalogue (default: the one beside the program, as the window uses)");
    std::map<std::string, std::string> cli;
    auto sweepOpt = [&](const std::string& key, const std::string& help) {
        app.add_option("--" + key, cli[key], help);
    };
    sweepOpt("packs", "\"all\" or pack ids (default: the base file's pack)");
    sweepOpt("make", "Only packs of these makes");
    sweepOpt("model", "Only packs of these models");
    sweepOpt("modes", "Charging modes: 0 pulsed, 1 grid decoupling, 2 aggressive (default: the base's)");
    sweepOpt("soc", "SOC windows INIT:TARGET in % (default: the base's)");
    sweepOpt("c-rate", "Mega Charge C-rate (edtMegaC; used by mode 2)");
    sweepOpt("pattern", "Pattern page selected after the mode (e.g. Sinusoidal, Trapezoid, \"Custom LUT\", CC_CV)");
    sweepOpt("minutes", "Session length in simulated minutes, or auto (default 60)");
    sweepOpt("dt-ms", "Time step / response time in ms, 0.1..20 (default 1)");
    sweepOpt("i-limit-max", "I Limit Max (A) of every case: pack (the pack's per-source maximum, default) or amperes");
    sweepOpt("curve", "on: every run follows its pack's charge curve; off (default): as the window runs");
    app.add_option("--out", o.Out, "CSV file, - for standard output (default: standard output)");
    app.add_option("--pdf-dir", o.PdfDir, "Also write each case's PDF report into this folder");
    app.add_option("--jobs", o.Jobs, "Worker processes (default: one per core)");
    app.add_option("--shard", o.Shard, "Run shard K of N: the cases whose (id-1) % N == K-1");
    bool header = false, noHeader = false;
    app.add_flag("--header", header, "Write the header line (default: only shard 1 does)")
        ->excludes(app.add_flag("--no-header", noHeader, "Never write the header line"));
    app.add_flag("--quiet", o.Quiet, "No progress on stderr");
    app.add_flag("--list-packs", o.ListPacks, "Print the catalogue's packs as CSV and stop");

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        o.Help = app.help();
        return o;
    } catch (const CLI::ParseError& e) {
        throw TBatchInputError(e.what());
    }
    if (header) o.Header = 1;
    if (noHeader) o.Header = 0;
    if (app.count("--jobs") && o.Jobs < 1) throw TBatchInputError("--jobs: must be at least 1");

    if (!o.SweepFile.empty()) o.Sweep = ReadSweepFile(o.SweepFile);
    if (auto it = o.Sweep.find("base"); it != o.Sweep.end()) {
        if (o.Base.empty()) o.Base = it->second;
        o.Sweep.erase(it);
    }
    for (const auto& [key, text] : cli)
        if (app.count("--" + key)) o.Sweep[key] = text;
    if (o.Out == "-") o.Out.clear();  // standard output, as without --out
    return o;
}
