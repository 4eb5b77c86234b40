#include "session/uSessionLength.h"

#include <algorithm>

double EstimateSessionSecs(const TSessionLengthInputs& in) {
    const int n = in.ActiveSources;
    const double Q = PackChargeAs(in.Pack);
    const double init = std::clamp(in.InitSocPct, 0.0, 99.0);
    const double target = std::clamp(in.TargetSocPct, 1.0, 100.0);
    const double dSoc = (target - init) / 100.0;
    double mean;
    if (in.TemplateMean && in.RefAvgA > 1e-9) {
        mean = in.RefAvgA * n;
    } else {
        const double perPS = in.TemplateImaxA > 0 ? in.TemplateImaxA : PackPeakCurrentPerSourceA(in.Pack, n);
        mean = perPS * n * 0.65;
    }
    const double secs = mean > 0 ? dSoc * Q / mean * 1.5 : 3600;
    return std::max(secs, 60.0);
}
