#pragma once
// Chart pictures for the printed report and the letterhead look-up. A chart is drawn from a
// restyled copy (white background, colours darkened for paper), so the chart on screen is
// never touched; the host does the drawing and may have no renderer (no picture then).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Types.h"

class Host;
class TChart;

// The colour to print for a screen colour: very light colours (R + G + B above 600) become
// a third of themselves, or dark grey should that be too dark to see.
TColor PdfDarkenColor(TColor c);

// The colour a trace (line, marker) is printed in: PdfDarkenColor, then darkened further where
// needed so that it stands out from white paper at least kPdfTraceMinContrast : 1 (yellow and
// aqua, bright on the window's black, are faint on paper).
inline constexpr double kPdfTraceMinContrast = 3.0;
TColor PdfTraceColor(TColor c);

// The colour an axis (title, line, labels) is printed in: on-screen axes are coloured for a
// black background (yellow, silver, aqua ...), which text on white paper cannot use, so a
// colour brighter than a mid grey is darkened to that brightness, keeping its hue.
TColor PdfAxisColor(TColor c);

// W x H RGB bytes (rows top to bottom) of the chart as it is printed: on white, back wall
// hidden, every series' colour, pen colour and marker colours through PdfTraceColor, the axes'
// colours through PdfAxisColor. False and an empty array when there is no chart or the host draws
// no picture.
bool ChartToRGB(Host& host, const TChart* chart, int w, int h, std::vector<uint8_t>& rgb);

// `hint` when it names an existing file; else fileName in exeDir or one of its four parent
// folders (five folders in all), nearest first; empty when none has it.
std::string FindImg(const std::string& hint, const std::string& fileName, const std::string& exeDir);

// The chart as it is on screen (its look and its last on-screen size, a default size while
// it has never been shown) saved as a Windows bitmap, replacing `path` atomically. False
// when the host draws no picture (nothing is written then); a file that cannot be written
// raises EFileError.
bool SaveChartBitmapFile(Host& host, TChart& chart, const std::string& path);
