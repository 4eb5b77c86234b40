// The three pages of the session report: positions, texts and colours of every element.
// Coordinates are PDF points on an A4 page (595 x 842), origin bottom left, text at its
// baseline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "reports/PdfTextWidth.h"
#include "reports/uPdfExportDist.h"

namespace {
constexpr double kLeft = 22, kRight = 573;
// Baseline of the three result-box titles on page 1: 8 points below the boxes' top edge (432),
// so they clear the section title above them.
constexpr double kBoxTitleY = 423;

// The product's notices: what the figures are and where they come from.
constexpr const char* kNoticeTop =
    "Model estimates of the WQSim simulator from the session settings and the simulated run - "
    "for planning, not measured values.";
constexpr const char* kTechRef1 =
    "Ohmic model: pack resistance R0 = 0.005 ohm; CC/CV time at the pack's peak power; grid connection 100 kW; "
    "CO2 300 g/kWh; 730 sessions per year.";
constexpr const char* kTechRef2 =
    "SEI growth compared on an I^2 t basis; stress factor S = 2.75 for the pulse profile (limit 3.5); cycle "
    "analysis from the chemistry template's current table.";
constexpr const char* kNoticeBottom =
    "WQSimRizadiRero v1.0 - every figure in this report is a simulation estimate; check it against the pack's "
    "and the station's data before acting on it.";

void DarkBlue(TPdfContent& c) { SetC(c, 0.094, 0.165, 0.306); }
void Green(TPdfContent& c) { SetC(c, 0.1, 0.55, 0.1); }

// Room for a value of the configuration column on page 1: from its x (278) to the next
// column's labels (374), less a gap.
constexpr double kConfigValueWidth = 92;

// The mode name on one line, or on two when it is too wide for the column (the second holds
// the rest, so the name is always whole).
std::vector<std::string> ModeNameLines(const std::string& name) {
    std::vector<std::string> lines = PdfWrapText(name, true, 7, kConfigValueWidth);
    if (lines.size() > 2) {
        for (size_t k = 2; k < lines.size(); ++k) lines[1] += " " + lines[k];
        lines.resize(2);
    }
    return lines;
}

// A note in grey after a text drawn at (x, y).
void GreyNoteAfter(TPdfContent& c, const std::string& drawn, bool bold, int size, double x, double y,
                   const std::string& note, int noteSize) {
    SetC(c, 0.4, 0.4, 0.4);
    Tx(c, note, x + PdfTextWidth(drawn, bold, size) + 5, y, noteSize);
    Black(c);
}

std::string Phases(const TDistPdfMetrics& m, const char* sep) {
    const std::string f = std::string("%.0f") + sep + "%.0f" + sep + "%.0f" + sep + "%.0f %%";
    return FormatInv(f, m.PS1Phase, m.PS2Phase, m.PS3Phase, m.PS4Phase);
}

// Images, footer and title every page starts with.
void Frame(TPdfContent& c, const TReportImages& im, const std::string& footer, const std::string& title) {
    if (im.Hdr) Img(c, "ImHdr", 0, 762, 595, 80);
    if (im.Ftr) Img(c, "ImFtr", 0, 0, 595, 40);
    DarkBlue(c);
    Tx(c, footer, 22, 10, 6);
    Black(c);
    DarkBlue(c);
    TxB(c, title, 22, 736, 11);
    Black(c);
}

std::string Footer(const TDistPdfMetrics& m, int page) {
    if (page == 1)
        return FormatInv("WQSimRizadiRero v1.0   %s   %s   Page 1/3", m.SimDateTime.Text(), m.WQCModeName);
    return FormatInv("WQSimRizadiRero v1.0   %s   Page %d/3", m.SimDateTime.Text(), page);
}

struct TRow {
    std::string Metric, CC, WQC, Gain;
    bool Highlight;
};

std::vector<TRow> BusinessRows(const TDistPdfMetrics& m) {
    std::vector<TRow> rows;
    const double T = std::max(m.tStd_min, 0.001);
    std::string speed;
    if (m.TimeSavedMin > 0)
        speed = FormatInv("-%s min  (%s%% faster)", FF1(m.TimeSavedMin), FF0((1 - m.tWQC_min / T) * 100));
    else if (m.tWQC_min > 1.02 * m.tStd_min)
        speed = FormatInv("+%s min  (%s%% slower)", FF1(m.tWQC_min - m.tStd_min), FF0((m.tWQC_min / T - 1) * 100));
    else
        speed = "Same speed";
    rows.push_back({"Charge time (20->80%)", FF1(m.tStd_min) + " min", FF1(m.tWQC_min) + " min", speed,
                    m.TimeSavedMin > 0});

    const bool annual = m.AnnualHrs > 0;
    rows.push_back({"Annual time saved", "---", annual ? FF1(m.AnnualHrs) + " hrs/yr" : "---",
                    annual ? FF1(m.AnnualHrs) + " hrs/yr (2x/day)" : "---", annual});
    rows.push_back({"Grid peak demand", FF0(m.MaxKW) + " kW", FF0(m.GridDrawKW) + " kW (fixed)",
                    "-" + FF0(m.GridSavingPct) + "% reduction", true});
    rows.push_back({"BESS requirement", "---", FF1(m.BessKWh) + " kWh", "Grid peak decoupled", false});
    const bool lessGrid = m.KWhNeeded > m.GridKWh;
    rows.push_back({"Grid energy", FF1(m.KWhNeeded) + " kWh", FF1(m.GridKWh) + " kWh",
                    lessGrid ? "-" + FF1(m.KWhNeeded - m.GridKWh) + " kWh from grid" : "BESS supplements", lessGrid});
    // Less or more growth, and the cycle life's sign, as the figures have them.
    const bool seiLess = m.SEIReduction >= 0;
    rows.push_back({"SEI layer growth", "Reference (1.00x)",
                    "~" + FF0(std::fabs(m.SEIReduction)) + (seiLess ? "% less" : "% more"),
                    (seiLess ? "~+" : "~-") + FF0(std::fabs(m.CycleGain)) + "% cycle life", seiLess});
    rows.push_back({"Charge efficiency", FF1(100 * m.EtaCC) + "%", FF1(100 * m.EtaWQC) + "%",
                    "+" + FF1(100 * (m.EtaWQC - m.EtaCC)) + "% eff", m.EtaWQC > m.EtaCC});
    const double H = std::max(m.HeatCC_kJ, 1.0);
    rows.push_back({"Ohmic heat (pack)", FF1(m.HeatCC_kJ) + " kJ", FF1(m.HeatWQC_kJ) + " kJ",
                    "-" + FF0((1 - m.HeatWQC_kJ / H) * 100) + "% less heat", true});
    rows.push_back({"CO2 saving (EU grid)", "---", FF0(m.Co2Saved_g) + " g/session", FF0(m.Co2Saved_g) + " g/session",
                    m.Co2Saved_g > 0});
    const bool safe = m.StressS < 3.5;
    rows.push_back({"Stress factor S", "1.00 (reference)", FF2(m.StressS), safe ? "SAFE (< 3.5 limit)" : "WARNING", safe});
    return rows;
}

// Lines of a text block: split, trimmed; symbols replaced later.
std::vector<std::string> BlockLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(text)) lines.push_back(Trim(l));
    return lines;
}

