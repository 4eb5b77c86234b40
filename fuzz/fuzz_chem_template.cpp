// Chemistry templates read from arbitrary bytes by both readers: the facade's (which may
// raise the program's error) and the window's (which never raises, and whose table always
// holds values in [0, 1] with a positive cycle time).
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "common/TextFile.h"
#include "docs/uChemTemplateImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    fuzz::ProgramErrorsOnly([&] {
        text = DecodeTextBytes(fuzz::AsText(data, size));
        ParseChemTemplateV0(text);
    });
    try {
        const auto state = ParseChemTemplateState(text);
        if (!state) return 0;
        if (!(state->CycleMs > 0) || state->LUT.size() < 2) fuzz::Finding("a template without cycle or table was taken");
        for (double v : state->LUT)
            if (!(v >= 0 && v <= 1)) fuzz::Finding("a table value outside [0, 1]");
        for (double v : {state->Imin, state->Imax, state->CycleMs, state->PackVoltV, state->PackKWh, state->ILimitMaxA})
            if (!std::isfinite(v)) fuzz::Finding("a template number that is not finite");
    } catch (const std::exception& e) {
        fuzz::Finding("the window's template reader raised", e.what());
    }
    return 0;
}
