#include "docs/SimNormalize.h"

#include <memory>

#include "docs/UiSnapshot.h"
#include "docs/uSimJson.h"

void NormalizeSimRoot(TSimRoot* S) {
    if (!S) return;
    if (!S->FTimebase) S->FTimebase = std::make_unique<TSimTimebase>();
    if (!S->FLimits) S->FLimits = std::make_unique<TSimLimits>();
    if (!S->FTargets) S->FTargets = std::make_unique<TSimTargets>();
    if (!S->FSteps) S->FSteps = std::make_unique<TSimSteps>();
    // A file may set "refs" to null; the references are needed, so it gets the seed ones.
    if (!S->FRefs) S->FRefs = std::make_unique<TSimRefs>();

    // Not-a-number values compare false and stay as they are.
    auto positive = [](double& v, double def) {
        if (v <= 0) v = def;
    };
    positive(S->FTimebase->FFsHz, 1000);
    positive(S->FTimebase->FTTotalS, 3600);
    positive(S->FLimits->FImaxA, 120);
    positive(S->FLimits->FVmaxV, 4.2);
    positive(S->FLimits->FTmaxC, 55);
    positive(S->FTargets->FCVLiteHystmV, 15);

    TSimRefs& r = *S->FRefs;
    if (r.FPatternFile.empty()) r.FPatternFile = SEED_PATTERN_FILE;
    if (r.FChemFile.empty()) r.FChemFile = SEED_CHEM_FILE;
    if (r.FDefaultsFile.empty()) r.FDefaultsFile = SEED_DEFAULTS_FILE;
    if (r.FCalFile.empty()) r.FCalFile = SEED_CAL_FILE;

    if (!S->FSteps->FCurrent) S->FSteps->FCurrent = std::make_unique<TObjectList<TCurrentStep>>();
    auto& cur = *S->FSteps->FCurrent;
    if (cur.IsEmpty()) {
        TCurrentStep& cc = cur.Add();
        cc.FIMode = "CC";
        cc.FIValueA = 60;
        cc.FDurationS = 1800;
        TCurrentStep& cv = cur.Add();
        cv.FIMode = "CV-lite";
        cv.FVTargetV = 3.6;
        cv.FHystmV = 15;
        cv.FDurationS = 1800;
    }
}