bool Contains(const std::string& s, const char* sub) { return s.find(sub) != std::string::npos; }

// The mode-2 blocks: cycle analysis (rules, bold arrow lines, 60-point floor) and the BMS
// warning in red. Returns the new y.
double ModeBlocks(TPdfContent& c, const TDistPdfMetrics& m, double y) {
    if (!m.CycleAnalysis.empty()) {
        y -= 12;
        for (const std::string& raw : BlockLines(m.CycleAnalysis)) {
            const bool strong = Contains(raw, "\xE2\x86\x92") || Contains(raw, "\xE2\x9A\xA1");  // → ⚡
            const std::string line = ReportSymbolsToAscii(raw);
            if (line.empty()) {
                y -= 4;
                continue;
            }
            if (Contains(line, "---")) {
                HLn(c, kLeft, kRight, y + 3, 0.2);
                y -= 6;
            } else if (strong) {
                DarkBlue(c);
                TxB(c, line, 22, y, 7);
                Black(c);
                y -= 10;
            } else {
                Tx(c, line, 22, y, 7);
                y -= 10;
            }
            if (y < 60) break;
        }
    }
    if (!m.BmsWarningText.empty()) {
        y -= 4;
        SetC(c, 0.8, 0.1, 0.1);
        for (const std::string& raw : BlockLines(m.BmsWarningText)) {
            const std::string line = ReportSymbolsToAscii(raw);
            if (line.empty() || y <= 60) continue;
            Tx(c, line, 22, y, 7);
            y -= 10;
        }
        Black(c);
    }
    return y;
}
}  // namespace

