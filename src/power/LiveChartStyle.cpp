#include "power/LiveChartStyle.h"

void StyleDarkChart(TChart& ch, bool blackWall) {
    ch.View3D = false;
    ch.LegendVisible = false;
    ch.BackColor = clBlack;
    if (blackWall) ch.BackWallColor = clBlack;
}

void SetVoltageAxisSpan(TChartAxis& axis, double vNom) { axis.SetMinMax(kVoltAxisLo * vNom, kVoltAxisHi * vNom); }
