#pragma once
// Windows bitmap files from RGB pixels: what the CSV export writes beside its table and
// what the window saves when it saves a chart picture.
#include <cstdint>
#include <vector>

// A 24-bit uncompressed Windows bitmap of W x H pixels from RGB bytes (rows top to bottom);
// empty when the pixels do not cover W x H.
std::vector<uint8_t> EncodeBmp24(int w, int h, const std::vector<uint8_t>& rgb);
