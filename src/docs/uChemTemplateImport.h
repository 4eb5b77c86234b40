#pragma once
// Chemistry templates: JSON files made outside the program that describe a cell chemistry
// profile with a recommended pulse pattern (a normalised current table with its cycle time
// and current scale), cell and pack data, and charging limits and ramps.
//
// Two readers with different purposes:
//  - ParseChemTemplateV0 / LoadChemTemplateV0FromFile fill a TChemTemplateExtras for the
//    document facade, which turns a template into a chemistry document. A table value
//    that is not a JSON number is an error.
//  - ReadChemTemplateState reads what the window plays: it refuses a template without a
//    cycle time or with fewer than two table values, and reads unreadable table values
//    as 0 and limits every value to [0, 1].
// Numbers may be given as strings, also with a decimal comma ("2,5").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wqjson {
struct TJsonNode;
}

inline constexpr const char* CHEM_TEMPLATE_SCHEMA = "ondrix.chem_template.v0";

struct TChemTemplateExtras {
    bool Ok = false;
    std::string Err;
    double IminA = 0, ImaxA = 0, FreqHz = 0, NominalV = 0, CapacityAh = 0, ElectrodeAreaCm2 = 0;
    std::string DomainId, SubDomain, ProfileName;
    double PackVoltV = 0, PackKWh = 0, PackCapAh = 0;
    int32_t SeriesCount = 0, ParallelCnt = 0;
    double ILimitMinA = 0, ILimitMaxA = 0;
    std::string RampProfile;
    double RampUpS = 0, RampDownS = 0, EstDurS = 0;
    std::vector<double> LUT;
    bool HasLUT = false;
};

// Text of a number: trimmed, "," read as ".", "." as the decimal separator.
bool TryParseFloatAny(std::string_view text, double& out);

// Member readers of the template (obj may be null: then the default).
// JNum: a JSON number as is, any other scalar through TryParseFloatAny, else the default.
double JNum(const wqjson::TJsonNode* obj, std::string_view key, double def);
// JStr: the member's text (a number as written), the default when absent.
std::string JStr(const wqjson::TJsonNode* obj, std::string_view key, const std::string& def);

// Ok with the fields filled, or Ok false with Err "JSON parse failed" (not a JSON
// object) or "schema mismatch". Raises EConvertError for a table value that is not a
// JSON number.
TChemTemplateExtras ParseChemTemplateV0(std::string_view text);
// Reads the file (byte order mark honoured) and parses it; a file that cannot be read raises.
TChemTemplateExtras LoadChemTemplateV0FromFile(const std::string& FileName);

// What the window keeps of a template it plays.
struct TChemTemplateState {
    double Imin = 0, Imax = 1, CycleMs = 0;
    std::vector<double> LUT;  // each value in [0, 1]
    std::string DomainId, SubDomain, ProfileName;
    double PackVoltV = 0, PackKWh = 0, PackCapAh = 0;
    int32_t SeriesCount = 0, ParallelCnt = 1;
    double CellVNom = 0, CellCapAh = 0;
    double ILimitMinA = 0, ILimitMaxA = 0;
    std::string RampProfile = "Linear";
    double RampUpS = 0, RampDownS = 0, EstDurS = 0;
};

// The template in a file, or nothing when the file is missing or unreadable, is not a
// JSON object, has another schema, lacks the "recommended" object, has no positive
// cycle time or fewer than two table values. Never raises.
std::optional<TChemTemplateState> ReadChemTemplateState(const std::string& FileName);
// The same for a template's text (already decoded to UTF-8).
std::optional<TChemTemplateState> ParseChemTemplateState(std::string_view text);
