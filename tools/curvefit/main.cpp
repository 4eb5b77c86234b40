// wqsim-curvefit: fits the charge-curve model to the published curves of the catalogue and
// shows how well it holds on vehicles it has not seen.
//
//   build/wqsim-curvefit [--catalogue FILE] [--sessions FILE] [--check]
//
// Prints the fitted parameters of every class (and the lines to paste into
// CurveModelParams), each published curve's 10 -> 80 % time against the session times its
// sources state, and the leave-one-out table: every distinct curve is left out in turn, the
// classes are fitted again without it, and the model's 10 -> 80 % time for its pack is set
// beside the vehicle's measured time. --check exits with 1 when the committed parameters are
// not (within 1 %) as good a fit as the fit of the shipped curves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TextFile.h"
#include "packs/uChargeCurveFit.h"

namespace {

struct TSession {
    std::string Kind;
    double From = 0, To = 0, Minutes = 0;
    std::string Source;
};

const char* FamilyName(TChemFamily f) {
    switch (f) {
        case TChemFamily::LFP: return "LFP";
        case TChemFamily::LTO: return "LTO";
        case TChemFamily::NMC: break;
    }
    return "NMC";
}

std::string ClassName(TChemFamily f, bool v800) { return std::string(FamilyName(f)) + (v800 ? " 800 V" : " 400 V"); }

double Minutes1080(const TChargeCurvePoints& c, double kWh) { return CurveTime(c, kWh, 10, 80).Minutes; }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Usage() { std::fprintf(stderr, "usage: wqsim-curvefit [--catalogue FILE] [--sessions FILE] [--check]\n"); }

}  // namespace

