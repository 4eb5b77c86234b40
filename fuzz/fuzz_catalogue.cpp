// The pack catalogue read from arbitrary bytes, with the lookups a loaded catalogue serves.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "packs/uVehiclePackJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] {
        std::vector<TVehiclePack> packs;
        if (!ParseVehiclePackCatalogue(std::string(fuzz::AsText(data, size)), "fuzz.json", packs)) return;
        for (const TVehiclePack& p : packs) {
            // Every pack the reader gives has finite numbers, a peak power and a slot layout.
            for (double v : {p.UsableKWh, p.EstMaxKW, p.NominalV, p.BmsTauMs, p.BmsMaxCRate, p.WqcSafePeriodMs})
                if (!std::isfinite(v)) fuzz::Finding("a pack with a number that is not finite", p.PackID);
            if (!(p.EstMaxKW > 0) || p.NActiveSlots < 1 || p.NActiveSlots > 4)
                fuzz::Finding("a pack without a usable peak power or slot count", p.PackID);
            TVehiclePackLibrary::WQCSlotConfig(p).SlotLine(200);
            p.DisplayLabel();
            p.SlotSummary();
            VariantLabel(p);
            p.BmsWarning(200, 1.6);
        }
    });
    return 0;
}
