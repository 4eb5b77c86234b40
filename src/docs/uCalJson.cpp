#include "docs/uCalJson.h"

#include <cmath>

namespace {
// 2^bits in single precision, as the rig software computes it (exact up to 24 bits).
void PresetConverter(TConverterCal& c, int32_t bits, double vref) {
    c.FBits = bits;
    c.FVref_V = vref;
    c.FGain = 1.0;
    c.FOffset = 0.0;
    float counts = std::ldexp(1.0f, bits) - 1.0f;
    c.FScale_V_per_count = c.FVref_V / double(counts);
}

void AddPoint(TCompensation& comp, double hz, double gainDb) {
    TPreEmphPoint& p = comp.FFreqPreemphasis->Add();
    p.FHz = hz;
    p.FGain_dB = gainDb;
}
}  // namespace

std::unique_ptr<TCalRoot> TCalRoot::CreateLabRigV1() {
    auto c = std::make_unique<TCalRoot>();
    PresetConverter(*c->FAdc, 16, 5.0);
    PresetConverter(*c->FDac, 12, 10.0);
    c->FShunt->FR_mOhm = 1.0;
    c->FShunt->FAmpGain = 50.0;
    c->FCompensation->FLineDrop_mOhm = 5.0;
    AddPoint(*c->FCompensation, 1.0, 0.0);
    AddPoint(*c->FCompensation, 100.0, 1.5);
    return c;
}
