#include "ui/Chart.h"

namespace {
constexpr TColor kSeriesPalette[] = {clRed,  clGreen, clYellow, clBlue,   clWhite,  clGray,
                                     clFuchsia, 0x008080, clNavy, 0x800000, clLime, 0x808000,
                                     0x800080,  clSilver, clAqua, clBlack};
}  // namespace

TColor DefaultSeriesColor(int index) {
    constexpr int n = int(sizeof(kSeriesPalette) / sizeof(kSeriesPalette[0]));
    return kSeriesPalette[((index % n) + n) % n];
}

void TChartSeries::AddXY(double x, double y) {
    FX.push_back(x);
    FY.push_back(y);
    Changed();
}

void TChartSeries::Clear() {
    FX.clear();
    FY.clear();
    Changed();
}

void TChartSeries::SetData(std::vector<double> x, std::vector<double> y) {
    if (y.size() != x.size()) y.resize(x.size(), 0.0);
    FX = std::move(x);
    FY = std::move(y);
    Changed();
}

void TChartSeries::BeginUpdate() {
    if (FChart) FChart->BeginUpdate();
}

void TChartSeries::EndUpdate() {
    if (FChart) FChart->EndUpdate();
}

void TChartSeries::Changed() {
    if (FChart) FChart->Invalidate();
}

TChartSeries* TChart::FindSeries(const std::string& name) const {
    for (const auto& s : FSeries)
        if (s->Name() == name) return s.get();
    return nullptr;
}

TChartSeries* TChart::AddSeries(std::unique_ptr<TChartSeries> s) {
    s->FChart = this;
    FSeries.push_back(std::move(s));
    Invalidate();
    return FSeries.back().get();
}

TChartSeries* TChart::AddSeries(const std::string& name, TSeriesKind kind) {
    return AddSeries(std::make_unique<TChartSeries>(name, kind));
}

void TChart::AdoptSeries(TChartSeries* s) {
    if (!s || s->FChart == this) return;
    if (s->FChart) AddSeries(s->FChart->RemoveSeries(s));
}

std::unique_ptr<TChartSeries> TChart::RemoveSeries(TChartSeries* s) {
    for (auto it = FSeries.begin(); it != FSeries.end(); ++it) {
        if (it->get() == s) {
            std::unique_ptr<TChartSeries> r = std::move(*it);
            FSeries.erase(it);
            r->FChart = nullptr;
            Invalidate();
            return r;
        }
    }
    return nullptr;
}

void TChart::FreeAllSeries() {
    FSeries.clear();
    Invalidate();
}

void TChart::Assign(const TChart& src) {
    if (&src == this) return;
    BeginUpdate();
    FTitle = src.FTitle;
    TitleVisible = src.TitleVisible;
    BackColor = src.BackColor;
    BackWallColor = src.BackWallColor;
    BackWallVisible = src.BackWallVisible;
    LegendVisible = src.LegendVisible;
    View3D = src.View3D;
    ScreenWidth = src.ScreenWidth;
    ScreenHeight = src.ScreenHeight;
    for (int k = 0; k < 3; ++k) FAxes[k] = src.FAxes[k];
    FSeries.clear();
    for (const auto& s : src.FSeries) {
        auto copy = std::make_unique<TChartSeries>(*s);
        copy->FChart = this;
        FSeries.push_back(std::move(copy));
    }
    Invalidate();
    EndUpdate();
}

void TChart::EndUpdate() {
    if (FUpdate > 0 && --FUpdate == 0 && FPending) {
        FPending = false;
        Invalidate();
    }
}

void TChart::Invalidate() {
    if (FUpdate > 0) {
        FPending = true;
        return;
    }
    if (FDirty) return;
    FDirty = true;
    Notify(TProp::Chart);
}
