#pragma once
// Legibility of text colours: the contrast ratio of two colours as the usual accessibility
// guidelines define it (1:1 .. 21:1), and a text colour lifted just enough to reach a ratio.
#include "ui/Types.h"

// Relative luminance of an sRGB colour, 0 (black) .. 1 (white).
double RelativeLuminance(TColor c);
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter of the two.
double ContrastRatio(TColor a, TColor b);
// `text` unchanged when it reaches `minRatio` against `back`; otherwise mixed with white (on
// a dark background) or black (on a light one) in the smallest step that reaches it, so the
// hue stays recognisable.
TColor WithContrast(TColor text, TColor back, double minRatio);
