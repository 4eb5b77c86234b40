#pragma once
// The measured current profile of a finished run, as the post-run analysis reports it.
#include <span>

#include "common/Fixed4.h"

struct TRunProfile {
    double IAvg = 0;
    double IPeak = 0;   // largest current, starting from 0
    double IMin = 0;    // smallest current (0 for an empty run)
    Fixed4 IRms;        // square root of the mean of the squares (four-decimal sum)
    double Crest = 0;   // IPeak / IAvg, 0 without a positive mean
    double Ripple = 0;  // (IPeak - IMin) / IAvg x 100, 0 without a positive mean
    Fixed4 VAvg;        // mean voltage (four-decimal sum)
};

// Over the first min(I.size(), V.size()) samples.
TRunProfile MeasureRunProfile(std::span<const double> I, std::span<const double> V);
