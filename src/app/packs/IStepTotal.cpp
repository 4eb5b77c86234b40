// Total target current of the enabled sources: the value the one-step current schedule
// ("0,0; 0.3,<total>") holds after the first 0.3 minutes.
#include <algorithm>
#include <numeric>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "ui/EditValues.h"

double TFormPreview::CalcIStepTotal(int nAct) {
    if (nAct <= 0) return 0;  // no sources, no current (and no division by zero below)

    // A chemistry template plays its normalised table between the custom-pattern scale.
    if (FChemValid && FChemLUT.size() > 1) {
        const double lutAvg = std::accumulate(FChemLUT.begin(), FChemLUT.end(), 0.0) / double(FChemLUT.size());
        const double scMin = EditF(EdLUTMin, FChemImin);
        double scMax = EditF(EdLUTMax, FChemImax);
        if (ImaxLim > 1e-9 && scMax > ImaxLim) scMax = ImaxLim;
        return (scMin + lutAvg * (scMax - scMin)) * nAct;
    }
    // With a pack: 70 % of its per-source CC current. The previewed pattern's mean counts when
    // it asks for more; a pattern drawn at a few amperes must not keep a pack from charging.
    double packTotal = 0;
    if (FPackLoaded) {
        const double iBase = FChemImax > 0 ? FChemImax : PackPeakCurrentPerSourceA(FActivePack, nAct);
        packTotal = 0.7 * iBase * nAct;
    }
    // Otherwise the mean of the previewed pattern, per source.
    if (FrefAvgA > 1e-9) return std::max(FrefAvgA * nAct, packTotal);
    return packTotal;
}

void TFormPreview::WriteIStep(int nAct) {
    if (edtIStep) edtIStep->SetText(FormatInv("0,0; %.1f,%.0f", 0.3, CalcIStepTotal(nAct)));
}
