/*
 * Every section is its own class held by TSimRoot through unique_ptr and created by a default
 * member initializer, so a new root has no null section. TSimTargets owns its end criteria, and
 * TSimSteps owns two TObjectList step lists that start empty. Each JsonFields hands the fields to
 * a visitor v in declaration order, keyed by member name. Unlike the pattern document, numbers
 * default to zero and flags to false, so a plain root carries zeros until CreateV11 or a loaded
 * file fills them.
 */
#pragma once
// The session document (.wqsim, schema "wq-sim-1.1"): time base, limits, targets, model
// switches, step lists, micro-overlay, the two global ramps and the references to the
// pattern, chemistry, defaults and calibration documents. Plain constructors give the
// values a missing key leaves on load; TSimRoot::CreateV11 is the factory preset.
#include <memory>
#include <string>

#include "docs/uJsonBase.h"

class TSimMeta {
public:
    std::string FTitle;
    std::string FNotes;
    std::string FVstepText;  // the window has no voltage steps: always empty when the system writes
    std::string FIstepText;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FTitle", s.FTitle);
        v("FNotes", s.FNotes);
        v("FVstepText", s.FVstepText);
        v("FIstepText", s.FIstepText);
    }
    JSON_PROPERTY(title, FTitle)
    JSON_PROPERTY(notes, FNotes)
    JSON_PROPERTY(vstepText, FVstepText)
    JSON_PROPERTY(istepText, FIstepText)
};

// Companion documents: absolute paths or names relative to the data folder.
class TSimRefs {
public:
    // Empty after construction and after CreateV11; CreateDefaultObjectForKind fills all four with
    // the seed file names.
    std::string FPatternFile;
    std::string FChemFile;
    std::string FDefaultsFile;
    std::string FCalFile;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FPatternFile", s.FPatternFile);
        v("FChemFile", s.FChemFile);
        v("FDefaultsFile", s.FDefaultsFile);
        v("FCalFile", s.FCalFile);
    }
    JSON_PROPERTY(pattern_file, FPatternFile)
    JSON_PROPERTY(chem_file, FChemFile)
    JSON_PROPERTY(defaults_file, FDefaultsFile)
    JSON_PROPERTY(cal_file, FCalFile)
};

class TSimTimebase {
public:
    // ValidateSimOrRaise raises "Invalid timebase.fshz" unless this is above zero after
    // NormalizeSimRoot; CreateV11 sets 1000 Hz.
    double FFsHz = 0.0;      // Hz
    double FTTotalS = 0.0;   // s
    // Zero on plain construction; CreateV11 sets 10 s in and 20 s out.
    double FRampInS = 0.0;   // s, global fade-in of the reference wave
    double FRampOutS = 0.0;  // s, global fade-out

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FFsHz", s.FFsHz);
        v("FTTotalS", s.FTTotalS);
        v("FRampInS", s.FRampInS);
        v("FRampOutS", s.FRampOutS);
    }
    JSON_PROPERTY(fs_hz, FFsHz)
    JSON_PROPERTY(t_total_s, FTTotalS)
    JSON_PROPERTY(ramp_in_s, FRampInS)
    JSON_PROPERTY(ramp_out_s, FRampOutS)
};

class TSimLimits {
public:
    // ValidateSimOrRaise requires this to be above zero. CreateV11's 120 A also becomes the
    // current ramp's target, and its 4.2 V for FVmaxV becomes the voltage ramp's target.
    double FImaxA = 0.0;  // A
    double FVmaxV = 0.0;  // V
    double FTmaxC = 0.0;  // °C

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FImaxA", s.FImaxA);
        v("FVmaxV", s.FVmaxV);
        v("FTmaxC", s.FTmaxC);
    }
    JSON_PROPERTY(imax_a, FImaxA)
    JSON_PROPERTY(vmax_v, FVmaxV)
    JSON_PROPERTY(tmax_c, FTmaxC)
};

class TSimEndCriteria {
public:
    // Three different units: the preset allows 20 mV of cell voltage, 5 % of dynamic resistance
    // and 1 °C.
    double FDVCellmV = 0.0;  // mV
    double FDRdynPct = 0.0;  // %
    double FDTc = 0.0;       // °C

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FDVCellmV", s.FDVCellmV);
        v("FDRdynPct", s.FDRdynPct);
        v("FDTc", s.FDTc);
    }
    JSON_PROPERTY(dV_cell_mV, FDVCellmV)
    JSON_PROPERTY(dRdyn_pct, FDRdynPct)
    JSON_PROPERTY(dT_c, FDTc)
};

