#include "reports/BmpImage.h"

#include <cstddef>

namespace {
void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> EncodeBmp24(int w, int h, const std::vector<uint8_t>& rgb) {
    if (w <= 0 || h <= 0 || rgb.size() < size_t(w) * size_t(h) * 3) return {};
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t pixelBytes = stride * size_t(h);
    const size_t headers = 14 + 40;
    std::vector<uint8_t> b(headers + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, uint32_t(b.size()), 4);
    PutLE(b, 10, uint32_t(headers), 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, uint32_t(w), 4);
    PutLE(b, 22, uint32_t(h), 4);  // positive height: rows stored bottom-up
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 24, 2);
    PutLE(b, 34, uint32_t(pixelBytes), 4);
    PutLE(b, 38, 3780, 4);  // 96 dpi
    PutLE(b, 42, 3780, 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgb.data() + size_t(y) * size_t(w) * 3;
        uint8_t* dst = b.data() + headers + size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return b;
}
