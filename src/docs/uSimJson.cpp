/*
 * Builds the v1.1 session preset by overwriting the zero defaults of a plain TSimRoot. It sets the
 * time base, limits, targets with end criteria, run flags, micro-overlay and fade times. Both
 * global ramps are preset disabled and aimed at the limits set just before.
 */
#include "docs/uSimJson.h"

namespace {
// Sets every field, so nothing from the ramp's plain construction survives. The ramp stays
// disabled, with zero step, zero start and zero up and down times.
void PresetRamp(TSimRampConfig& r, double target) {
    r.FEnabled = false;
    r.FStep = 0.0;
    r.FShape = "linear";
    r.FStartValue = 0.0;
    r.FTargetValue = target;
    r.FRampUpS = 0.0;
    r.FRampDownS = 0.0;
}
}  // namespace

std::unique_ptr<TSimRoot> TSimRoot::CreateV11() {
    auto s = std::make_unique<TSimRoot>();
    s->FTimebase->FFsHz = 1000.0;
    s->FTimebase->FTTotalS = 3600.0;
    s->FLimits->FImaxA = 120.0;
    s->FLimits->FVmaxV = 4.2;
    s->FLimits->FTmaxC = 55.0;
    s->FTargets->FSeiTargetNm = 250.0;
    s->FTargets->FCVLiteHystmV = 15.0;
    s->FTargets->FEndCriteria->FDVCellmV = 20.0;
    s->FTargets->FEndCriteria->FDRdynPct = 5.0;
    s->FTargets->FEndCriteria->FDTc = 1.0;
    // The ramps end at the limits just set.
    PresetRamp(*s->FVoltageRamp, s->FLimits->FVmaxV);
    PresetRamp(*s->FCurrentRamp, s->FLimits->FImaxA);
    s->FRunFlags->FEnableSeiModel = true;
    s->FRunFlags->FEnableThermalModel = true;
    s->FRunFlags->FRecordWaveform = true;
    s->FMicroOverlay->FEnabled = true;
    s->FMicroOverlay->FFreqHzStart = 5.0;
    s->FMicroOverlay->FFreqHzEnd = 3.0;
    s->FMicroOverlay->FAmpRatioStartPct = 3.0;
    s->FMicroOverlay->FAmpRatioEndPct = 1.0;
    s->FMicroOverlay->FZeroBased = true;
    // The same 10 s and 20 s as TRampSpec's pattern defaults.
    s->FTimebase->FRampInS = 10.0;
    s->FTimebase->FRampOutS = 20.0;
    return s;
}
