#include "reports/CsvExport.h"

#include <algorithm>
#include <charconv>

#include "common/TextFile.h"

namespace {
// Longest "%.6f" of a double is 309 integer digits + sign + point + 6; rows stay far
// below that, but the buffer never relies on it.
constexpr size_t kMaxNumber = 330;

char* PutFixed6(char* p, char* end, double v) {
    return std::to_chars(p, end, v, std::chars_format::fixed, 6).ptr;
}
}  // namespace

std::string BuildPreviewCsv(std::span<const double> wave, double fs, double rs) {
    static constexpr std::string_view kHeader = "t,I,V,SEI\r\n";
    static constexpr std::string_view kTail = ",0.000000\r\n";
    const size_t rows = std::min(wave.size(), kPreviewCsvMaxRows);
    std::string out;
    // Typical rows are about 40 bytes; grow only if the values are unusually wide.
    out.resize(kUtf8Bom.size() + kHeader.size() + rows * 48 + 3 * kMaxNumber + kTail.size());
    char* p = out.data();
    p = std::copy(kUtf8Bom.begin(), kUtf8Bom.end(), p);
    p = std::copy(kHeader.begin(), kHeader.end(), p);
    for (size_t i = 0; i < rows; ++i) {
        if (size_t(out.data() + out.size() - p) < 3 * kMaxNumber + kTail.size()) {
            const size_t used = size_t(p - out.data());
            out.resize(out.size() + (rows - i) * 48 + 3 * kMaxNumber + kTail.size());
            p = out.data() + used;
        }
        char* end = out.data() + out.size();
        const double I = wave[i];
        p = PutFixed6(p, end, double(i) / fs);
        *p++ = ',';
        p = PutFixed6(p, end, I);
        *p++ = ',';
        p = PutFixed6(p, end, 1.0 + I * rs);
        p = std::copy(kTail.begin(), kTail.end(), p);
    }
    out.resize(size_t(p - out.data()));
    return out;
}
