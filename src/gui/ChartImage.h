#pragma once
// Off-screen chart pictures: the window's chart renderer drawn into an image of any size,
// independent of the chart's size on screen. Works without a display (offscreen platform).
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "ui/Chart.h"

// The chart drawn into a W x H RGB image; a null image for a non-positive size.
QImage RenderChartImage(const TChart& chart, int w, int h);
// Pixels as R, G, B bytes, rows top to bottom; false (and empty) for a non-positive size.
bool RenderChartRgb(const TChart& chart, int w, int h, std::vector<uint8_t>& rgb);
// Renders and writes the bitmap; the file is replaced atomically. False on any failure.
bool SaveChartBmp(const TChart& chart, const std::string& path, int w, int h);
