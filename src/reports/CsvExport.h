#pragma once
// The quick export's table: the reference wave as "t,I,V,SEI" rows.
#include <span>
#include <string>

// Series resistance of the V column, ohm: the pack's ohmic resistance R0 of the report's
// model, so V = 1.0 V + I x 0.005 ohm (a 1 V base plus the ohmic drop of the current).
inline constexpr double kPreviewCsvRs = 0.005;
// At most this many data rows (indices 0..200000); a longer wave exports its beginning.
inline constexpr size_t kPreviewCsvMaxRows = 200001;

// The file's bytes: UTF-8 byte order mark, header "t,I,V,SEI", one row per sample
// "%.6f,%.6f,%.6f,%.6f" (t = i / fs, I, V = 1 + I x rs, SEI = 0) with a point whatever the
// locale; every line ends with CR LF. Built in one buffer.
std::string BuildPreviewCsv(std::span<const double> wave, double fs, double rs = kPreviewCsvRs);
