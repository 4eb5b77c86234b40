// Chemistry templates read from arbitrary bytes by both readers: the facade's (which may
// raise the program's error) and the window's (which never raises, and whose table always
// holds values in [0, 1] with a positive cycle time).
#include <cmath>
#include <string>

#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "common/TextFile.h"
#include "docs/uChemTemplateImport.h"

namespace fuzz {

TOutcome CheckChemTemplate(std::string_view bytes) {
    std::string text;
    if (TOutcome f = ProgramErrorsOnly([&] {
            text = DecodeTextBytes(bytes);
            ParseChemTemplateV0(text);
        }))
        return f;
    return ProgramErrorsOnly([&] {
        try {
            const auto state = ParseChemTemplateState(text);
            if (!state) return;
            if (!(state->CycleMs > 0) || state->LUT.size() < 2) Fail("a template without cycle or table was taken");
            for (double v : state->LUT)
                if (!(v >= 0 && v <= 1)) Fail("a table value outside [0, 1]");
            for (double v : {state->Imin, state->Imax, state->CycleMs, state->PackVoltV, state->PackKWh, state->ILimitMaxA})
                if (!std::isfinite(v)) Fail("a template number that is not finite");
        } catch (const std::exception& e) {
            Fail("the window's template reader raised", e.what());
        }
    });
}

}  // namespace fuzz
