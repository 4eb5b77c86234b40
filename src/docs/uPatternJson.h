/*
 * Declares the pattern document as a tree of small classes owned through unique_ptr. TPatternRoot
 * holds the units and the pattern body, and the body holds the base profile, micro-component,
 * global ramps, durations, levels, edge ramps and pulse. Default member initializers create every
 * sub-object and give every value, so a new root has no null member. Each class lists its fields
 * for a visitor in JsonFields, in declaration order, with the member name as the key.
 */
#pragma once
// The pattern document (.wqpat, schema "wq-pat-1.0"). Unlike the other documents its
// plain constructors already describe a complete 51-minute sinusoidal pattern, so a
// file that names only a few values still loads as a usable pattern.
#include <memory>
#include <string>

#include "docs/uJsonBase.h"
#include "patterns/PatternRegistry.h"

// Unit labels; TPatternRoot's constructor fills them in, a "units" object read from a
// file starts empty.
class TPatternUnits {
public:
    // Empty after plain construction of TPatternUnits; only TPatternRoot::MakeUnits sets "A", "V"
    // and "s".
    std::string FCurrent;
    std::string FVoltage;
    std::string FTime;

    // Self is a template parameter, so this one field list binds to a const or a mutable units
    // object alike.
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FCurrent", s.FCurrent);
        v("FVoltage", s.FVoltage);
        v("FTime", s.FTime);
    }
    JSON_PROPERTY(current, FCurrent)
    JSON_PROPERTY(voltage, FVoltage)
    JSON_PROPERTY(time, FTime)
};

class TBaseProfile {
public:
    std::string FMode = "CC_to_CVlite";
    double FCcCurrentA = 60.0;      // A
    double FCvVoltageV = 3.6;       // V
    // In millivolts while the CV voltage is in volts: 15.0 means 0.015 V around the 3.6 V target.
    double FCvHysteresismV = 15.0;  // mV

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FMode", s.FMode);
        v("FCcCurrentA", s.FCcCurrentA);
        v("FCvVoltageV", s.FCvVoltageV);
        v("FCvHysteresismV", s.FCvHysteresismV);
    }
    JSON_PROPERTY(mode, FMode)
    JSON_PROPERTY(cc_current_a, FCcCurrentA)
    JSON_PROPERTY(cv_voltage_v, FCvVoltageV)
    JSON_PROPERTY(cv_hysteresis_mv, FCvHysteresismV)
};

class TMicroComponent {
public:
    bool FEnabled = true;
    // The default sweep runs downwards, from 5 Hz at the start to 3 Hz at the end.
    double FFreqHzStart = 5.0;       // Hz
    double FFreqHzEnd = 3.0;         // Hz
    // A ratio of the base rather than an absolute value: 3 % of a 60 A base is 1.8 A, and the 1 %
    // end is 0.6 A.
    double FAmpRatioStartPct = 3.0;  // % of the base
    double FAmpRatioEndPct = 1.0;    // % of the base

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FEnabled", s.FEnabled);
        v("FFreqHzStart", s.FFreqHzStart);
        v("FFreqHzEnd", s.FFreqHzEnd);
        v("FAmpRatioStartPct", s.FAmpRatioStartPct);
        v("FAmpRatioEndPct", s.FAmpRatioEndPct);
    }
    JSON_PROPERTY(enabled, FEnabled)
    JSON_PROPERTY(freq_hz_start, FFreqHzStart)
    JSON_PROPERTY(freq_hz_end, FFreqHzEnd)
    JSON_PROPERTY(amp_ratio_start_pct, FAmpRatioStartPct)
    JSON_PROPERTY(amp_ratio_end_pct, FAmpRatioEndPct)
};

// Start and end ramps of the whole pattern.
class TRampSpec {
public:
    // These equal the fade-in and fade-out times, 10 s and 20 s, that TSimRoot::CreateV11 puts in
    // the session time base.
    double FStartRampS = 10.0;  // s
    double FEndRampS = 20.0;    // s
    std::string FShape = "smooth";

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FStartRampS", s.FStartRampS);
        v("FEndRampS", s.FEndRampS);
        v("FShape", s.FShape);
    }
    JSON_PROPERTY(start_ramp_s, FStartRampS)
    JSON_PROPERTY(end_ramp_s, FEndRampS)
    JSON_PROPERTY(shape, FShape)
};

class TDurations {
public:
    // 3060 s is 51 minutes, the length named in both preset names.
    double FTotalS = 3060.0;  // s
    double FHoldS = 0.0;      // s

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FTotalS", s.FTotalS);
        v("FHoldS", s.FHoldS);
    }
    JSON_PROPERTY(total_s, FTotalS)
    JSON_PROPERTY(hold_s, FHoldS)
};

