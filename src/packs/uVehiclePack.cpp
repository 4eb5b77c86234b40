// The pack records' own operations, the BMS table by make, the peak-power estimate,
// the four-slot layout and the search for the catalogue file.
#include <filesystem>
#include <system_error>

#include "common/NumFormat.h"
#include "common/Paths.h"
#include "common/StrUtil.h"
#include "packs/uVehiclePackJson.h"

namespace fs = std::filesystem;

namespace {

struct TBmsRow {
    const char* Makes[6];  // unused entries are nullptr
    double TauMs;
    double MaxCRate;
    const char* Source;
};

// BMS current-measurement time constants and AC C-rate limits by platform.
const TBmsRow kBmsTable[] = {
    {{"AUDI", "VOLKSWAGEN", "VW", "SKODA", "SEAT", "CUPRA"}, 300, 1.2, "VW Group PPE/MEB platform est."},
    {{"BMW", "MINI"}, 250, 1.3, "BMW Gen5 BMS est."},
    {{"MERCEDES", "MERCEDES-BENZ"}, 350, 1.1, "MB EVA2 platform est."},
    {{"TESLA"}, 200, 1.5, "Tesla patent literature"},
    {{"PORSCHE"}, 150, 1.8, "Porsche 800V est."},
    {{"HYUNDAI", "KIA"}, 200, 1.5, "Hyundai E-GMP platform est."},
    {{"NISSAN"}, 100, 1.6, "Nissan Leaf measured (academic)"},
    {{"RENAULT"}, 150, 1.5, "Renault CMF-EV est."},
    {{"FORD"}, 200, 1.4, "Ford Ion Boost platform est."},
    {{"TOYOTA", "LEXUS"}, 400, 1.0, "Toyota bZ platform conservative"},
    {{"BYD"}, 500, 1.0, "BYD Blade LFP conservative"},
    {{"VOLVO", "POLESTAR"}, 250, 1.3, "Volvo SEA platform est."},
    {{"GM", "CHEVROLET", "CADILLAC"}, 300, 1.2, "GM Ultium platform est."},
};

}  // namespace

bool TVehiclePackLibrary::GetBmsByMake(const std::string& AMake, double& TauMs, double& MaxCRate,
                                       double& SafePeriodMs, std::string& Source) {
    const std::string key = UpperCase(Trim(AMake));
    for (const auto& row : kBmsTable)
        for (const char* make : row.Makes)
            if (make && key == make) {
                TauMs = row.TauMs;
                MaxCRate = row.MaxCRate;
                SafePeriodMs = 3 * row.TauMs;
                Source = row.Source;
                return true;
            }
    TauMs = 250;
    MaxCRate = 1.2;
    SafePeriodMs = 750;
    Source = "conservative default";
    return false;
}

double TVehiclePackLibrary::EstimateMaxKW(double KWh) {
    if (KWh <= 20) return 20;
    if (KWh <= 35) return 50;
    if (KWh <= 55) return 80;
    if (KWh <= 75) return 100;
    if (KWh <= 100) return 150;
    if (KWh <= 130) return 200;
    if (KWh <= 160) return 300;
    return 400;
}

// Every pack spreads its power over all four sources, whatever its peak power.
int32_t TVehiclePackLibrary::CalcSlots(double /*MaxKW*/) { return 4; }

TWQCSlotConfig TVehiclePackLibrary::WQCSlotConfig(const TVehiclePack& APack) {
    TWQCSlotConfig c;
    c.NSlots = APack.NActiveSlots;
    c.DutyPct = 25;
    c.EstMaxKW = APack.EstMaxKW;
    c.UsableKWh = APack.UsableKWh;
    c.ChemHint = APack.ChemHint;
    for (int i = 0; i < 4; ++i) {
        c.PhasesPct[i] = PHASE_OFFSETS[i];
        c.ActiveFlags[i] = i < APack.NActiveSlots;
    }
    return c;
}

std::string TVehiclePack::BmsWarning(double PeriodMs, double CRate) const {
    double safePeriod = WqcSafePeriodMs;
    if (!(safePeriod > 0)) safePeriod = 3 * BmsTauMs;
    if (!(safePeriod > 0)) safePeriod = 750;
    const bool periodWarn = PeriodMs > 0 && safePeriod > PeriodMs;
    const bool crateWarn = CRate > BmsMaxCRate && BmsMaxCRate > 0;
    if (!periodWarn && !crateWarn) return "";

    // A figure the pack does not have is not a limit of 0.
    const std::string tau = BmsTauMs > 0 ? Format("~%.0f ms", BmsTauMs) : std::string("n/a");
    const std::string maxC = BmsMaxCRate > 0 ? Format("%.1fC", BmsMaxCRate) : std::string("n/a");
    std::string s = "! BMS WARNING - " + Make + " (" + BmsSource + ")\r\n";
    s += "BMS tau " + tau + "  /  Max AC C-rate: " + maxC + "\r\n";
    if (crateWarn) s += Format("! C-rate %.1fC > BMS max %.1fC - BMS may see peak current!\r\n", CRate, BmsMaxCRate);
    if (periodWarn) s += Format("! Duration %.0fms < safe %.0fms (3x tau) - increase period!\r\n", PeriodMs, safePeriod);
    s += Format("-> Safe operation: Duration >= %.0fms, C-rate <= ", safePeriod) + maxC;
    return s;
}

std::string TVehiclePack::DisplayLabel() const {
    return Format("%s %s %s (%s)  %.0f kWh", Make, ModelName, Trim, Years, UsableKWh);
}

std::string TVehiclePack::SlotSummary() const {
    return Format("%d active PS slots  est. %.0f kW  [%s]", NActiveSlots, EstMaxKW, ChemHint);
}

std::string TWQCSlotConfig::SlotLine(double PeriodMs) const {
    std::string s = Format("%.0f kW / %d slots  (duty=%.0f%%  T=%.0f ms)", EstMaxKW, NSlots, DutyPct, PeriodMs) + "\r\n";
    for (int i = 0; i < 4; ++i) {
        const double phase = PhasesPct[i];
        if (ActiveFlags[i])
            s += Format("  PS%d  phase=%.0f%%  active=[%.1f..%.1f] ms", i, phase, phase / 100 * PeriodMs,
                        (phase + DutyPct) / 100 * PeriodMs) + "\r\n";
        else
            s += Format("  PS%d  DISABLED", i) + "\r\n";
    }
    return s;
}

namespace {

// A plain file, as the desktop's "file exists" test sees it (folders do not count).
bool FileExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::string VehiclePackDefaultPath(const std::string& ProgramDir, const std::string& WorkDir) {
    static const char* const kNames[] = {"VehiclePacks.json", "vehicle-packs-merged.json"};
    // Without a known program folder the relative candidates would silently mean the
    // working folder (or folders above it); skip them.
    if (!ProgramDir.empty()) {
        // An installed program keeps its data in share/wqsim, checked right after its own folder.
        std::vector<fs::path> dirs;
        for (const std::string& d : InstallDataDirs(ProgramDir)) dirs.emplace_back(d);
        dirs.push_back(fs::path(ProgramDir) / ".." / ".." / "..");
        for (const fs::path& dir : dirs)
            for (const char* name : kNames)
                if (FileExists(dir / name)) return (dir / name).string();
    }
    return (fs::path(WorkDir) / kNames[0]).string();
}

std::string VehiclePackDefaultPath() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return VehiclePackDefaultPath(ExecutableDir(), ec ? std::string() : cwd.string());
}
