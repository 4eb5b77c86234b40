#include "reports/RunCsvExport.h"

#include <algorithm>
#include <charconv>

#include "common/TextFile.h"

namespace {
// Longest fixed-point text of a double (309 integer digits, sign, point, decimals); rows stay
// far below that, but the buffer never relies on it.
constexpr size_t kMaxNumber = 330;
constexpr size_t kColumns = 11;
constexpr size_t kTypicalRow = 100;

char* PutFixed(char* p, char* end, double v, int decimals) {
    return std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
}
}  // namespace

size_t RunCsvRows(const TRunCsvColumns& c) {
    size_t n = size_t(std::max(c.Count, 0));
    for (const auto* col : {&c.T, &c.I, &c.V, &c.SOC, &c.Temp, &c.IMin, &c.IMax}) n = std::min(n, col->size());
    for (const auto& col : c.PSI) n = std::min(n, col.size());
    return n;
}

std::string BuildRunCsv(const TRunCsvColumns& c) {
    const size_t rows = RunCsvRows(c);
    std::string out;
    out.reserve(kUtf8Bom.size() + kRunCsvHeader.size() + 2 + rows * kTypicalRow);
    out.append(kUtf8Bom).append(kRunCsvHeader).append("\r\n");
    char row[kColumns * (kMaxNumber + 1) + 2];
    char* const end = row + sizeof row;
    for (size_t k = 0; k < rows; ++k) {
        const double values[kColumns] = {c.T[k],      c.I[k],      c.V[k],      100 * c.SOC[k], c.Temp[k], c.PSI[0][k],
                                         c.PSI[1][k], c.PSI[2][k], c.PSI[3][k], c.IMin[k],      c.IMax[k]};
        char* p = row;
        for (size_t i = 0; i < kColumns; ++i) {
            if (i > 0) *p++ = ',';
            p = PutFixed(p, end, values[i], i == 0 ? 4 : 3);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.append(row, size_t(p - row));
    }
    return out;
}