std::string ReportSymbolsToAscii(std::string s) {
    static const std::pair<const char*, const char*> kTable[] = {
        {"\xE2\x86\x92", "->"},  // →
        {"\xC3\x97", "x"},       // ×
        {"\xCF\x84", "tau"},     // τ
        {"\xE2\x89\xA5", ">="},  // ≥
        {"\xE2\x89\xA4", "<="},  // ≤
        {"\xE2\x9A\xA0", "!"},   // ⚠
        {"\xE2\x9C\x93", "OK"},  // ✓
        {"|", "/"},
        {"\xE2\x89\x88", "~"},   // ≈
        {"\xE2\x80\x94", "-"},   // em dash
        {"\xE2\x80\x93", "-"},   // en dash
    };
    for (const auto& [from, to] : kTable) s = ReplaceAll(std::move(s), from, to);
    return s;
}

TPdfContent ReportPage1(const TDistPdfMetrics& m, const TReportImages& im) {
    TPdfContent c;
    Frame(c, im, Footer(m, 1), "Ondrix Charging (WQC) - Energy Station Simulation Report");

    SetC(c, 0.4, 0.4, 0.4);
    Tx(c, kNoticeTop, 22, 724, 7);
    Black(c);
    HLn(c, kLeft, kRight, 720, 0.5);

    SecT(c, "Active Pack", 22, 710);
    R2(c, "Vehicle:", m.VehicleMake + " " + m.VehicleModel, 22, 698);
    Tx(c, "  " + m.VehicleTrim, 107, 687, 7);
    R2(c, "Pack:", FormatInv("%s kWh  [%s]", FF1(m.PackKWh), m.ChemHint), 22, 675);
    R2(c, "Nominal V:", FF0(m.NominalV) + " V", 22, 663);
    R2(c, "Max rate:", FF0(m.MaxKW) + " kW", 22, 651);
    R2(c, "SOC:", FormatInv("%s->%s%%  %s kWh", FF0(m.InitSOC), FF0(m.TargetSOC), FF1(m.KWhNeeded)), 22, 639);

    SecT(c, "WQC Configuration", 193, 710);
    const std::vector<std::string> mode = ModeNameLines(m.WQCModeName);
    R2(c, "Mode:", mode[0], 193, 698);
    double y = 686;
    if (mode.size() > 1) {  // the rows below move down by one
        TxB(c, mode[1], 278, y, 7);
        y -= 12;
    }
    if (m.WQCMode == 2) R2(c, "C-rate:", FormatInv("%s C  Imax=%sA", FF1(m.CRate), FF0(m.IMaxA)), 193, y);
    else R2(c, "Pattern:", FormatInv("%s  %s Hz", m.PatternType, FF1(m.FreqHz)), 193, y);
    R2(c, "I range:", FormatInv("%s - %s A", FF0(m.IMinA), FF0(m.IMaxA)), 193, y - 12);
    R2(c, "Phase:", Phases(m, "/"), 193, y - 24);
    R2(c, "IStep:", m.IStepText, 193, y - 36);

    SecT(c, "WQC Metrics", 374, 710);
    R2(c, "Grid draw:", FF0(m.GridDrawKW) + " kVA (fixed)", 374, 698);
    R2(c, "Vehicle rcv:", FF0(m.VehicleRcvKW) + " kW", 374, 686);
    Green(c);
    TxB(c, "Grid saving: " + FF0(m.GridSavingPct) + "%", 374, 674, 8);
    Black(c);
    R2(c, "PS slots:", "4 (all active)", 374, 662);
    R2(c, "I per slot:", FF0(m.IMaxA) + " A", 374, 650);

    HLn(c, kLeft, kRight, 634, 0.5);
    const std::string totalTitle = "Total Output Current - " + FF0(4 * m.IMaxA) + " A peak";
    SecT(c, totalTitle, 22, 624);
    // That peak is the limit the chart is scaled to; the run's own peak (page 2) is named
    // beside it, so two different figures are never both just "peak".
    std::string peakNote = "(limit: 4 sources x " + FF0(m.IMaxA) + " A";
    if (m.HasRealSim) peakNote += ";  measured peak of the run: " + FF1(m.RealPeakI) + " A";
    GreyNoteAfter(c, totalTitle, true, 8, 22, 624, peakNote + ")", 7);
    if (im.Total) Img(c, "ImTotal", 22, 454, 551, 162);
    HLn(c, kLeft, kRight, 450, 0.5);
    SecT(c, "Simulation Results Summary", 22, 440);
    // The box titles sit inside their boxes, clear of the section title just above.

    // Charging speed.
    FRec(c, 22, 356, 165, 76, 0.95, 0.97, 1.0);
    DarkBlue(c);
    TxB(c, "CHARGING SPEED", 28, kBoxTitleY, 7);
    Black(c);
    Tx(c, "CC/CV baseline:  " + FF1(m.tStd_min) + " min", 28, 409, 7);
    // "actual" only for a run that reached its target over this window; any other run's time
    // is no charge time for it.
    Tx(c, FormatInv("WQC %s:      %s min", m.RunScored ? "actual" : "estimate", FF1(m.tWQC_min)), 28, 397, 7);
    if (m.TimeSavedMin > 0) {
        Green(c);
        TxB(c, "Saved: " + FF1(m.TimeSavedMin) + " min/session", 28, 385, 7);
        TxB(c, "Annual: " + FF1(m.AnnualHrs) + " hrs/yr", 28, 373, 7);
        Black(c);
    } else if (m.tWQC_min > 1.02 * m.tStd_min) {
        // Time lost shows as lost, in the place of the saving.
        SetC(c, 0.8, 0.1, 0.1);
        TxB(c, "Lost: " + FF1(m.TimeLostMin) + " min/session", 28, 385, 7);
        TxB(c, "Annual: " + FF1(m.AnnualLostHrs) + " hrs/yr lost", 28, 373, 7);
        Black(c);
    } else {
        SetC(c, 0.6, 0.6, 0.6);
        // In the place of the two lines it stands for, not over the line above them.
        Tx(c, "(Grid decoupling mode)", 28, 385, 6);
        Black(c);
    }
    Tx(c, "psi_MC = " + FF2(m.psiMC), 28, 361, 7);

    // Grid and infrastructure.
    FRec(c, 197, 356, 165, 76, 0.95, 1.0, 0.95);
    c.emplace_back("0.0 0.5 0.0 rg");
    TxB(c, "GRID & INFRASTRUCTURE", 203, kBoxTitleY, 7);
    Black(c);
    Tx(c, "Grid peak (WQC):  " + FF0(m.GridDrawKW) + " kW", 203, 409, 7);
    Tx(c, "Grid peak (CC/CV): " + FF0(m.MaxKW) + " kW", 203, 397, 7);
    Green(c);
    TxB(c, "Peak reduction: " + FF0(m.GridSavingPct) + "%", 203, 385, 7);
    Black(c);
    Tx(c, "BESS needed: " + FF1(m.BessKWh) + " kWh", 203, 373, 7);
    Tx(c, "Grid energy: " + FF1(m.GridKWh) + " kWh", 203, 361, 7);

    // Battery health.
    FRec(c, 372, 356, 165, 76, 1.0, 0.95, 0.95);
    c.emplace_back("0.894 0.114 0.114 rg");
    TxB(c, "BATTERY HEALTH", 378, kBoxTitleY, 7);
    Black(c);
    if (m.SEIReduction >= 0) {
        Tx(c, "SEI reduction: ~" + FF0(m.SEIReduction) + "%", 378, 409, 7);
        Green(c);
        TxB(c, "Cycle life: +" + FF0(m.CycleGain) + "%", 378, 397, 7);
    } else {
        // More growth than CC/CV: said as such, and not in green.
        Tx(c, "SEI growth: ~" + FF0(-m.SEIReduction) + "% more", 378, 409, 7);
        SetC(c, 0.8, 0.1, 0.1);
        TxB(c, "Cycle life: -" + FF0(-m.CycleGain) + "%", 378, 397, 7);
    }
    Black(c);
    Tx(c, "Charge eff: " + FF1(100 * m.EtaWQC) + "% (WQC)", 378, 385, 7);
    Tx(c, "           " + FF1(100 * m.EtaCC) + "% (CC/CV)", 378, 373, 7);
    Tx(c, "Stress S = " + FF2(m.StressS) + " (lim 3.5)", 378, 361, 7);
    return c;
}

