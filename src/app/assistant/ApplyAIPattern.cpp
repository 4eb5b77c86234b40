// Writes a pattern (type, current range, frequency, edge and plateau times) into the
// pattern pages. Shared by the pattern calculator, the charging modes, the assistant's
// suggestion and the loading of a distribution session.
#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "ui/EditValues.h"

void TFormPreview::ApplyAIPattern(const std::string& PatType, double iMin, double iMax, double freqHz,
                                  double riseMs, double topMs, double fallMs, double baseMs) {
    if (!PcParams) return;
    auto show = [this](TTabSheet* page) {
        if (page) PcParams->SetActivePage(page);
    };
    if (SameText(PatType, "Sinusoidal")) {
        show(TsSine);
        EditPut(EdSineMin, "0.##", iMin);
        EditPut(EdSineMax, "0.##", iMax);
        EditPut(EdSineF, "0.##", freqHz);
    } else if (SameText(PatType, "Superpulse")) {
        // The period follows from the four times; the frequency is not written.
        show(TsSuper);
        EditPut(EdBaseA, "0.##", iMin);
        EditPut(EdTopA, "0.##", iMax);
        EditPut(edSprTopA, "0.##", 1.15 * iMax);
        EditPut(EdRise, "0.#", riseMs);
        EditPut(EdTop, "0.#", topMs);
        EditPut(EdFall, "0.#", fallMs);
        EditPut(EdBase, "0.#", baseMs);
    } else if (SameText(PatType, "Trapezoid") || SameText(PatType, "Ramped_square")) {
        show(TsTrap);
        EditPut(EdTrapBaseA, "0.##", iMin);
        EditPut(EdTrapTopA, "0.##", iMax);
        EditPut(EdTrapRise, "0.#", riseMs);
        EditPut(EdTrapTopMs, "0.#", topMs);
        EditPut(EdTrapFall, "0.#", fallMs);
        EditPut(EdTrapBottomMs, "0.#", baseMs);
    }
}
