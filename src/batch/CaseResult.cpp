#include "batch/CaseResult.h"

#include <cstdio>
#include <utility>

namespace {

// Locale-free fixed-point text.
std::string Num(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // snprintf follows LC_NUMERIC; files always use a point.
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

}  // namespace

const char* CaseEndName(TCaseEnd end) {
    switch (end) {
    case TCaseEnd::TargetReached: return "target_reached";
    case TCaseEnd::SessionTime: return "session_time";
    case TCaseEnd::Error: return "error";
    }
    return "error";
}

std::string CsvField(const std::string& text) {
    std::string s;
    bool quote = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c == ',' || c == '"') quote = true;
        if (c == '"') s += '"';
        s += c;
    }
    return quote ? '"' + s + '"' : s;
}

std::string CsvHeader() {
    return "case_id,pack_id,make,model,variant,chemistry,mode,init_soc_pct,target_soc_pct,c_rate,pattern,"
           "minutes_limit,dt_ms,end_reason,sim_min,soc_reached_pct,cc_cv_min,psi_mc,wqc_min,time_saved_min,"
           "mean_current_a,peak_current_a,heat_wqc_kj,heat_cc_kj,grid_kwh,bess_kwh,peak_temp_c,curve_min,curve_avg_kw,"
           "curve_source,saved_vs_curve_min,message";
}

std::string CsvRow(const TCaseResult& r) {
    const TBatchCase& c = r.Case;
    std::string row = std::to_string(c.Id);
    const auto add = [&row](const std::string& field) { row += ',' + field; };
    add(CsvField(c.Pack.Id));
    add(CsvField(c.Pack.Make));
    add(CsvField(c.Pack.Model));
    add(CsvField(c.Pack.Variant));
    add(CsvField(c.Pack.Chemistry));
    add(std::to_string(c.Mode));
    add(Num(c.Soc.InitPct, 1));
    add(Num(c.Soc.TargetPct, 1));
    const bool ran = r.End != TCaseEnd::Error;
    add(ran ? Num(r.CRate, 3) : c.CRate ? Num(*c.CRate, 3) : "");
    add(CsvField(ran ? r.Pattern : c.Pattern));
    add(c.Minutes > 0 ? Num(c.Minutes, 1) : "auto");
    add(Num(c.DtMs, 3));
    add(CaseEndName(r.End));
    if (ran) {
        // Figure and decimals, in header order.
        const std::pair<double, int> figures[] = {
            {r.SimMin, 3}, {r.SocPct, 2}, {r.CcCvMin, 2},  {r.PsiMC, 4},    {r.WqcMin, 2},   {r.TimeSavedMin, 2},
            {r.MeanA, 2},  {r.PeakA, 2},  {r.HeatWqcKJ, 3}, {r.HeatCcKJ, 3}, {r.GridKWh, 2}, {r.BessKWh, 2},
            {r.PeakTempC, 2}};
        for (const auto& [v, d] : figures) add(Num(v, d));
        const auto maybe = [](const std::optional<double>& v, int d) { return v ? Num(*v, d) : std::string(); };
        add(maybe(r.CurveMin, 2));
        add(maybe(r.CurveAvgKW, 1));
        add(r.CurvePublished ? "published" : "model");
        // Only a run that reached its target has a time to set against the curve's.
        const bool reached = r.End == TCaseEnd::TargetReached;
        add(reached && r.CurveMin ? Num(*r.CurveMin - r.SimMin, 2) : "");
    } else {
        row += std::string(17, ',');
    }
    add(CsvField(r.Message));
    return row;
}

TCaseResult FailedCase(const TBatchCase& c, const std::string& message) {
    TCaseResult r;
    r.Case = c;
    r.End = TCaseEnd::Error;
    r.Message = message.empty() ? "unknown error" : message;
    return r;
}