TPdfContent ReportPage2(const TDistPdfMetrics& m, const TReportImages& im) {
    TPdfContent c;
    Frame(c, im, Footer(m, 2), "Power Source Detail - Individual PS Outputs");
    HLn(c, kLeft, kRight, 730, 0.5);

    const double phase[4] = {m.PS1Phase, m.PS2Phase, m.PS3Phase, m.PS4Phase};
    const double share[4] = {m.PS1Share, m.PS2Share, m.PS3Share, m.PS4Share};
    const int x[4] = {22, 305, 22, 305}, titleY[4] = {720, 720, 584, 584}, imgY[4] = {600, 600, 469, 469};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) HLn(c, kLeft, kRight, 594, 0.3);
        SecT(c, FormatInv("PS%d  Phase=%.0f%%  Share=%.0f%%", i + 1, phase[i], share[i]), x[i], titleY[i]);
        if (im.PS[i]) Img(c, "ImPS" + std::to_string(i + 1), x[i], imgY[i], 270, 115);
    }

    HLn(c, kLeft, kRight, 463, 0.5);
    SecT(c, "OCV vs SOC", 22, 453);
    SecT(c, "Pack Temperature (C)", 305, 453);
    if (im.OCV) Img(c, "ImOCV", 22, 338, 270, 110);
    if (im.Temp) Img(c, "ImTemp", 305, 338, 270, 110);

    HLn(c, kLeft, kRight, 332, 0.5);
    SecT(c, "Pattern Parameters", 22, 322);
    R2(c, "Pattern:", m.PatternType, 22, 310);
    R2(c, "Freq:", FF1(m.FreqHz) + " Hz", 230, 310);
    R2(c, "Mode:", m.WQCModeName, 370, 310);
    R2(c, "I min:", FF0(m.IMinA) + " A", 22, 298);
    R2(c, "I max:", FF0(m.IMaxA) + " A", 200, 298);
    if (m.WQCMode == 2) R2(c, "C-rate:", FF1(m.CRate) + " C", 390, 298);
    R2(c, "Phase 1-4:", Phases(m, " / "), 22, 286);
    R2(c, "IStep:", m.IStepText, 22, 274);
    if (m.HasRealSim) {
        R2(c, "Avg I:", FF1(m.RealAvgI) + " A", 22, 262);
        const std::string peak = FF1(m.RealPeakI) + " A";
        R2(c, "Peak I:", peak, 200, 262);
        GreyNoteAfter(c, peak, true, 7, 285, 262, "(measured in the run)", 6);
        R2(c, "Energy:", FF2(m.RealEnergyKWh) + " kWh", 390, 262);
    }
    return c;
}

