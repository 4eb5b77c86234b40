#pragma once
// The settings record the window fills and applies, and the facade turns into a session
// document and back. Every field is the value of one session field; a snapshot always
// starts from zeros, false and empty texts before it is filled.
#include <functional>
#include <string>

struct TUiSnapshot {
    double FsHz = 0;           // Hz, timebase fsHz
    double TTotalS = 0;        // s, timebase tTotalS
    double IMaxA = 0;          // A, limits imaxA
    double VMaxV = 0;          // V, limits vmaxV
    double TMaxC = 0;          // °C, limits tmaxC
    double CVLiteHyst_mV = 0;  // mV, targets cVLiteHystmV and the CV-lite step's hysteresis
    double CC_A = 0;           // A, CC step current and the current ramp's target
    double CC_DurS = 0;        // s, CC step duration
    double CV_V = 0;           // V, CV-lite step target voltage
    double CV_DurS = 0;        // s, CV-lite step duration
    bool VRampEnabled = false;
    double VRampStep = 0;      // V
    std::string VRampShape;
    double V0 = 0;             // V, voltage ramp start
    double Vt = 0;             // V, voltage ramp target
    double VRampUpS = 0;       // s
    double VRampDownS = 0;     // s
    bool IRampEnabled = false;
    double IRampStep = 0;      // A
    std::string IRampShape;
    double IRampUpS = 0;       // s
    double IRampDownS = 0;     // s
    std::string VStepText;     // meta vstepText
    std::string IStepText;     // meta istepText
    std::string PatternFile;   // refs
    std::string ChemFile;
    std::string DefaultsFile;
    std::string CalFile;

    bool operator==(const TUiSnapshot&) const = default;
};

using TGetUiSnapshot = std::function<TUiSnapshot()>;
using TApplyUiSnapshot = std::function<void(const TUiSnapshot&)>;

// Document names of the seeded companion documents and session, relative to the data
// folder, with the backslash separator the files carry.
inline constexpr const char* SEED_PATTERN_FILE = "patterns\\sinus_51min_zero.wqpat";
inline constexpr const char* SEED_CHEM_FILE = "chem\\lfp_default.wqchem";
inline constexpr const char* SEED_DEFAULTS_FILE = "defaults\\lab_rig_v1.wqdef";
inline constexpr const char* SEED_CAL_FILE = "defaults\\lab_rig_v1.wqcal";
inline constexpr const char* SEED_SESSION_FILE = "sessions\\seed.wqsim";

// What a session is built from when no window has registered a getter.
TUiSnapshot DefaultUiSnapshot();
