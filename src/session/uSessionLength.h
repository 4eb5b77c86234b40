#pragma once
#include "packs/uVehiclePackJson.h"
// Session length of a run with a pack: long enough to take the pack from the initial to the
// target state of charge at the expected mean current, with margin.

struct TSessionLengthInputs {
    TVehiclePack Pack;           // usable energy, voltage and peak power
    double InitSocPct = 20;      // limited to 0..99
    double TargetSocPct = 80;    // limited to 1..100
    int ActiveSources = 4;
    // Mean total current: the reference wave's mean per source when a template is loaded,
    // else 65 % of the per-source limit (the template's, or the pack's power at its voltage).
    bool TemplateMean = false;
    double RefAvgA = 0;
    double TemplateImaxA = 0;
};

// Seconds: 1.5 x the charge to add over the mean current, at least 60 s; 3600 s without a
// mean current.
double EstimateSessionSecs(const TSessionLengthInputs& in);
