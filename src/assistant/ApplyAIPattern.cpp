// Writes a pattern (type, current range, frequency, edge and plateau times) into the
// pattern pages. Shared by the pattern calculator, the charging modes, the assistant's
// suggestion and the loading of a distribution session.
#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"

namespace {

void Put(TEdit* e, const char* pattern, double v) {
    if (e) e->SetText(FormatFloat(pattern, v));
}

}  // namespace

void TFormPreview::ApplyAIPattern(const std::string& PatType, double iMin, double iMax, double freqHz,
                                  double riseMs, double topMs, double fallMs, double baseMs) {
    if (!PcParams) return;
    auto show = [this](TTabSheet* page) {
        if (page) PcParams->SetActivePage(page);
    };
    if (SameText(PatType, "Sinusoidal")) {
        show(TsSine);
        Put(EdSineMin, "0.##", iMin);
        Put(EdSineMax, "0.##", iMax);
        Put(EdSineF, "0.##", freqHz);
    } else if (SameText(PatType, "Superpulse")) {
        // The period follows from the four times; the frequency is not written.
        show(TsSuper);
        Put(EdBaseA, "0.##", iMin);
        Put(EdTopA, "0.##", iMax);
        Put(edSprTopA, "0.##", 1.15 * iMax);
        Put(EdRise, "0.#", riseMs);
        Put(EdTop, "0.#", topMs);
        Put(EdFall, "0.#", fallMs);
        Put(EdBase, "0.#", baseMs);
    } else if (SameText(PatType, "Trapezoid") || SameText(PatType, "Ramped_square")) {
        show(TsTrap);
        Put(EdTrapBaseA, "0.##", iMin);
        Put(EdTrapTopA, "0.##", iMax);
        Put(EdTrapRise, "0.#", riseMs);
        Put(EdTrapTopMs, "0.#", topMs);
        Put(EdTrapFall, "0.#", fallMs);
        Put(EdTrapBottomMs, "0.#", baseMs);
    }
}
