// The run export's table: header, number format, row count and line ends.
#include <gtest/gtest.h>

#include <vector>

#include "common/Locale.h"
#include "common/TextFile.h"
#include "reports/RunCsvExport.h"

namespace {
struct Trace {
    std::vector<double> T, I, V, SOC, Temp, IMin, IMax, PS[4];
    TRunCsvColumns Columns(int count) const {
        TRunCsvColumns c;
        c.T = T, c.I = I, c.V = V, c.SOC = SOC, c.Temp = Temp, c.IMin = IMin, c.IMax = IMax;
        for (int i = 0; i < 4; ++i) c.PSI[i] = PS[i];
        c.Count = count;
        return c;
    }
};

Trace TwoPoints() {
    Trace t;
    t.T = {0, 1.20040001};
    t.I = {100.5, -0.0004};
    t.V = {401.25, 399.9996};
    t.SOC = {0.2, 0.80000049};
    t.Temp = {25, 31.7777};
    t.IMin = {100.5, -12.25};
    t.IMax = {100.5, 1234567.891};
    for (int i = 0; i < 4; ++i) t.PS[i] = {25.125, double(i) - 1.5};
    return t;
}
}  // namespace

TEST(RunCsv, HeaderAndRowsWithAPointWhateverTheLocale) {
    ScopedDecimalSeparator comma(',');
    const std::string header = std::string(kUtf8Bom) +
                               "time_s,current_A,voltage_V,soc_pct,temp_C,ps1_current_A,ps2_current_A,"
                               "ps3_current_A,ps4_current_A,current_min_A,current_max_A\r\n";
    EXPECT_EQ(BuildRunCsv(TwoPoints().Columns(2)),
              header +
                  "0.0000,100.500,401.250,20.000,25.000,25.125,25.125,25.125,25.125,100.500,100.500\r\n"
                  "1.2004,-0.000,400.000,80.000,31.778,-1.500,-0.500,0.500,1.500,-12.250,1234567.891\r\n");
    // No run (no points) gives the header alone.
    EXPECT_EQ(BuildRunCsv(TwoPoints().Columns(0)), header);
    EXPECT_EQ(BuildRunCsv(TRunCsvColumns{}), header);
}

TEST(RunCsv, RowsStopAtTheCountAndTheShortestColumn) {
    Trace t = TwoPoints();
    EXPECT_EQ(RunCsvRows(t.Columns(1)), 1u);
    EXPECT_EQ(RunCsvRows(t.Columns(5)), 2u);  // more points claimed than recorded
    EXPECT_EQ(RunCsvRows(t.Columns(-3)), 0u);
    t.PS[3].pop_back();  // one column short: no row reads past it
    EXPECT_EQ(RunCsvRows(t.Columns(2)), 1u);
    t.SOC.clear();
    EXPECT_EQ(RunCsvRows(t.Columns(2)), 0u);
}
