#pragma once
// The dist-session file (".wqdist"): the power-distribution set-up of the window (charging
// mode, vehicle pack, state-of-charge window, pattern, the four sources, simulation length
// and speed) as a small hand-readable JSON file, written pretty-printed member by member.
//
// Reading is forgiving: a missing member keeps its default, a member of the wrong kind
// too; only an integer member written with a fraction and a top level that is not an
// object are errors.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TWQDistPS {
    bool Enabled = false;
    double SharePct = 0;
    double PhaseMs = 0;
    std::string Source;
};

struct TWQDistPattern {
    std::string PatType;
    double FreqHz = 0, IMinA = 0, IMaxA = 0, RiseMs = 0, TopMs = 0, FallMs = 0, BaseMs = 0;
};

// A plain record: value-initialised it is all zero; DefaultConfig gives the defaults.
struct TWQDistConfig {
    std::string Schema;
    int32_t WQCMode = 0;
    std::string WQCModeName;
    std::string PackMake, PackModel, PackVariant;
    double InitSOC = 0, TargetSOC = 0;
    TWQDistPattern Pattern;
    std::array<TWQDistPS, 4> PS;
    double DurationMin = 0;
    int32_t SpeedFactor = 0;
};

class TWQDistJson {
public:
    static constexpr const char* EXT = ".wqdist";
    static constexpr const char* FILTER = "WQC Dist Session (*.wqdist)|*.wqdist|All files (*.*)|*.*";
    static constexpr const char* SCHEMA = "ondrix.dist.v1";
    static constexpr const char* DEFAULT_FILE_NAME = "WQSimRizadiRero.wqdist";

    // folder combined with DEFAULT_FILE_NAME. The window keeps its own copy in the per-user
    // data folder and reads the one beside the program when that does not exist yet.
    static std::string DefaultFilePath(const std::string& folder);
    // 1 "Grid Decoupling", 2 "Mega Charge", any other value "WQC Pulsed".
    static std::string WQCModeName(int Mode);
    static TWQDistConfig DefaultConfig();

    // The file's text: pretty-printed, CR LF line breaks, no break after the last "}".
    static std::string ToText(const TWQDistConfig& Config);
    // Writes ToText as UTF-8 with byte order mark, replacing the file atomically (the old
    // file survives any failure); missing folders are created. File errors raise.
    static void SaveToFile(const std::string& FileName, const TWQDistConfig& Config);
    // False (Config = defaults) when the file does not exist or is not JSON; true with
    // Config filled otherwise. Raises EConvertError when the top level is not an object or
    // an integer member has a fraction, EFileError when the file cannot be read.
    static bool LoadFromFile(const std::string& FileName, TWQDistConfig& Config);
    // The same for the file's text (already decoded to UTF-8).
    static bool FromText(std::string_view text, TWQDistConfig& Config);
};