// Current levels of square patterns.
class TLevels {
public:
    double FILowA = 0.0;    // A
    double FIHighA = 60.0;  // A

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FILowA", s.FILowA);
        v("FIHighA", s.FIHighA);
    }
    JSON_PROPERTY(i_low_a, FILowA)
    JSON_PROPERTY(i_high_a, FIHighA)
};

// Edge ramps of square patterns.
class TRamped {
public:
    double FUpS = 3.0;    // s
    double FDownS = 3.0;  // s
    std::string FShape = "smooth";

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FUpS", s.FUpS);
        v("FDownS", s.FDownS);
        v("FShape", s.FShape);
    }
    JSON_PROPERTY(up_s, FUpS)
    JSON_PROPERTY(down_s, FDownS)
    JSON_PROPERTY(shape, FShape)
};

// Pulse timing of square patterns.
class TPulse {
public:
    // At 3 Hz and 50 % duty a period lasts about 333 ms, of which about 167 ms is high.
    double FFreqHz = 3.0;    // Hz
    double FDutyPct = 50.0;  // %

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FFreqHz", s.FFreqHz);
        v("FDutyPct", s.FDutyPct);
    }
    JSON_PROPERTY(freq_hz, FFreqHz)
    JSON_PROPERTY(duty_pct, FDutyPct)
};

class TPatternBody {
public:
    // "sinusoidal", "ramped_square", "trapezoid" or a shape name
    std::string FType = PatternKindInfo(TPatternKind::Sine).DocType;
    bool FZeroBased = true;
    // All seven sub-objects exist whatever FType says, so the square-only levels, ramp and pulse
    // are carried by a sinusoidal pattern too.
    std::unique_ptr<TBaseProfile> FBaseProfile = std::make_unique<TBaseProfile>();
    std::unique_ptr<TMicroComponent> FMicroComponent = std::make_unique<TMicroComponent>();
    std::unique_ptr<TRampSpec> FRamps = std::make_unique<TRampSpec>();
    std::unique_ptr<TDurations> FDurations = std::make_unique<TDurations>();
    std::unique_ptr<TLevels> FLevels = std::make_unique<TLevels>();
    std::unique_ptr<TRamped> FRamp = std::make_unique<TRamped>();
    std::unique_ptr<TPulse> FPulse = std::make_unique<TPulse>();

    // Scalars come first, then each sub-object under its member name, so nested objects follow the
    // same JsonFields scheme.
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FType", s.FType);
        v("FZeroBased", s.FZeroBased);
        v("FBaseProfile", s.FBaseProfile);
        v("FMicroComponent", s.FMicroComponent);
        v("FRamps", s.FRamps);
        v("FDurations", s.FDurations);
        v("FLevels", s.FLevels);
        v("FRamp", s.FRamp);
        v("FPulse", s.FPulse);
    }
    JSON_PROPERTY(type, FType)
    JSON_PROPERTY(zero_based, FZeroBased)
    JSON_PROPERTY(base_profile, FBaseProfile)
    JSON_PROPERTY(micro_component, FMicroComponent)
    JSON_PROPERTY(ramps, FRamps)
    JSON_PROPERTY(durations, FDurations)
    JSON_PROPERTY(levels, FLevels)
    JSON_PROPERTY(ramp, FRamp)
    JSON_PROPERTY(pulse, FPulse)
};

inline constexpr const char* PAT_SCHEMA = "wq-pat-1.0";
inline constexpr const char* PAT_VERSION = "1.0.0";

class TPatternRoot {
public:
    std::string FSchema = PAT_SCHEMA;
    std::string FVersion = PAT_VERSION;
    std::string FName;  // display name
    // Built by MakeUnits rather than make_unique, so a new root carries "A", "V" and "s" instead
    // of empty labels.
    std::unique_ptr<TPatternUnits> FUnits = MakeUnits();
    std::unique_ptr<TPatternBody> FPattern = std::make_unique<TPatternBody>();

    static std::unique_ptr<TPatternRoot> CreateDefaultSinus();
    static std::unique_ptr<TPatternRoot> CreateDefaultRampedSquare();  // offered, unused by the program

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FName", s.FName);
        v("FUnits", s.FUnits);
        v("FPattern", s.FPattern);
    }
    JSON_PROPERTY(schema, FSchema)
    JSON_PROPERTY(version, FVersion)
    JSON_PROPERTY(name, FName)
    JSON_PROPERTY(units, FUnits)
    JSON_PROPERTY(pattern, FPattern)

private:
    // Private, so outside the class the filled units come only with a TPatternRoot.
    static std::unique_ptr<TPatternUnits> MakeUnits();
};
