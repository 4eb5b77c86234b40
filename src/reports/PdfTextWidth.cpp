#include "reports/PdfTextWidth.h"

#include <algorithm>
#include <cstdint>

#include "common/StrUtil.h"

namespace {
// Advance widths of the printable ASCII characters 32..126 in thousandths of the font size.
constexpr short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr short kHelveticaBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// Bytes of the UTF-8 sequence that starts with `lead` (1 for ASCII and stray bytes).
size_t SequenceLength(uint8_t lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}
}  // namespace

double PdfTextWidth(std::string_view s, bool bold, double size) {
    const short* w = bold ? kHelveticaBold : kHelvetica;
    long units = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        if (c >= 128) {
            units += w['?' - 32];
            i += SequenceLength(c);
            continue;
        }
        ++i;
        if (c >= 32 && c < 127) units += w[c - 32];
    }
    return double(units) * size / 1000.0;
}

std::vector<std::string> PdfWrapText(std::string_view s, bool bold, double size, double maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : SplitString(s, " ")) {
        if (word.empty()) continue;  // runs of spaces
        const std::string joined = line.empty() ? word : line + " " + word;
        if (PdfTextWidth(joined, bold, size) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line on its own is broken between characters.
        for (size_t i = 0; i < word.size();) {
            const size_t n = std::min(SequenceLength(uint8_t(word[i])), word.size() - i);
            const std::string longer = line + word.substr(i, n);
            if (!line.empty() && PdfTextWidth(longer, bold, size) > maxWidth) {
                lines.push_back(line);
                line = word.substr(i, n);
            } else {
                line = longer;
            }
            i += n;
        }
    }
    lines.push_back(line);
    return lines;
}
