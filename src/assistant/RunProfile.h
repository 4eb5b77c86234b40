#pragma once
// The measured current profile of a finished run, as the post-run analysis reports it.
#include <span>
#include <string>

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

// The post-run prompt with one line after its "SOC: ..." line saying why the run's window and
// time are no charge of that window ("Run: ended at 26% SOC, short of 80% -- ..."), so the
// model does not read a comparison with CC/CV from it. The prompt as it is when it has no
// such line.
std::string InsertRunScopeLine(const std::string& prompt, const std::string& reason);
