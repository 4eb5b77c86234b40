#pragma once
// The vehicle pack catalogue: one record per trim of a JSON catalogue that ships beside
// the program as installation data, the BMS limits by make, the four-slot power-source
// layout of a pack and the BMS warning text. Pure: the window fills its selection lists
// from the item lists returned here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packs/uChargeCurve.h"

struct TVehiclePack {
    std::string PackID;
    std::string Make;
    std::string ModelName;
    std::string Trim;
    std::string Years;
    std::string ChemHint;
    double UsableKWh = 0;
    double EstMaxKW = 0;
    double NominalV = 0;
    int32_t NActiveSlots = 0;
    std::string Confidence;
    double BmsTauMs = 0;
    double BmsMaxCRate = 0;
    double WqcSafePeriodMs = 0;
    std::string BmsSource;
    // The trim's published charge curve ("charge_curve"), empty when the catalogue gives
    // none or a malformed one, and where it comes from ("charge_curve_source").
    TChargeCurvePoints ChargeCurve;
    std::string ChargeCurveSource;

    // Empty when the pulse period (ms; 0 = not tested) and the C-rate are safe for the BMS.
    std::string BmsWarning(double PeriodMs, double CRate) const;
    // "Make Model Trim (Years)  77 kWh"
    std::string DisplayLabel() const;
    // "4 active PS slots  est. 150 kW  [NMC]"
    std::string SlotSummary() const;

    friend bool operator==(const TVehiclePack&, const TVehiclePack&) = default;
};

// The pack's nominal voltage; packs without one are treated as 400 V packs.
inline double PackVoltageOr400(const TVehiclePack& p) { return p.NominalV > 0 ? p.NominalV : 400; }
// The pack's peak charging current (A): its estimated peak power at that voltage.
inline double PackPeakCurrentA(const TVehiclePack& p) { return p.EstMaxKW * 1000 / PackVoltageOr400(p); }
// That peak current shared by nSources power sources (A per source).
inline double PackPeakCurrentPerSourceA(const TVehiclePack& p, int nSources) {
    return PackPeakCurrentA(p) / nSources;
}
// The pack's usable charge (ampere-seconds) at PackVoltageOr400: what a session's length is
// planned from.
inline double PackChargeAs(const TVehiclePack& p) { return p.UsableKWh * 1000.0 / PackVoltageOr400(p) * 3600.0; }
// The charge a run's state of charge counts against: the nominal voltage taken as it is,
// only kept from reaching zero.
inline double PackTrackedChargeAs(const TVehiclePack& p) {
    return p.UsableKWh * 1000.0 / std::max(p.NominalV, 1.0) * 3600.0;
}

// Percent of the pattern period at which slot i starts.
inline constexpr std::array<double, 4> PHASE_OFFSETS = {0, 25, 50, 75};

struct TWQCSlotConfig {
    int32_t NSlots = 0;
    std::array<double, 4> PhasesPct{};
    double DutyPct = 0;
    std::array<bool, 4> ActiveFlags{};
    double EstMaxKW = 0;
    double UsableKWh = 0;
    std::string ChemHint;

    // Header plus one line per slot (slots numbered 0..3), each ending with CR LF.
    std::string SlotLine(double PeriodMs) const;
};

// One entry of a selection list. PackIndex is the position of the pack in the library
// (variant lists only); -1 for placeholders and make/model names.
struct TPackListItem {
    std::string Text;
    int32_t PackIndex = -1;
    friend bool operator==(const TPackListItem&, const TPackListItem&) = default;
};

inline constexpr const char* MAKE_PLACEHOLDER = "(Select make)";
inline constexpr const char* MODEL_PLACEHOLDER = "(Select model)";
inline constexpr const char* VARIANT_PLACEHOLDER = "(Select variant)";

// Class-level singleton over the module state (packs list and loaded flag).
class TVehiclePackLibrary {
public:
    TVehiclePackLibrary() = delete;

    // Reads the catalogue once; does nothing when a catalogue is already loaded (whatever
    // the file name). A missing file or text that is not JSON leaves the library
    // unloaded without an error; a structural error raises Exception naming the file and
    // the problem, and nothing of that file is kept.
    static void LoadFromFile(const std::string& AFileName);
    // Drops the packs (back to "no list") so that the next LoadFromFile reads again.
    static void FreeLibrary();

    static bool Loaded();
    // False before the first LoadFromFile and after FreeLibrary ("no list").
    static bool HasList();
    static int32_t Count();
    // The pack at a library position (the PackIndex of a variant item); false when out of range.
    static bool PackAt(int32_t AIndex, TVehiclePack& APack);

    // True for a make of the BMS table (trimmed, case-insensitive); otherwise false with
    // 250 ms / 1.2 C / 750 ms / "conservative default".
    static bool GetBmsByMake(const std::string& AMake, double& TauMs, double& MaxCRate,
                             double& SafePeriodMs, std::string& Source);
    static double EstimateMaxKW(double KWh);
    static int32_t CalcSlots(double MaxKW);

    // Item lists for the three cascading lists, placeholder first (the window selects
    // item 0). nullopt means "leave the list alone": the library has no list yet.
    static std::optional<std::vector<TPackListItem>> MakeItems();
    static std::optional<std::vector<TPackListItem>> ModelItems(const std::string& AMake);
    static std::optional<std::vector<TPackListItem>> VariantItems(const std::string& AMake,
                                                                  const std::string& AModel);

    static bool FindPack(const std::string& APackID, TVehiclePack& APack);
    static bool FindPackBySelection(const std::string& AMake, const std::string& AModel,
                                    const std::string& AVariant, TVehiclePack& APack);
    static TWQCSlotConfig WQCSlotConfig(const TVehiclePack& APack);
};

// "Trim  Years  77 kWh": the text of a variant item and the key of FindPackBySelection.
std::string VariantLabel(const TVehiclePack& APack);

// The catalogue path: VehiclePacks.json, then vehicle-packs-merged.json in the program
// folder, then both in its "../share/wqsim" (an installed program), then both three
// folders above it; otherwise VehiclePacks.json in the working folder, whether or not it
// exists.
std::string VehiclePackDefaultPath(const std::string& ProgramDir, const std::string& WorkDir);
// The same for this process: the folder of the running executable and the working folder.
std::string VehiclePackDefaultPath();

// Parses catalogue text into packs in file order (the work of LoadFromFile without the
// module state). Returns false when the text is not JSON; raises Exception naming
// AFileName and the problem on a structural error. APacks is replaced only on success.
bool ParseVehiclePackCatalogue(const std::string& AText, const std::string& AFileName,
                               std::vector<TVehiclePack>& APacks);
