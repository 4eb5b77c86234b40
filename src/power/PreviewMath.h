#pragma once
// Pure pieces of the pattern preview: the preview window from a pattern period, the Custom
// LUT point list and its player, and the preview's own reading of the Bezier point text.
// The window file (PatternPreview.cpp) reads the controls and draws; everything it computes
// per sample lives here or in sim/PatternShapes.h.
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TRawPattern;

// Samples per second of the preview.
constexpr double FS_REF = 1000;

// Seconds shown for a pattern period of P seconds: under 1 s -> 1, under 10 -> 10,
// under 100 -> 100, else 199. A period that is not positive counts as 1 ms.
double PreviewTotalSecFromPeriod(double periodSec);

// Samples of a W-second window at FS_REF: round(W * 1000), at least 2.
int PreviewSampleCount(double windowSec);

// Custom LUT point list: items separated by ',' or ';', each read with a decimal point;
// items that are not numbers are dropped, values are limited to [0, 1].
std::vector<double> ParseLutPoints(std::string_view text);

// The point list spread over n - 1 intervals of one period: position x = (n - 1) * phase;
// linear between neighbours when `linear`, else the value at the left point (so the last
// point is never held). The value is limited to [0, 1] and mapped to lo + v * (hi - lo).
// Needs at least one point.
double LutPreviewAt(std::span<const double> points, double periodSec, bool linear, double lo, double hi,
                    double tSec);

// The preview's Bezier point text: every '[' and ']' removed, split at commas and blanks
// (empty pieces skipped), each piece read with the regional reader, a non-number counting as 0.
std::vector<double> ParsePreviewBezierNumbers(std::string_view text);

// Caption formats of the preview: min, mean, max (two spacings) and the CC set point.
inline constexpr const char* kPreviewCaption = "Min %.2f A   |   Avg %.2f A   |   Max %.2f A";
inline constexpr const char* kPreviewCaptionNarrow = "Min %.2f A  |  Avg %.2f A  |  Max %.2f A";
inline constexpr const char* kPreviewCaptionCC = "CC %.2f A   |   Avg %.2f A";

// The Custom LUT tab as the preview plays it: point list, period, interpolation and range.
struct TLutPreview {
    std::vector<double> Points;
    double PeriodSec = 1;
    bool Linear = false;
    double Lo = 0, Hi = 0;
};

// What the preview shows of a pattern: the window (s), the current range the caption and the
// current axis use, and the caption format. The Bezier control values must already be in p;
// the Custom LUT tab takes its range and period from lut.
struct TPreviewFrame {
    double WindowSec = 0;
    double Lo = 0, Hi = 0;
    const char* Format = kPreviewCaption;
};
TPreviewFrame PreviewFrameOf(const TRawPattern& p, const TLutPreview& lut);

// The tab's caption: the frame's range and its middle, or the CC set point twice.
std::string PreviewCaption(const TRawPattern& p, const TPreviewFrame& frame);

// The preview's current at t: the Custom LUT tab plays lut, every other tab its shape.
double PreviewValueAt(const TRawPattern& p, const TLutPreview& lut, double tSec);
