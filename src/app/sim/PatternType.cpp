// The pattern document of a run follows the pattern tabs: its type is named after the active
// tab, and the Sinusoidal and Trapezoid tabs carry their levels and timing into it.
#include <algorithm>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "docs/uPatternJson.h"
#include "patterns/PatternRegistry.h"

void TFormPreview::ApplyUIToPatternType(TPatternRoot& Pattern) const {
    if (!Pattern.FPattern || !PcParams) return;
    const TTabSheet* page = PcParams->ActivePage();
    if (!page) return;
    Pattern.FPattern->FType = PatternTypeFromCaption(page->Caption());
}

void TFormPreview::ApplyUIToPatternValues(TPatternRoot& Pattern) const {
    TPatternBody* body = Pattern.FPattern.get();
    if (!body) return;
    // A file may leave these parts out (null). Only the two types written below get them:
    // every other type keeps its missing parts, so the wave falls back to the base profile.
    auto ensureParts = [body](bool ramp) {
        if (!body->FLevels) body->FLevels = std::make_unique<TLevels>();
        if (!body->FPulse) body->FPulse = std::make_unique<TPulse>();
        if (ramp && !body->FRamp) body->FRamp = std::make_unique<TRamped>();
    };

    const std::string& type = body->FType;
    if (IsPatternDocType(type, TPatternKind::Sine)) {
        ensureParts(false);
        double lo, hi, freq;
        GetSineParamsFromUI(lo, hi, freq);
        body->FLevels->FILowA = lo;
        body->FLevels->FIHighA = hi;
        body->FPulse->FFreqHz = freq;
    } else if (IsPatternDocType(type, TPatternKind::Trapezoid)) {
        const double base = EditF(EdTrapBaseA, PatternDocFallback("EdTrapBaseA"));
        const double top = EditF(EdTrapTopA, PatternDocFallback("EdTrapTopA"));
        const double rise = std::max(EditF(EdTrapRise, PatternDocFallback("EdTrapRise")), 0.0);
        const double topMs = std::max(EditF(EdTrapTopMs, PatternDocFallback("EdTrapTopMs")), 0.0);
        const double fall = std::max(EditF(EdTrapFall, PatternDocFallback("EdTrapFall")), 0.0);
        const double bottom = std::max(EditF(EdTrapBottomMs, PatternDocFallback("EdTrapBottomMs")), 0.0);
        double period = rise + topMs + fall + bottom;
        if (period <= 0) period = 1;
        ensureParts(true);
        body->FLevels->FILowA = base;
        body->FLevels->FIHighA = top;
        body->FPulse->FFreqHz = 1000.0 / period;
        body->FPulse->FDutyPct = (rise + topMs + fall) * 100.0 / period;
        body->FRamp->FUpS = rise / 1000.0;
        body->FRamp->FDownS = fall / 1000.0;
        body->FRamp->FShape = "smooth";
    }
}
