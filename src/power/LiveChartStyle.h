#pragma once
// The look the live charts share: the source colours, the dark chart style and the span of
// the voltage axis around the pack's nominal voltage.
#include <array>

#include "ui/Chart.h"
#include "ui/Types.h"

// Power sources 1..4: their current traces and their tab captions.
inline constexpr std::array<TColor, 4> kSourceColor = {0xFF0000, 0x00FF00, 0x00FFFF, 0xFF88FF};

// The voltage axis of the source and total charts spans these fractions of the nominal
// voltage: close enough around it to show the pulse ripple.
inline constexpr double kVoltAxisLo = 0.925;
inline constexpr double kVoltAxisHi = 1.025;

// Flat, no legend, black background; with blackWall the back wall is black too.
void StyleDarkChart(TChart& ch, bool blackWall);

// Fixes the axis to [kVoltAxisLo, kVoltAxisHi] x vNom.
void SetVoltageAxisSpan(TChartAxis& axis, double vNom);
