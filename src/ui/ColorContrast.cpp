#include "ui/ColorContrast.h"

#include <cmath>
#include <utility>

namespace {
double Linear(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TColor Mix(TColor a, TColor b, double t) {
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}
}  // namespace

double RelativeLuminance(TColor c) {
    return 0.2126 * Linear(GetRValue(c)) + 0.7152 * Linear(GetGValue(c)) + 0.0722 * Linear(GetBValue(c));
}

double ContrastRatio(TColor a, TColor b) {
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

TColor WithContrast(TColor text, TColor back, double minRatio) {
    if (ContrastRatio(text, back) >= minRatio) return text;
    const TColor towards = RelativeLuminance(back) < 0.18 ? clWhite : clBlack;
    // The ratio grows steadily along the mix; 1/64 steps are finer than the eye can tell.
    for (int i = 1; i <= 64; ++i) {
        const TColor c = Mix(text, towards, i / 64.0);
        if (ContrastRatio(c, back) >= minRatio) return c;
    }
    return towards;
}
