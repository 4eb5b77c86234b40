#pragma once
// The outcome of one batch case and its CSV line. Numbers are written with a point and a
// fixed number of decimals whatever the locale; a text with a comma or a quote is quoted,
// and line breaks in messages become blanks, so every row is exactly one line.
#include <optional>
#include <string>

#include "batch/Sweep.h"

enum class TCaseEnd { TargetReached, SessionTime, Error };

struct TCaseResult {
    TBatchCase Case;
    TCaseEnd End = TCaseEnd::Error;
    std::string Message;  // why an error case failed
    // What the window actually ran: the pattern page shown and the C-rate of edtMegaC.
    std::string Pattern;
    double CRate = 0;
    double SimMin = 0;     // when the target was reached, else the simulated minutes
    double SocPct = 0;     // state of charge reached
    // Figures of the charge-time calculator after the run.
    double CcCvMin = 0, PsiMC = 0, WqcMin = 0, TimeSavedMin = 0;
    double MeanA = 0, PeakA = 0, HeatWqcKJ = 0, HeatCcKJ = 0, GridKWh = 0, BessKWh = 0;
    double PeakTempC = 0;
    // The pack's charge curve over the case's SOC window: its minutes and average kW (empty
    // when the curve has no power somewhere in the window) and whether it is published.
    std::optional<double> CurveMin, CurveAvgKW;
    bool CurvePublished = false;
};

const char* CaseEndName(TCaseEnd end);
// The header line and a row, each without the line break.
std::string CsvHeader();
std::string CsvRow(const TCaseResult& r);
// A field as CSV writes it.
std::string CsvField(const std::string& text);
// An error row for a case that produced no result.
TCaseResult FailedCase(const TBatchCase& c, const std::string& message);
