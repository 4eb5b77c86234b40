// The library's module state (the pack list and the loaded flag), loading, lookups and
// the item lists of the three cascading selection lists.
#include <filesystem>
#include <memory>
#include <set>

#include "common/Exceptions.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "packs/uVehiclePackJson.h"

namespace fs = std::filesystem;

namespace {

// nullptr = no list yet (before the first load, after FreeLibrary).
std::unique_ptr<std::vector<TVehiclePack>> FPacks;
bool FLoaded = false;

}  // namespace

void TVehiclePackLibrary::LoadFromFile(const std::string& AFileName) {
    if (FLoaded) return;
    if (!FPacks) FPacks = std::make_unique<std::vector<TVehiclePack>>();
    std::error_code ec;
    if (AFileName.empty() || !fs::is_regular_file(AFileName, ec)) return;
    std::vector<TVehiclePack> packs;
    // Parse into a scratch list so that a catalogue that fails half-way leaves nothing behind.
    if (!ParseVehiclePackCatalogue(ReadFileBytes(AFileName), AFileName, packs)) return;
    *FPacks = std::move(packs);
    FLoaded = true;
}

void TVehiclePackLibrary::FreeLibrary() {
    FPacks.reset();
    FLoaded = false;
}

bool TVehiclePackLibrary::Loaded() { return FLoaded; }
bool TVehiclePackLibrary::HasList() { return FPacks != nullptr; }
int32_t TVehiclePackLibrary::Count() { return FPacks ? static_cast<int32_t>(FPacks->size()) : 0; }

bool TVehiclePackLibrary::PackAt(int32_t AIndex, TVehiclePack& APack) {
    APack = TVehiclePack{};
    if (!FPacks || AIndex < 0 || static_cast<size_t>(AIndex) >= FPacks->size()) return false;
    APack = (*FPacks)[static_cast<size_t>(AIndex)];
    return true;
}

std::string VariantLabel(const TVehiclePack& APack) {
    return Format("%s  %s  %.0f kWh", APack.Trim, APack.Years, APack.UsableKWh);
}

namespace {
// Placeholder followed by the names, distinct by exact text, in ordinal order.
std::vector<TPackListItem> SortedDistinct(const char* placeholder, const std::set<std::string>& names) {
    std::vector<TPackListItem> items{{placeholder, -1}};
    for (const auto& n : names) items.push_back({n, -1});
    return items;
}
}  // namespace

std::optional<std::vector<TPackListItem>> TVehiclePackLibrary::MakeItems() {
    if (!FPacks) return std::nullopt;
    std::set<std::string> makes;
    for (const auto& p : *FPacks) makes.insert(p.Make);
    return SortedDistinct(MAKE_PLACEHOLDER, makes);
}

std::optional<std::vector<TPackListItem>> TVehiclePackLibrary::ModelItems(const std::string& AMake) {
    if (!FPacks) return std::nullopt;
    std::set<std::string> models;
    for (const auto& p : *FPacks)
        if (SameText(p.Make, AMake)) models.insert(p.ModelName);
    return SortedDistinct(MODEL_PLACEHOLDER, models);
}

std::optional<std::vector<TPackListItem>> TVehiclePackLibrary::VariantItems(const std::string& AMake,
                                                                             const std::string& AModel) {
    if (!FPacks) return std::nullopt;
    std::vector<TPackListItem> items{{VARIANT_PLACEHOLDER, -1}};
    for (size_t i = 0; i < FPacks->size(); ++i) {
        const auto& p = (*FPacks)[i];
        if (SameText(p.Make, AMake) && SameText(p.ModelName, AModel))
            items.push_back({VariantLabel(p), static_cast<int32_t>(i)});
    }
    return items;
}

bool TVehiclePackLibrary::FindPack(const std::string& APackID, TVehiclePack& APack) {
    APack = TVehiclePack{};
    if (!FPacks) return false;
    for (const auto& p : *FPacks)
        if (SameText(p.PackID, APackID)) {
            APack = p;
            return true;
        }
    return false;
}

bool TVehiclePackLibrary::FindPackBySelection(const std::string& AMake, const std::string& AModel,
                                              const std::string& AVariant, TVehiclePack& APack) {
    APack = TVehiclePack{};
    if (!FPacks) return false;
    for (const auto& p : *FPacks)
        if (SameText(p.Make, AMake) && SameText(p.ModelName, AModel) && SameText(VariantLabel(p), AVariant)) {
            APack = p;
            return true;
        }
    return false;
}