class TSimTargets {
public:
    double FSeiTargetNm = 0.0;   // nm
    // Millivolts like TBaseProfile's FCvHysteresismV; the preset sets 15 mV in both documents.
    double FCVLiteHystmV = 0.0;  // mV
    std::unique_ptr<TSimEndCriteria> FEndCriteria = std::make_unique<TSimEndCriteria>();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSeiTargetNm", s.FSeiTargetNm);
        v("FCVLiteHystmV", s.FCVLiteHystmV);
        v("FEndCriteria", s.FEndCriteria);
    }
    JSON_PROPERTY(sei_target_nm, FSeiTargetNm)
    JSON_PROPERTY(cv_lite_hysteresis_mv, FCVLiteHystmV)
    JSON_PROPERTY(end_criteria, FEndCriteria)
};

class TSimRunFlags {
public:
    // All three are off on plain construction; CreateV11 turns all three on.
    bool FEnableSeiModel = false;
    bool FEnableThermalModel = false;
    bool FRecordWaveform = false;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FEnableSeiModel", s.FEnableSeiModel);
        v("FEnableThermalModel", s.FEnableThermalModel);
        v("FRecordWaveform", s.FRecordWaveform);
    }
    JSON_PROPERTY(enable_sei_model, FEnableSeiModel)
    JSON_PROPERTY(enable_thermal_model, FEnableThermalModel)
    JSON_PROPERTY(record_waveform, FRecordWaveform)
};

// Never filled by the system; a list read from a file is written back unchanged.
class TVoltageStep {
public:
    double FVStart = 0.0;     // V
    double FVEnd = 0.0;       // V
    double FRate_mV_s = 0.0;  // mV/s
    double FHold_s = 0.0;     // s

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FVStart", s.FVStart);
        v("FVEnd", s.FVEnd);
        v("FRate_mV_s", s.FRate_mV_s);
        v("FHold_s", s.FHold_s);
    }
    JSON_PROPERTY(v_start, FVStart)
    JSON_PROPERTY(v_end, FVEnd)
    JSON_PROPERTY(rate_mV_s, FRate_mV_s)
    JSON_PROPERTY(hold_s, FHold_s)
};

class TCurrentStep {
public:
    std::string FIMode;       // "CC", "CV-lite" or "CV", compared without regard to case
    double FIValueA = 0.0;    // A, current of a CC phase
    double FVTargetV = 0.0;   // V, target of a CV-lite/CV phase
    // Millivolts, while FVTargetV is in volts.
    double FHystmV = 0.0;     // mV
    double FDurationS = 0.0;  // s

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FIMode", s.FIMode);
        v("FIValueA", s.FIValueA);
        v("FVTargetV", s.FVTargetV);
        v("FHystmV", s.FHystmV);
        v("FDurationS", s.FDurationS);
    }
    JSON_PROPERTY(i_mode, FIMode)
    JSON_PROPERTY(i_value_a, FIValueA)
    JSON_PROPERTY(v_target_v, FVTargetV)
    JSON_PROPERTY(hyst_mv, FHystmV)
    JSON_PROPERTY(duration_s, FDurationS)
};

class TSimSteps {
public:
    // Both lists start empty and CreateV11 adds nothing. ValidateSimOrRaise requires FSteps and
    // FCurrent to exist but accepts an empty list.
    std::unique_ptr<TObjectList<TVoltageStep>> FVoltage = std::make_unique<TObjectList<TVoltageStep>>();
    std::unique_ptr<TObjectList<TCurrentStep>> FCurrent = std::make_unique<TObjectList<TCurrentStep>>();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FVoltage", s.FVoltage);
        v("FCurrent", s.FCurrent);
    }
    JSON_PROPERTY(voltage, FVoltage)
    JSON_PROPERTY(current, FCurrent)
};

class TMicroOverlay {
public:
    // Off and zero on plain construction. CreateV11 gives it TMicroComponent's defaults (5 to 3
    // Hz, 3 to 1 %) and FZeroBased true, as in TPatternBody.
    bool FEnabled = false;
    double FFreqHzStart = 0.0;       // Hz
    double FFreqHzEnd = 0.0;         // Hz
    double FAmpRatioStartPct = 0.0;  // % of the base
    double FAmpRatioEndPct = 0.0;    // % of the base
    bool FZeroBased = false;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FEnabled", s.FEnabled);
        v("FFreqHzStart", s.FFreqHzStart);
        v("FFreqHzEnd", s.FFreqHzEnd);
        v("FAmpRatioStartPct", s.FAmpRatioStartPct);
        v("FAmpRatioEndPct", s.FAmpRatioEndPct);
        v("FZeroBased", s.FZeroBased);
    }
    JSON_PROPERTY(enabled, FEnabled)
    JSON_PROPERTY(freq_hz_start, FFreqHzStart)
    JSON_PROPERTY(freq_hz_end, FFreqHzEnd)
    JSON_PROPERTY(amp_ratio_start_pct, FAmpRatioStartPct)
    JSON_PROPERTY(amp_ratio_end_pct, FAmpRatioEndPct)
    JSON_PROPERTY(zero_based, FZeroBased)
};

