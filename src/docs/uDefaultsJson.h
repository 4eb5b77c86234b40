/*
 * Defines the defaults document as a root owning four section objects, each a plain field holder
 * whose JsonFields lists its members for the shared reader and writer in uJsonBase.h. Keys come
 * from field names through JsonKeyOf, so FSlewLimit_A_per_s is stored as "slewLimit_A_per_s" and
 * FCC_CV_Lite as "cC_CV_Lite". JSON_PROPERTY adds snake_case accessors that return the same fields
 * by reference.
 */
#pragma once
// The defaults (test rig) document (.wqdef, schema "wq-def-1.0"): I/O cards, modes,
// safety limits and logging. Stored, seeded and edited; no computation reads it.
#include <cstdint>
#include <memory>
#include <string>

#include "docs/uJsonBase.h"

// On reading, a member matches a field either as F plus its key or as the whole field name,
// ignoring case, so "aOWaveform" and "FAOWaveform" both set FAOWaveform.
class TIOStack {
public:
    // An empty card name is left out of the file and reads back as empty, the constructor default.
    std::string FAOWaveform;            // analogue-output card for the waveform
    std::string FAOVref;                // analogue-output card for the voltage reference
    std::string FAFeedback;             // analogue-input card for feedback
    double FSlewLimit_A_per_s = 0.0;    // A/s
    int32_t FUpdatePeriod_ms = 0;       // ms

    // The call order is the key order in the written object; a field left out here is neither
    // written nor read.
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FAOWaveform", s.FAOWaveform);
        v("FAOVref", s.FAOVref);
        v("FAFeedback", s.FAFeedback);
        v("FSlewLimit_A_per_s", s.FSlewLimit_A_per_s);
        v("FUpdatePeriod_ms", s.FUpdatePeriod_ms);
    }
    JSON_PROPERTY(ao_waveform, FAOWaveform)
    JSON_PROPERTY(ao_vref, FAOVref)
    JSON_PROPERTY(ai_feedback, FAFeedback)
    JSON_PROPERTY(slew_limit_a_per_s, FSlewLimit_A_per_s)
    JSON_PROPERTY(update_period_ms, FUpdatePeriod_ms)
};

class TModes {
public:
    bool FCC_CV_Lite = false;
    int32_t FModeSwitchGuard_ms = 0;  // ms

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FCC_CV_Lite", s.FCC_CV_Lite);
        v("FModeSwitchGuard_ms", s.FModeSwitchGuard_ms);
    }
    JSON_PROPERTY(cc_cv_lite, FCC_CV_Lite)
    JSON_PROPERTY(mode_switch_guard_ms, FModeSwitchGuard_ms)
};

class TSafety {
public:
    double FOcp_A = 0.0;        // A
    double FOvp_V = 0.0;        // V
    double FOtp_C = 0.0;        // °C
    int32_t FWatchdog_ms = 0;   // ms

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FOcp_A", s.FOcp_A);
        v("FOvp_V", s.FOvp_V);
        v("FOtp_C", s.FOtp_C);
        v("FWatchdog_ms", s.FWatchdog_ms);
    }
    JSON_PROPERTY(ocp_a, FOcp_A)
    JSON_PROPERTY(ovp_v, FOvp_V)
    JSON_PROPERTY(otp_c, FOtp_C)
    JSON_PROPERTY(watchdog_ms, FWatchdog_ms)
};

class TLogging {
public:
    bool FWaveform = false;
    double FStatsInterval_s = 0.0;  // s
    std::string FOutDir;

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FWaveform", s.FWaveform);
        v("FStatsInterval_s", s.FStatsInterval_s);
        v("FOutDir", s.FOutDir);
    }
    JSON_PROPERTY(waveform, FWaveform)
    JSON_PROPERTY(stats_interval_s, FStatsInterval_s)
    JSON_PROPERTY(out_dir, FOutDir)
};

// These are only the defaults of FSchema and FVersion; a loaded file's strings replace them as
// read, with no comparison here.
inline constexpr const char* DEF_SCHEMA = "wq-def-1.0";
inline constexpr const char* DEF_VERSION = "1.0.0";

class TDefaultsRoot {
public:
    std::string FSchema = DEF_SCHEMA;
    std::string FVersion = DEF_VERSION;
    // Each section exists after construction, but a null member in a file resets the pointer, so a
    // loaded root may hold null sections.
    std::unique_ptr<TIOStack> FIOStack = std::make_unique<TIOStack>();
    std::unique_ptr<TModes> FModes = std::make_unique<TModes>();
    std::unique_ptr<TSafety> FSafety = std::make_unique<TSafety>();
    std::unique_ptr<TLogging> FLogging = std::make_unique<TLogging>();

    static std::unique_ptr<TDefaultsRoot> CreateLabRigV1();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FIOStack", s.FIOStack);
        v("FModes", s.FModes);
        v("FSafety", s.FSafety);
        v("FLogging", s.FLogging);
    }
    JSON_PROPERTY(schema, FSchema)
    JSON_PROPERTY(version, FVersion)
    JSON_PROPERTY(io_stack, FIOStack)
    JSON_PROPERTY(modes, FModes)
    JSON_PROPERTY(safety, FSafety)
    JSON_PROPERTY(logging, FLogging)
};
