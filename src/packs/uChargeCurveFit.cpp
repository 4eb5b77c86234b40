#include "packs/uChargeCurveFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr int kBands = 9;  // 10-20 % ... 90-100 %
using TBandLogs = std::array<double, kBands>;

// Log of the minutes per band; NaN where the curve does not charge the band in finite time.
TBandLogs BandLogs(const TChargeCurvePoints& APoints, double AKWh) {
    TBandLogs out{};
    for (int b = 0; b < kBands; ++b) {
        const TCurveTime t = CurveTime(APoints, AKWh, 10.0 + 10 * b, 20.0 + 10 * b);
        out[b] = t.Finite() && t.Minutes > 0 ? std::log(t.Minutes) : std::nan("");
    }
    return out;
}

struct TPrepared {
    const TCurveFitSample* Sample;
    TBandLogs Published;
};

// A model that never finishes a band is as wrong as it gets, but must still rank below
// every finite answer for the search to leave it.
constexpr double kWorstBand = 100.0;

double Loss(const std::vector<TPrepared>& ASamples, const TCurveModelParams& AParams) {
    if (ASamples.empty()) return 0;
    double sum = 0;
    for (const TPrepared& s : ASamples) {
        const TBandLogs model = BandLogs(ModelChargeCurve(s.Sample->In, AParams), s.Sample->In.UsableKWh);
        double own = 0;
        int n = 0;
        for (int b = 0; b < kBands; ++b) {
            if (std::isnan(s.Published[b])) continue;
            const double d = std::isnan(model[b]) ? kWorstBand : model[b] - s.Published[b];
            own += d * d;
            ++n;
        }
        sum += n ? own / n : 0;
    }
    return sum / static_cast<double>(ASamples.size());
}

std::vector<TPrepared> Prepare(const std::vector<TCurveFitSample>& ASamples) {
    std::vector<TPrepared> out;
    out.reserve(ASamples.size());
    for (const TCurveFitSample& s : ASamples) out.push_back({&s, BandLogs(s.Curve, s.In.UsableKWh)});
    return out;
}

// The ranges a parameter may take: outside them the model stops meaning what its header says
// (a knee beyond the clamp, a taper that rises, a floor above a 1 C charge).
struct TRange {
    double Lo, Hi, Step;
};
constexpr TRange kKneeAt2C{5, 90, 10}, kKneeSlope{-30, 60, 5}, kTaperExp{0.1, 6, 0.3}, kFloorC{0, 1, 0.05};

using TVec = std::vector<double>;

// Plain Nelder-Mead (reflection 1, expansion 2, contraction 0.5, shrink 0.5) with a fixed
// evaluation budget, so the same input always takes the same path.
TVec NelderMead(const std::function<double(const TVec&)>& f, const TVec& x0, const TVec& step) {
    const size_t n = x0.size();
    std::vector<TVec> xs{x0};
    for (size_t i = 0; i < n; ++i) {
        TVec x = x0;
        x[i] += step[i];
        xs.push_back(x);
    }
    std::vector<double> fs;
    for (const TVec& x : xs) fs.push_back(f(x));
    auto along = [&](const TVec& c, const TVec& w, double k) {
        TVec r(n);
        for (size_t i = 0; i < n; ++i) r[i] = c[i] + k * (w[i] - c[i]);
        return r;
    };
    constexpr int kMaxEvals = 3000;
    for (int evals = static_cast<int>(n) + 1; evals < kMaxEvals;) {
        std::vector<size_t> order(n + 1);
        for (size_t i = 0; i <= n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fs[a] < fs[b]; });
        const size_t best = order.front(), worst = order.back(), second = order[n - 1];
        if (fs[worst] - fs[best] < 1e-12 * (1 + std::fabs(fs[best]))) break;
        TVec c(n, 0.0);
        for (size_t i : order)
            if (i != worst)
                for (size_t k = 0; k < n; ++k) c[k] += xs[i][k] / static_cast<double>(n);
        const TVec xr = along(c, xs[worst], -1);
        const double fr = f(xr);
        ++evals;
        if (fr < fs[best]) {
            const TVec xe = along(c, xs[worst], -2);
            const double fe = f(xe);
            ++evals;
            if (fe < fr) xs[worst] = xe, fs[worst] = fe;
            else xs[worst] = xr, fs[worst] = fr;
        } else if (fr < fs[second]) {
            xs[worst] = xr, fs[worst] = fr;
        } else {
            const bool outside = fr < fs[worst];
            const TVec xc = along(c, outside ? xr : xs[worst], 0.5);
            const double fc = f(xc);
            ++evals;
            if (fc < std::min(fr, fs[worst])) {
                xs[worst] = xc, fs[worst] = fc;
            } else {
                for (size_t i = 0; i <= n; ++i) {
                    if (i == best) continue;
                    xs[i] = along(xs[best], xs[i], 0.5);
                    fs[i] = f(xs[i]);
                    ++evals;
                }
            }
        }
    }
    return xs[static_cast<size_t>(std::min_element(fs.begin(), fs.end()) - fs.begin())];
}

struct TFreeParam {
    double TCurveModelParams::*Field;
    TRange Range;
};

std::vector<TFreeParam> FreeParams(TCurveFitFree AFree) {
    if (AFree == TCurveFitFree::KneeAndTaper)
        return {{&TCurveModelParams::KneeAt2C, kKneeAt2C}, {&TCurveModelParams::TaperExp, kTaperExp}};
    return {{&TCurveModelParams::KneeAt2C, kKneeAt2C},
            {&TCurveModelParams::KneeSlope, kKneeSlope},
            {&TCurveModelParams::TaperExp, kTaperExp},
            {&TCurveModelParams::FloorC, kFloorC}};
}