int main(int argc, char** argv) {
    std::string catalogue = WQSIM_SOURCE_DIR "/data/VehiclePacks.json";
    std::string sessionsFile = WQSIM_SOURCE_DIR "/tools/chargecurves/measured_sessions.json";
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--catalogue") && i + 1 < argc) catalogue = argv[++i];
        else if (!std::strcmp(argv[i], "--sessions") && i + 1 < argc) sessionsFile = argv[++i];
        else if (!std::strcmp(argv[i], "--check")) check = true;
        else return Usage(), 2;
    }

    std::vector<TVehiclePack> packs;
    std::map<std::string, std::vector<TSession>> sessionsByPack;
    try {
        if (!ParseVehiclePackCatalogue(ReadTextFile(catalogue), catalogue, packs)) {
            std::fprintf(stderr, "%s: not a JSON catalogue\n", catalogue.c_str());
            return 2;
        }
        const nlohmann::json js = nlohmann::json::parse(ReadTextFile(sessionsFile));
        for (const nlohmann::json& s : js.at("sessions"))
            sessionsByPack[s.at("pack_id").get<std::string>()].push_back(
                {s.at("kind").get<std::string>(), s.at("from_pct").get<double>(), s.at("to_pct").get<double>(),
                 s.at("minutes").get<double>(), s.at("source").get<std::string>()});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    const std::vector<TCurveFitSample> samples = CurveFitSamples(packs);
    // Trims sharing each sample's curve, and the sessions stated for any of them.
    std::map<std::string, std::vector<std::string>> trimsOf;
    std::map<std::string, std::vector<TSession>> sessionsOf;
    for (const TVehiclePack& p : packs) {
        if (p.ChargeCurve.empty()) continue;
        for (const TCurveFitSample& s : samples) {
            if (s.Curve != p.ChargeCurve) continue;
            trimsOf[s.Name].push_back(p.PackID);
            for (const TSession& ss : sessionsByPack[p.PackID]) sessionsOf[s.Name].push_back(ss);
        }
    }
    size_t trims = 0;
    for (const auto& [name, list] : trimsOf) trims += list.size();
    std::printf("%zu trims carry a published curve; %zu distinct curves are fitted.\n\n", trims, samples.size());

    // ---- the fit ----------------------------------------------------------------------------
    const std::vector<TCurveClassFit> fits = FitCurveModelClasses(samples);
    std::printf("Fitted parameters (knee %% at 2 C, knee slope %%/C, taper exponent, floor C):\n");
    bool stale = false;
    for (const TCurveClassFit& c : fits) {
        const TCurveModelParams& p = c.Params;
        const TCurveModelParams committed = CurveModelParams(c.Family, c.V800);
        const double lossFit = CurveFitLoss(c.Basis, p), lossNow = CurveFitLoss(c.Basis, committed);
        const bool ok = lossNow <= lossFit * 1.01 + 1e-9;
        stale |= !ok;
        std::printf("  %-10s %6.1f %6.2f %6.3f %6.3f  loss %.4f (committed %.4f%s)  %s\n", ClassName(c.Family, c.V800).c_str(),
                    p.KneeAt2C, p.KneeSlope, p.TaperExp, p.FloorC, lossFit, lossNow, ok ? "" : ", STALE", c.How.c_str());
    }
    std::printf("\nFor CurveModelParams:\n");
    for (const TCurveClassFit& c : fits)
        std::printf("  %-10s {%.1f, %.2f, %.3f, %.3f}\n", ClassName(c.Family, c.V800).c_str(), c.Params.KneeAt2C,
                    c.Params.KneeSlope, c.Params.TaperExp, c.Params.FloorC);

    // ---- published curves against the sessions their sources state -----------------------------
    std::printf("\nPublished curves: curve time against stated session times (curve time counts no losses)\n");
    std::printf("  %-48s %8s  %-9s %8s %8s %7s  %s\n", "pack (trims sharing the curve)", "10-80min", "window", "stated",
                "curve", "gap", "kind: source");
    for (const TCurveFitSample& s : samples) {
        const std::string who = s.Name + " (" + std::to_string(trimsOf[s.Name].size()) + ")";
        const double t1080 = Minutes1080(s.Curve, s.In.UsableKWh);
        const std::vector<TSession>& list = sessionsOf[s.Name];
        if (list.empty()) std::printf("  %-48s %8.1f  %-9s\n", who.c_str(), t1080, "none");
        for (size_t i = 0; i < list.size(); ++i) {
            const TSession& ss = list[i];
            const double curve = CurveTime(s.Curve, s.In.UsableKWh, ss.From, ss.To).Minutes;
            const std::string window = std::to_string(static_cast<int>(ss.From)) + "-" + std::to_string(static_cast<int>(ss.To));
            char t[16] = "";
            if (i == 0) std::snprintf(t, sizeof t, "%.1f", t1080);
            std::printf("  %-48s %8s  %-9s %8.1f %8.1f %+6.0f%%  %s: %s\n", i ? "" : who.c_str(), t, window.c_str(),
                        ss.Minutes, curve, 100 * (ss.Minutes / curve - 1), ss.Kind.c_str(), ss.Source.c_str());
        }
    }

    // ---- leave one out ------------------------------------------------------------------------
    std::printf("\nLeave-one-out: model fitted without the vehicle, 10 -> 80 %% minutes for its catalogue pack\n");
    std::printf("  %-44s %-10s %6s %6s %6s %8s %8s %7s %8s\n", "pack", "class", "kWh", "peakkW", "volts", "measured", "model",
                "error", "all-fit");
    std::vector<double> errs, inSample;
    for (size_t i = 0; i < samples.size(); ++i) {
        std::vector<TCurveFitSample> rest = samples;
        rest.erase(rest.begin() + static_cast<long>(i));
        const TCurveFitSample& s = samples[i];
        const std::vector<TCurveClassFit> without = FitCurveModelClasses(rest);
        const double model = Minutes1080(ModelChargeCurve(s.In, CurveClassOf(without, s.In).Params), s.In.UsableKWh);
        double measured = Minutes1080(s.Curve, s.In.UsableKWh);
        const char* which = "curve";
        for (const TSession& ss : sessionsOf[s.Name])
            if (ss.Kind == "measured" && ss.From == 10 && ss.To == 80) measured = ss.Minutes, which = "session";
        const double err = 100 * (model / measured - 1);
        // The committed model, fitted with this vehicle among the curves, for comparison.
        const double all = 100 * (Minutes1080(ModelChargeCurve(s.In), s.In.UsableKWh) / measured - 1);
        errs.push_back(std::fabs(err));
        inSample.push_back(std::fabs(all));
        std::printf("  %-44s %-10s %6.1f %6.0f %6.0f %6.1f %-1.1s %8.1f %+6.1f%% %+7.1f%%\n", s.Name.c_str(),
                    ClassName(ChemFamilyOf(s.In.ChemHint), Is800VClass(s.In.NominalV)).c_str(), s.In.UsableKWh,
                    s.In.PeakKW, s.In.NominalV, measured, which, model, err, all);
    }
    double mean = 0;
    for (double e : errs) mean += e / static_cast<double>(errs.size());
    std::printf("  (measured: s = stated 10 -> 80 %% session, c = the published curve's own 10 -> 80 %% time;\n"
                "   all-fit: the committed parameters, fitted with the vehicle among the curves)\n");
    std::printf("  leave-one-out: mean absolute error %.1f %%, median %.1f %%, worst %.1f %% over %zu vehicles\n", mean,
                Median(errs), errs.empty() ? 0.0 : *std::max_element(errs.begin(), errs.end()), errs.size());
    std::printf("  all-fit:       median %.1f %%, worst %.1f %%\n", Median(inSample),
                inSample.empty() ? 0.0 : *std::max_element(inSample.begin(), inSample.end()));

    if (check && stale) {
        std::fprintf(stderr, "the committed CurveModelParams are not the fit of the shipped curves\n");
        return 1;
    }
    return 0;
}
