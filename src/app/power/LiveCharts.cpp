// Refresh of the live charts from the power-source engine's windows and the run's trace.
#include <algorithm>
#include <limits>
#include <numeric>

#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "power/LiveChartMath.h"
#include "power/LiveChartStyle.h"

// Refreshes every live chart against one time window that ends at the engine's current time and
// reaches WINDOW_SEC back, clipped at zero so that early in a run the axis starts at 0. With no
// engine nothing is touched, since the source and total updates read their windows from it.
void TFormPreview::UpdatePSCharts() {
    if (!FPSEngine) return;
    const double tRight = FPSEngine->TimeSec();
    const double tLeft = std::max(0.0, tRight - WINDOW_SEC);
    for (int i = 0; i < MAX_PS; ++i) UpdateSourceChart(i, tLeft, tRight);
    UpdateTotalChart(tLeft, tRight);
    UpdateSessionChart();
    UpdateOCVLivePoint();
    UpdateChargeCurveLivePoint();
    UpdateTempChart();
}

namespace {
// Refills a series with every step-th sample inside one update bracket; Clear keeps the
// series' storage, so refills of the same size do not allocate.
void FillThinned(TChartSeries* s, const std::vector<double>& x, const std::vector<double>& y, int step) {
    if (!s) return;
    s->BeginUpdate();
    s->Clear();
    // The count follows x, so y must be at least as long as x; with step 3 and 10 samples, indices
    // 0, 3, 6 and 9 are plotted.
    for (size_t j = 0; j < x.size(); j += size_t(step)) s->AddXY(x[j], y[j]);
    s->EndUpdate();
}

// Refills a series with the first n pairs.
void FillPairs(TChartSeries* s, const std::vector<double>& x, const std::vector<double>& y, size_t n) {
    if (!s) return;
    // Taking the smallest of the three sizes means a count larger than either trace plots only the
    // pairs that exist.
    n = std::min({n, x.size(), y.size()});
    s->BeginUpdate();
    s->Clear();
    for (size_t k = 0; k < n; ++k) s->AddXY(x[k], y[k]);
    s->EndUpdate();
}

void StyleSessionSeries(TChartSeries* s, TColor c, TAxisKind axis) {
    s->Color = c;
    s->PenWidth = 1;
    s->VertAxis = axis;
}
}  // namespace

void TFormPreview::UpdateSourceChart(int i, double tLeft, double tRight) {
    if (!FSerPS_I[i]) return;
    // The window lands in the form's shared FChartT/FChartI/FChartV buffers, which the next source
    // and the total chart overwrite, so each update has to finish with them before the next
    // starts. With fewer than two samples the series keep their last points.
    FPSEngine->GetWindow(i, WINDOW_SEC, FChartT, FChartI, FChartV);
    if (FChartT.size() < 2) return;
    const int step = LiveThinStep(FChartT.size());
    FillThinned(FSerPS_I[i], FChartT, FChartI, step);
    FillThinned(FSerPS_V[i], FChartT, FChartV, step);

    TChart* const charts[MAX_PS] = {chPS1, chPS2, chPS3, chPS4};
    // The designed chart is used where there is one, else the chart the current series sits on.
    TChart* ch = charts[i] ? charts[i] : FSerPS_I[i]->ParentChart();
    if (!ch) return;
    // The range is empty only at time zero; the axis keeps its old span then.
    if (tRight > tLeft) ch->BottomAxis().SetMinMax(tLeft, tRight);
    ch->LeftAxis().Automatic = true;
}