// The global voltage ramp and the global current ramp (values in V or A).
class TSimRampConfig {
public:
    bool FEnabled = false;
    double FStep = 0.0;
    // Empty on plain construction; PresetRamp sets "linear".
    std::string FShape;
    double FStartValue = 0.0;
    double FTargetValue = 0.0;
    double FRampUpS = 0.0;    // s
    double FRampDownS = 0.0;  // s

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FEnabled", s.FEnabled);
        v("FStep", s.FStep);
        v("FShape", s.FShape);
        v("FStartValue", s.FStartValue);
        v("FTargetValue", s.FTargetValue);
        v("FRampUpS", s.FRampUpS);
        v("FRampDownS", s.FRampDownS);
    }
    JSON_PROPERTY(enabled, FEnabled)
    JSON_PROPERTY(step, FStep)
    JSON_PROPERTY(shape, FShape)
    JSON_PROPERTY(start_value, FStartValue)
    JSON_PROPERTY(target_value, FTargetValue)
    JSON_PROPERTY(ramp_up_s, FRampUpS)
    JSON_PROPERTY(ramp_down_s, FRampDownS)
};

// ValidateSimOrRaise compares FSchema with this through SameText, so another kind's schema such as
// "wq-pat-1.0" raises "Sim schema mismatch".
inline constexpr const char* SIM_SCHEMA = "wq-sim-1.1";
inline constexpr const char* SIM_VERSION = "1.1.0";

class TSimRoot {
public:
    // A plain root already carries the current schema and version, so CreateV11 does not set them.
    std::string FSchema = SIM_SCHEMA;
    std::string FVersion = SIM_VERSION;
    std::unique_ptr<TSimMeta> FMeta = std::make_unique<TSimMeta>();
    std::unique_ptr<TSimRefs> FRefs = std::make_unique<TSimRefs>();
    std::unique_ptr<TSimTimebase> FTimebase = std::make_unique<TSimTimebase>();
    std::unique_ptr<TSimLimits> FLimits = std::make_unique<TSimLimits>();
    std::unique_ptr<TSimTargets> FTargets = std::make_unique<TSimTargets>();
    std::unique_ptr<TSimRunFlags> FRunFlags = std::make_unique<TSimRunFlags>();
    std::unique_ptr<TSimSteps> FSteps = std::make_unique<TSimSteps>();
    std::unique_ptr<TMicroOverlay> FMicroOverlay = std::make_unique<TMicroOverlay>();
    // Two instances of one class. Only the key, "FVoltageRamp" or "FCurrentRamp", tells them apart
    // in a file.
    std::unique_ptr<TSimRampConfig> FVoltageRamp = std::make_unique<TSimRampConfig>();
    std::unique_ptr<TSimRampConfig> FCurrentRamp = std::make_unique<TSimRampConfig>();

    // Plain constructor + the v1.1 preset; references, meta texts and steps stay empty.
    static std::unique_ptr<TSimRoot> CreateV11();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FMeta", s.FMeta);
        v("FRefs", s.FRefs);
        v("FTimebase", s.FTimebase);
        v("FLimits", s.FLimits);
        v("FTargets", s.FTargets);
        v("FRunFlags", s.FRunFlags);
        v("FSteps", s.FSteps);
        v("FMicroOverlay", s.FMicroOverlay);
        v("FVoltageRamp", s.FVoltageRamp);
        v("FCurrentRamp", s.FCurrentRamp);
    }
    JSON_PROPERTY(schema, FSchema)
    JSON_PROPERTY(version, FVersion)
    JSON_PROPERTY(meta, FMeta)
    JSON_PROPERTY(refs, FRefs)
    JSON_PROPERTY(timebase, FTimebase)
    JSON_PROPERTY(limits, FLimits)
    JSON_PROPERTY(targets, FTargets)
    JSON_PROPERTY(run_flags, FRunFlags)
    JSON_PROPERTY(steps, FSteps)
    JSON_PROPERTY(micro_overlay, FMicroOverlay)
    JSON_PROPERTY(voltage_ramp, FVoltageRamp)
    JSON_PROPERTY(current_ramp, FCurrentRamp)
};
