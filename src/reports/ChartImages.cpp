#include "reports/ChartImages.h"

#include <filesystem>

#include "common/TextFile.h"
#include "reports/BmpImage.h"
#include "ui/ColorContrast.h"
#include "ui/Chart.h"
#include "ui/Host.h"

TColor PdfDarkenColor(TColor c) {
    const TColor rgb = c & 0xFFFFFF;  // plain RGB; the model's named colours already are
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    if (r + g + b <= 600) return rgb;
    const int r3 = r / 3, g3 = g / 3, b3 = b / 3;
    if (r3 + g3 + b3 >= 30) return RGB(uint8_t(r3), uint8_t(g3), uint8_t(b3));
    return RGB(50, 50, 50);
}

TColor PdfTraceColor(TColor c) {
    return WithContrast(PdfDarkenColor(c), clWhite, kPdfTraceMinContrast);
}

TColor PdfAxisColor(TColor c) {
    if (c == clDefault) return c;  // the renderer's own text colour for a light background
    constexpr int kMaxLuma = 110;  // about 5:1 contrast against white
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const int luma = (299 * r + 587 * g + 114 * b) / 1000;
    if (luma <= kMaxLuma) return c & 0xFFFFFF;
    auto scale = [luma](int v) { return uint8_t(v * kMaxLuma / luma); };
    return RGB(scale(r), scale(g), scale(b));
}

namespace {
// The printed look, applied to a copy of the chart.
void ApplyPrintLook(TChart& copy) {
    copy.BackColor = clWhite;
    copy.BackWallColor = clWhite;
    copy.BackWallVisible = false;
    for (TAxisKind k : {TAxisKind::Left, TAxisKind::Right, TAxisKind::Bottom}) {
        TChartAxis& a = copy.Axis(k);
        a.TitleColor = PdfAxisColor(a.TitleColor);
        a.AxisColor = PdfAxisColor(a.AxisColor);
        a.LabelsColor = PdfAxisColor(a.LabelsColor);
    }
    for (int i = 0; i < copy.SeriesCount(); ++i) {
        TChartSeries* s = copy.Series(i);
        // A series without a colour of its own is drawn in the palette's colour: print that.
        s->Color = PdfTraceColor(s->Color != clDefault ? s->Color : DefaultSeriesColor(i));
        if (s->PenColor != clDefault) s->PenColor = PdfTraceColor(s->PenColor);
        // Markers (the live SOC point) are traces too.
        if (s->Pointer.Color != clDefault) s->Pointer.Color = PdfTraceColor(s->Pointer.Color);
        if (s->Pointer.OutlineColor != clDefault) s->Pointer.OutlineColor = PdfTraceColor(s->Pointer.OutlineColor);
    }
}
}  // namespace

bool ChartToRGB(Host& host, const TChart* chart, int w, int h, std::vector<uint8_t>& rgb) {
    rgb.clear();
    if (!chart) return false;
    TChart copy(nullptr, chart->Name());
    copy.Assign(*chart);
    ApplyPrintLook(copy);
    if (!host.DrawChart(copy, w, h, rgb) || w <= 0 || h <= 0 || rgb.size() != size_t(w) * size_t(h) * 3) {
        rgb.clear();
        return false;
    }
    return true;
}

std::string FindImg(const std::string& hint, const std::string& fileName, const std::string& exeDir) {
    if (!hint.empty() && FileExists(hint)) return hint;
    if (exeDir.empty()) return "";
    std::filesystem::path dir(exeDir);
    if (dir.filename().empty() && dir.has_parent_path()) dir = dir.parent_path();  // "prog/"
    for (int k = 0; k < 5; ++k) {
        const std::filesystem::path p = dir / fileName;
        if (FileExists(p.string())) return p.string();
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return "";
}

bool SaveChartBitmapFile(Host& host, TChart& chart, const std::string& path) {
    // A chart the view has not laid out yet goes at its preferred size, else a preview size.
    const int w = chart.ScreenWidth > 0 ? chart.ScreenWidth : chart.Width > 0 ? chart.Width : 600;
    const int h = chart.ScreenHeight > 0 ? chart.ScreenHeight : chart.Height > 0 ? chart.Height : 200;
    std::vector<uint8_t> rgb;
    if (!host.DrawChart(chart, w, h, rgb)) return false;
    const std::vector<uint8_t> bmp = EncodeBmp24(w, h, rgb);
    if (bmp.empty()) return false;
    WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
    return true;
}