TPdfContent ReportPage3(const TDistPdfMetrics& m, const TReportImages& im) {
    TPdfContent c;
    Frame(c, im, Footer(m, 3), "WQC vs CC/CV - Business Case Analysis");
    HLn(c, kLeft, kRight, 730, 0.5);

    FRec(c, 22, 712, 551, 14, 0.094, 0.165, 0.306);
    c.emplace_back("1 1 1 rg");
    TxB(c, "Metric", 26, 714, 7);
    TxB(c, "CC/CV (Baseline)", 180, 714, 7);
    TxB(c, "WQC", 340, 714, 7);
    TxB(c, "Improvement", 450, 714, 7);
    Black(c);

    double tY = 700;
    for (const TRow& r : BusinessRows(m)) {
        if (r.Highlight) FRec(c, 22, tY - 2, 551, 14, 0.95, 0.98, 0.95);
        Tx(c, r.Metric, 26, tY, 7);
        Tx(c, r.CC, 180, tY, 7);
        Tx(c, r.WQC, 340, tY, 7);
        if (r.Highlight) {
            Green(c);
            TxB(c, r.Gain, 450, tY, 7);
            Black(c);
        } else {
            Tx(c, r.Gain, 450, tY, 7);
        }
        HLn(c, kLeft, kRight, tY - 4, 0.2);
        tY -= 14;
    }

    HLn(c, kLeft, kRight, tY + 8, 0.8);
    double y = tY - 10;
    SecT(c, "WQC Mode Analysis", 22, y);
    y -= 14;
    switch (m.WQCMode) {
        case 0: Tx(c, "WQC Pulsed: Sinusoidal current, phase offsets 0/5/10/15%. BESS buffered.", 22, y, 7); break;
        case 1:
            Tx(c, "Grid Decoupling: Phase offsets 0/25/50/75% -> flat DC total. Constant 100 kW grid.", 22, y, 7);
            break;
        case 2:
            Tx(c, "Mega Charge: All PS synchronized. C-rate=" + FF1(m.CRate) + ". Battery tau >> period.", 22, y, 7);
            y = ModeBlocks(c, m, y);
            break;
        default: break;
    }

    y -= 18;
    HLn(c, kLeft, kRight, y + 10, 0.3);  // above the title, as every section rule is
    SecT(c, "Technical Reference", 22, y);
    y -= 14;
    c.emplace_back("0.3 0.3 0.3 rg");
    Tx(c, kTechRef1, 22, y, 6);
    Tx(c, kTechRef2, 22, y - 10, 6);
    Black(c);
    y = (y - 10) - 14;
    HLn(c, kLeft, kRight, y + 4, 0.3);
    c.emplace_back("0.5 0.5 0.5 rg");
    Tx(c, kNoticeBottom, 22, y - 8, 5);
    Black(c);
    return c;
}