std::string Plural(size_t n) { return std::to_string(n) + (n == 1 ? " curve" : " curves"); }

}  // namespace

std::vector<TCurveFitSample> CurveFitSamples(const std::vector<TVehiclePack>& APacks) {
    std::vector<TCurveFitSample> out;
    for (const TVehiclePack& p : APacks) {
        if (p.ChargeCurve.empty()) continue;
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const TCurveFitSample& s) { return s.Curve == p.ChargeCurve; });
        if (!seen) out.push_back({p.PackID, {p.ChemHint, p.NominalV, p.EstMaxKW, p.UsableKWh}, p.ChargeCurve});
    }
    return out;
}

double CurveFitLoss(const std::vector<TCurveFitSample>& ASamples, const TCurveModelParams& AParams) {
    return Loss(Prepare(ASamples), AParams);
}

TCurveModelParams FitCurveModel(const std::vector<TCurveFitSample>& ASamples, const TCurveModelParams& AStart,
                                TCurveFitFree AFree) {
    if (ASamples.empty()) return AStart;
    const std::vector<TPrepared> prepared = Prepare(ASamples);
    const std::vector<TFreeParam> free = FreeParams(AFree);
    auto paramsOf = [&](const TVec& x) {
        TCurveModelParams p = AStart;
        for (size_t i = 0; i < free.size(); ++i) p.*free[i].Field = x[i];
        return p;
    };
    auto objective = [&](const TVec& x) {
        double outside = 0;
        for (size_t i = 0; i < free.size(); ++i)
            outside += std::max(0.0, free[i].Range.Lo - x[i]) + std::max(0.0, x[i] - free[i].Range.Hi);
        return outside > 0 ? 1e6 * (1 + outside) : Loss(prepared, paramsOf(x));
    };
    TVec x, step;
    for (const TFreeParam& fp : free) {
        x.push_back(std::clamp(AStart.*fp.Field, fp.Range.Lo, fp.Range.Hi));
        step.push_back(fp.Range.Step);
    }
    // Restarting from the best point lets a simplex that collapsed early take a fresh look.
    for (int round = 0; round < 3; ++round) x = NelderMead(objective, x, step);
    return paramsOf(x);
}

std::vector<TCurveClassFit> FitCurveModelClasses(const std::vector<TCurveFitSample>& ASamples) {
    auto of = [&](auto pred) {
        std::vector<TCurveFitSample> out;
        for (const TCurveFitSample& s : ASamples)
            if (pred(s)) out.push_back(s);
        return out;
    };
    auto fitFrom = [](const std::vector<TCurveFitSample>& own, const TCurveModelParams& base, TCurveModelParams& out,
                      const std::string& baseName) -> std::string {
        if (static_cast<int>(own.size()) >= kCurveFitAll) {
            out = FitCurveModel(own, base, TCurveFitFree::All);
            return "own fit, " + Plural(own.size());
        }
        if (static_cast<int>(own.size()) >= kCurveFitKnee) {
            out = FitCurveModel(own, base, TCurveFitFree::KneeAndTaper);
            return "knee and taper fitted to " + Plural(own.size()) + ", slope and floor of " + baseName;
        }
        out = base;
        return "shared with " + baseName + (own.empty() ? ", no curve of its own" : ", " + Plural(own.size()) + " of its own");
    };

    const std::vector<TCurveFitSample> pool400 = of([](const TCurveFitSample& s) { return !Is800VClass(s.In.NominalV); });
    const std::vector<TCurveFitSample> pool800 = of([](const TCurveFitSample& s) { return Is800VClass(s.In.NominalV); });
    // The start of every search: the first documented guesses of the model.
    const TCurveModelParams prior{45, 15, 1.3, 0.12};
    TCurveModelParams p400 = prior, p800 = prior;
    const std::string how400 = fitFrom(pool400, prior, p400, "the first guesses");
    const std::string how800 = fitFrom(pool800, p400, p800, "the 400 V pool");

    std::vector<TCurveClassFit> out;
    for (TChemFamily family : {TChemFamily::NMC, TChemFamily::LFP, TChemFamily::LTO}) {
        for (bool v800 : {false, true}) {
            TCurveClassFit c;
            c.Family = family;
            c.V800 = v800;
            const std::vector<TCurveFitSample>& pool = v800 ? pool800 : pool400;
            const std::vector<TCurveFitSample> own = of([&](const TCurveFitSample& s) {
                return ChemFamilyOf(s.In.ChemHint) == family && Is800VClass(s.In.NominalV) == v800;
            });
            const std::string poolName = v800 ? "the 800 V pool" : "the 400 V pool";
            if (own.size() == pool.size()) {
                // The class is its whole pool: its fit is the pool's.
                c.Params = v800 ? p800 : p400;
                c.How = (v800 ? how800 : how400) + " (the whole " + (v800 ? "800" : "400") + " V pool)";
                c.Basis = pool;
            } else {
                c.How = fitFrom(own, v800 ? p800 : p400, c.Params, poolName);
                c.Basis = static_cast<int>(own.size()) >= kCurveFitKnee ? own : pool;
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

const TCurveClassFit& CurveClassOf(const std::vector<TCurveClassFit>& AFits, const TCurveModelInput& AIn) {
    const TChemFamily family = ChemFamilyOf(AIn.ChemHint);
    const bool v800 = Is800VClass(AIn.NominalV);
    for (const TCurveClassFit& c : AFits)
        if (c.Family == family && c.V800 == v800) return c;
    return AFits.front();
}
