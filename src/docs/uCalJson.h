#pragma once
// The calibration document (.wqcal, schema "wq-cal-1.0"): converter, shunt and line
// compensation data. Handed to the reference-wave synthesis, otherwise stored only.
#include <cstdint>
#include <memory>
#include <string>

#include "docs/uJsonBase.h"

// Fields shared by the ADC and the DAC calibration.
class TConverterCal {
public:
    int32_t FBits = 0;               // resolution
    double FVref_V = 0.0;            // V
    double FGain = 0.0;
    double FOffset = 0.0;
    double FScale_V_per_count = 0.0; // V per count

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FBits", s.FBits);
        v("FVref_V", s.FVref_V);
        v("FGain", s.FGain);
        v("FOffset", s.FOffset);
        v("FScale_V_per_count", s.FScale_V_per_count);
    }
    JSON_PROPERTY(bits, FBits)
    JSON_PROPERTY(vref_v, FVref_V)
    JSON_PROPERTY(gain, FGain)
    JSON_PROPERTY(offset, FOffset)
    JSON_PROPERTY(scale_v_per_count, FScale_V_per_count)
};

class TAdcCal : public TConverterCal {};
class TDacCal : public TConverterCal {};

class TShuntCal {
public:
    double FR_mOhm = 0.0;   // mOhm
    double FAmpGain = 0.0;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FR_mOhm", s.FR_mOhm);
        v("FAmpGain", s.FAmpGain);
    }
    JSON_PROPERTY(r_mohm, FR_mOhm)
    JSON_PROPERTY(amp_gain, FAmpGain)
};

class TPreEmphPoint {
public:
    double FHz = 0.0;       // Hz
    double FGain_dB = 0.0;  // dB

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FHz", s.FHz);
        v("FGain_dB", s.FGain_dB);
    }
    JSON_PROPERTY(hz, FHz)
    JSON_PROPERTY(gain_db, FGain_dB)
};

class TCompensation {
public:
    double FLineDrop_mOhm = 0.0;  // mOhm
    std::unique_ptr<TObjectList<TPreEmphPoint>> FFreqPreemphasis = std::make_unique<TObjectList<TPreEmphPoint>>();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FLineDrop_mOhm", s.FLineDrop_mOhm);
        v("FFreqPreemphasis", s.FFreqPreemphasis);
    }
    JSON_PROPERTY(line_drop_mohm, FLineDrop_mOhm)
    JSON_PROPERTY(freq_preemphasis, FFreqPreemphasis)
};

inline constexpr const char* CAL_SCHEMA = "wq-cal-1.0";
inline constexpr const char* CAL_VERSION = "1.0.0";

class TCalRoot {
public:
    std::string FSchema = CAL_SCHEMA;
    std::string FVersion = CAL_VERSION;
    std::unique_ptr<TAdcCal> FAdc = std::make_unique<TAdcCal>();
    std::unique_ptr<TDacCal> FDac = std::make_unique<TDacCal>();
    std::unique_ptr<TShuntCal> FShunt = std::make_unique<TShuntCal>();
    std::unique_ptr<TCompensation> FCompensation = std::make_unique<TCompensation>();

    static std::unique_ptr<TCalRoot> CreateLabRigV1();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FAdc", s.FAdc);
        v("FDac", s.FDac);
        v("FShunt", s.FShunt);
        v("FCompensation", s.FCompensation);
    }
    JSON_PROPERTY(schema, FSchema)
    JSON_PROPERTY(version, FVersion)
    JSON_PROPERTY(adc, FAdc)
    JSON_PROPERTY(dac, FDac)
    JSON_PROPERTY(shunt, FShunt)
    JSON_PROPERTY(compensation, FCompensation)
};
