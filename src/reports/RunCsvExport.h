#pragma once
// The run export's table: the session trace of a run, one row per trace point, with the
// state of charge, the temperature, every source's current and the envelope of the total
// current over the interval each point stands for.
#include <span>
#include <string>
#include <string_view>

// The columns of a run's trace, one entry per point; Count points are recorded.
struct TRunCsvColumns {
    std::span<const double> T, I, V, SOC, Temp, IMin, IMax;  // SOC as a fraction 0..1
    std::span<const double> PSI[4];
    int Count = 0;
};

inline constexpr std::string_view kRunCsvHeader =
    "time_s,current_A,voltage_V,soc_pct,temp_C,ps1_current_A,ps2_current_A,ps3_current_A,ps4_current_A,"
    "current_min_A,current_max_A";

// Rows written: Count, but no more than the shortest column holds.
size_t RunCsvRows(const TRunCsvColumns& c);

// The file's bytes: UTF-8 byte order mark, the header, then one row per point with time to
// 4 decimals and every other value to 3, a point as the decimal separator whatever the locale
// and no thousands separator; the state of charge in percent. Every line ends with CR LF,
// as in the quick export.
std::string BuildRunCsv(const TRunCsvColumns& c);
