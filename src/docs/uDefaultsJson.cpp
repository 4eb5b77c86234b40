/*
 * Builds the defaults document for one lab rig: a fresh TDefaultsRoot, whose constructor already
 * allocates its four sections, gets fixed card names, limits and logging settings.
 */
#include "docs/uDefaultsJson.h"

std::unique_ptr<TDefaultsRoot> TDefaultsRoot::CreateLabRigV1() {
    auto d = std::make_unique<TDefaultsRoot>();
    // Only these fields are set; the schema and version keep the class defaults.
    d->FIOStack->FAOWaveform = "PCI-1721";
    d->FIOStack->FAOVref = "PCI-1724";
    d->FIOStack->FAFeedback = "PCI-1713";
    d->FIOStack->FSlewLimit_A_per_s = 200.0;
    d->FIOStack->FUpdatePeriod_ms = 10;
    d->FModes->FCC_CV_Lite = true;
    d->FModes->FModeSwitchGuard_ms = 100;
    d->FSafety->FOcp_A = 130.0;
    d->FSafety->FOvp_V = 4.0;
    d->FSafety->FOtp_C = 60.0;
    d->FSafety->FWatchdog_ms = 200;
    d->FLogging->FWaveform = true;
    d->FLogging->FStatsInterval_s = 1.0;
    d->FLogging->FOutDir = "./logs/";
    return d;
}
