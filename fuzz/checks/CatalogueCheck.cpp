// The pack catalogue read from arbitrary bytes, with the lookups a loaded catalogue serves.
#include <cmath>
#include <string>
#include <vector>

#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "packs/uVehiclePackJson.h"

namespace fuzz {

TOutcome CheckCatalogue(std::string_view bytes) {
    return ProgramErrorsOnly([&] {
        std::vector<TVehiclePack> packs;
        if (!ParseVehiclePackCatalogue(std::string(bytes), "fuzz.json", packs)) return;
        for (const TVehiclePack& p : packs) {
            // Every pack the reader gives has finite numbers, a peak power and a slot layout.
            for (double v : {p.UsableKWh, p.EstMaxKW, p.NominalV, p.BmsTauMs, p.BmsMaxCRate, p.WqcSafePeriodMs})
                if (!std::isfinite(v)) Fail("a pack with a number that is not finite", p.PackID);
            if (!(p.EstMaxKW > 0) || p.NActiveSlots < 1 || p.NActiveSlots > 4)
                Fail("a pack without a usable peak power or slot count", p.PackID);
            TVehiclePackLibrary::WQCSlotConfig(p).SlotLine(200);
            p.DisplayLabel();
            p.SlotSummary();
            VariantLabel(p);
            p.BmsWarning(200, 1.6);
        }
    });
}

}  // namespace fuzz
