#pragma once
// The three-page A4 session report: the figures record the export command fills and the
// exporter that lays them out with the program's PDF writer and the chart pictures.
#include <cstdint>
#include <string>

#include "reports/ChartImages.h"
#include "reports/uPdfWriter.h"

class Host;
class TChart;

// Local date and time, to the minute.
struct TReportDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
    static TReportDateTime Now();
    // "yyyy-mm-dd hh:nn"
    std::string Text() const;
    // "yyyymmdd_hhmm"
    std::string Stamp() const;
};

// Every figure the report prints, ready-made.
struct TDistPdfMetrics {
    std::string VehicleMake, VehicleModel, VehicleTrim;
    double PackKWh = 0, NominalV = 0, MaxKW = 0;
    std::string ChemHint;
    double InitSOC = 0, TargetSOC = 0, KWhNeeded = 0;
    int32_t WQCMode = 0;
    std::string WQCModeName, PatternType;
    double CRate = 0, FreqHz = 0, IMinA = 0, IMaxA = 0;
    double PS1Phase = 0, PS2Phase = 0, PS3Phase = 0, PS4Phase = 0;
    double PS1Share = 0, PS2Share = 0, PS3Share = 0, PS4Share = 0;
    double GridDrawKW = 0, VehicleRcvKW = 0, GridSavingPct = 0;
    double tStd_min = 0, tCC_min = 0, tWQC_min = 0, psiMC = 0;
    bool HasRealSim = false;
    bool RunScored = false;  // the run reached its target over this window: tWQC_min is its time
    double SEIReduction = 0, CycleGain = 0, EtaCC = 0, EtaWQC = 0;
    double HeatCC_kJ = 0, HeatWQC_kJ = 0;
    double BessKWh = 0, GridKWh = 0, Co2Saved_g = 0, EnergySavedKWh = 0;
    double TimeSavedMin = 0, AnnualHrs = 0;
    double TimeLostMin = 0, AnnualLostHrs = 0;  // slower than CC/CV
    double RealAvgI = 0, RealPeakI = 0, RealEnergyKWh = 0;
    double StressS = 0;
    std::string IStepText;
    TReportDateTime SimDateTime;
    std::string AIText, EnergyMemo;  // reserved
    std::string CycleAnalysis, BmsWarningText;
};

// The seven charts the report shows; any may be missing.
struct TReportCharts {
    const TChart* Total = nullptr;
    const TChart* PS[4] = {};
    const TChart* OCV = nullptr;
    const TChart* Temp = nullptr;
};

class TDistPdfExporter {
public:
    // Lays out the report into a document: fonts, letterhead pictures (found with FindImg
    // beside the program), chart pictures drawn by the host, three pages, page tree, catalog.
    static void BuildReport(TPdfDoc& doc, Host& host, const TDistPdfMetrics& m, const TReportCharts& charts,
                            const std::string& headerPath, const std::string& footerPath);
    // Builds the report and writes it atomically; file errors propagate (EFileError), true
    // once the file is written.
    static bool ExportToPdf(Host& host, const std::string& fileName, const TDistPdfMetrics& m,
                            const TReportCharts& charts, const std::string& headerPath = "",
                            const std::string& footerPath = "");
};

// The three page contents (exposed for the layout tests). `images` says which picture
// names exist ("ImHdr", "ImFtr", "ImTotal", "ImPS1".."ImPS4", "ImOCV", "ImTemp").
struct TReportImages {
    bool Hdr = false, Ftr = false, Total = false, PS[4] = {}, OCV = false, Temp = false;
};
TPdfContent ReportPage1(const TDistPdfMetrics& m, const TReportImages& images);
TPdfContent ReportPage2(const TDistPdfMetrics& m, const TReportImages& images);
TPdfContent ReportPage3(const TDistPdfMetrics& m, const TReportImages& images);

// The ASCII replacements of the common symbols in the report's text blocks.
std::string ReportSymbolsToAscii(std::string s);