void TFormPreview::UpdateTotalChart(double tLeft, double tRight) {
    if (!FSerTotal_I) return;
    FPSEngine->GetTotalWindow(WINDOW_SEC, FChartT, FChartI, FChartV);
    const size_t n = FChartT.size();
    // NaN rather than 0 A marks that there is no mean to read.
    if (n < 2) {
        FLiveMeanTotalI = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const int step = TotalThinStep(n);
    // The mean is taken over all n samples, not only the thinned ones.
    FLiveMeanTotalI = std::accumulate(FChartI.begin(), FChartI.end(), 0.0) / double(n);

    // FChartAvg[k] is read for the sample at j = k * step, so the averages must come one per
    // thinned sample; with n = 10 and step 3 that is four means for j = 0, 3, 6, 9.
    CentredMeansAtSteps(FChartI, step, TOTAL_AVG_HALF, FChartAvg);
    FSerTotal_I->BeginUpdate();
    FSerTotal_I->Clear();
    for (size_t k = 0, j = 0; j < n; ++k, j += size_t(step)) FSerTotal_I->AddXY(FChartT[j], FChartAvg[k]);
    FSerTotal_I->EndUpdate();
    FillThinned(FSerTotal_V, FChartT, FChartV, step);

    // Without the chart the series are still filled and the mean still set.
    if (!chTotal) return;
    if (tRight > tLeft) {
        TChartAxis& b = chTotal->BottomAxis();
        b.SetMinMax(tLeft, tRight);
        // Ticks every 10 s once the right edge passes 999 s, otherwise every 5 s.
        b.Increment = tRight > 999 ? 10 : 5;
        // Per-source limit times active sources plus 50 A of headroom: ImaxLim 150 with three
        // sources gives 500 A. Without a limit the top is 700 A.
        const double iTop = ImaxLim > 0 ? ImaxLim * ActivePSCount() + 50 : 700;
        chTotal->LeftAxis().SetMinMax(0, iTop);
        SetVoltageAxisSpan(chTotal->RightAxis(), ChartNominalV());
    }
    // The title shows the midpoint of the raw window's lowest and highest current, not the mean
    // above; n is at least 2 here, so both iterators point at samples.
    const auto [lo, hi] = std::minmax_element(FChartI.begin(), FChartI.end());
    chTotal->SetTitle(Format("TOTAL Output (1-cycle avg) -- %.0f A", (*lo + *hi) / 2));
}

void TFormPreview::UpdateSessionChart() {
    if (!chSim || !serSimI || FSessionCount < 2) return;
    const size_t n = size_t(FSessionCount);
    StyleSessionSeries(serSimI, clAqua, TAxisKind::Left);
    FillPairs(serSimI, FSessionT, FSessionI, n);
    if (serSimIMin && serSimIMax) {
        // A darker shade of the trace's colour: the band reads as the trace's range.
        constexpr TColor kBand = 0x008B8B;
        StyleSessionSeries(serSimIMin, kBand, TAxisKind::Left);
        StyleSessionSeries(serSimIMax, kBand, TAxisKind::Left);
        FillPairs(serSimIMin, FSessionT, FSessionIMin, n);
        FillPairs(serSimIMax, FSessionT, FSessionIMax, n);
    }
    if (serSimV) {
        StyleSessionSeries(serSimV, clYellow, TAxisKind::Right);
        FillPairs(serSimV, FSessionT, FSessionV, n);
    }
    if (FTotalSecs > 0.1) {
        // The right edge is at least 5% of the planned run, e.g. 30 s for a 600 s run, so the
        // first seconds are not stretched across the whole axis.
        chSim->BottomAxis().SetMinMax(0, std::max(FSimT, 0.05 * FTotalSecs));
        chSim->LeftAxis().Automatic = true;
        const double v = ChartNominalV();
        TChartAxis& r = chSim->RightAxis();
        r.Visible = true;
        // 85% to 110% of nominal: 400 V gives 340 to 440 V.
        if (v > 0) r.SetMinMax(0.85 * v, 1.1 * v);
        r.Title = "V (V)";
        r.SetColors(clYellow);
        TChartAxis& l = chSim->LeftAxis();
        l.Title = "I (A)";
        l.SetColors(clAqua);
    }
}

void TFormPreview::UpdateOCVLivePoint() {
    // Also on the refresh as the run ends, so the marker rests at the final state of charge
    // rather than where the last timed refresh left it; a reset run (empty trace) has none.
    if (!chOCV || !serOCVLine || !FPackLoaded || (!FIsRunning && FSessionCount == 0)) return;
    // SOC is clamped to 0..1 and scaled by 100 for the axis: 0.734 is drawn at 73.4 and titled
    // 73%.
    const double s = std::clamp(FSimSOC, 0.0, 1.0);
    const double v = LiveOcvVoltage(FActivePack.ChemHint, s, FActivePack.NominalV);
    // Series 1 is the SOC marker that SetupOCVChart adds after the curve; if the chart has fewer
    // series only the title changes.
    if (chOCV->SeriesCount() >= 2) {
        TChartSeries* live = chOCV->Series(1);
        live->BeginUpdate();
        live->Clear();
        live->AddXY(100 * s, v);
        live->EndUpdate();
    }
    chOCV->SetTitle(Format("%s  SOC:%.0f%%  %.1fV", FActivePack.ChemHint, 100 * s, v));
}

void TFormPreview::UpdateTempChart() {
    if (!chT || !serTemp || FSessionCount < 2) return;
    FillPairs(serTemp, FSessionT, FSessionTemp, size_t(FSessionCount));
    const double tAmb = EditF(edTempC, 25);
    const double tMax = EditF(edTempmax, 45);
    // From 2 degrees below ambient to 2 above the maximum, but at least 5 above ambient: 25 and 45
    // give 23..47, 25 and 26 give 23..30.
    chT->LeftAxis().SetMinMax(tAmb - 2, std::max(tMax + 2, tAmb + 5));
    if (FTotalSecs > 0) chT->BottomAxis().SetMinMax(0, FTotalSecs);
    chT->LeftAxis().Title = "T (degC)";
    chT->LeftAxis().TitleColor = clRed;
    chT->BottomAxis().Title = "t (s)";
    // Styling is reapplied on each refresh, so the red look returns after ResetLiveViews set it to
    // azure.
    StyleDarkChart(*chT, true);
    serTemp->Color = clRed;
    serTemp->PenWidth = 2;
    serTemp->Changed();
}

void TFormPreview::ResetLiveViews() {
    // Back to the look the window had before its first run.
    for (TChartSeries* s : {serTemp, FSerT})
        if (s) s->Clear();
    for (TChart* ch : {chPS1, chPS2, chPS3, chPS4, chSim})
        if (ch) ch->BottomAxis().Automatic = true;
    if (chSim) {
        chSim->LeftAxis().Automatic = true;
        chSim->RightAxis().Visible = false;
    }
    if (chTotal) {
        chTotal->SetTitle("TOTAL Output (Sum vs Target)");
        chTotal->LeftAxis().Automatic = true;
        SetVoltageAxisSpan(chTotal->RightAxis(), ChartNominalV());
    }
    if (chT) {
        TChartAxis& l = chT->LeftAxis();
        l.Automatic = true;
        l.Title = "T (C)";
        l.SetColors(clAzure);
        if (serTemp) {
            serTemp->Color = clAzure;
            serTemp->Changed();
        }
    }
    // Clears the SOC marker so no stale reading shows before the next run.
    if (chOCV && chOCV->SeriesCount() >= 2) chOCV->Series(1)->Clear();
    if (serCurveLive) serCurveLive->Clear();
    // The title that names the pack replaces the live SOC reading.
    if (chOCV && FPackLoaded) RefreshOCVChart();
    SetStatusText("");
}
