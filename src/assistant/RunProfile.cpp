#include "assistant/RunProfile.h"

#include <algorithm>
#include <cmath>

TRunProfile MeasureRunProfile(std::span<const double> I, std::span<const double> V) {
    TRunProfile p;
    const size_t n = std::min(I.size(), V.size());
    if (n == 0) return p;
    double sumI = 0;
    double iMin = 1e18;
    Fixed4 sumSq, sumV;
    for (size_t k = 0; k < n; ++k) {
        sumI += I[k];
        p.IPeak = std::max(p.IPeak, I[k]);
        iMin = std::min(iMin, I[k]);
        sumSq += Fixed4(I[k] * I[k]);
        sumV += Fixed4(V[k]);
    }
    p.IMin = iMin;
    p.IAvg = sumI / double(n);
    p.IRms = Fixed4(std::sqrt(sumSq.ToDouble() / double(n)));
    p.VAvg = sumV / Fixed4(static_cast<int>(n));
    if (p.IAvg > 0) {
        p.Crest = p.IPeak / p.IAvg;
        p.Ripple = (p.IPeak - p.IMin) / p.IAvg * 100;
    }
    return p;
}

std::string InsertRunScopeLine(const std::string& prompt, const std::string& reason) {
    const size_t soc = prompt.find("\nSOC: ");
    if (soc == std::string::npos) return prompt;
    const size_t end = prompt.find('\n', soc + 1);
    if (end == std::string::npos) return prompt;
    return prompt.substr(0, end + 1) + "Run: " + reason +
           " -- the SOC window above was not charged; treat any comparison with CC/CV as an estimate\n" +
           prompt.substr(end + 1);
}
