#include "gui/ChartImage.h"

#include <QSaveFile>
#include <cstring>
#include <qcustomplot.h>

#include "gui/ChartPlotter.h"
#include "gui/QtConvert.h"
#include "reports/BmpImage.h"

namespace {
// Larger pictures than this are a caller error, not something to allocate gigabytes for.
constexpr int kMaxSide = 16384;
}  // namespace

QImage RenderChartImage(const TChart& chart, int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return QImage();
    QCustomPlot plot;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.resize(w, h);
    TChartPlotter plotter(plot);
    plotter.Apply(chart);

    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::white);
    QCPPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    plot.toPainter(&painter, w, h);
    painter.end();
    return img;
}

bool RenderChartRgb(const TChart& chart, int w, int h, std::vector<uint8_t>& rgb) {
    rgb.clear();
    QImage img = RenderChartImage(chart, w, h);
    if (img.isNull()) return false;
    if (img.format() != QImage::Format_RGB888) img = img.convertToFormat(QImage::Format_RGB888);
    const size_t row = size_t(w) * 3;
    rgb.resize(row * size_t(h));
    for (int y = 0; y < h; ++y) std::memcpy(rgb.data() + row * size_t(y), img.constScanLine(y), row);
    return true;
}

bool SaveChartBmp(const TChart& chart, const std::string& path, int w, int h) {
    std::vector<uint8_t> rgb;
    if (!RenderChartRgb(chart, w, h, rgb)) return false;
    const std::vector<uint8_t> bmp = EncodeBmp24(w, h, rgb);
    if (bmp.empty()) return false;
    QSaveFile f(QStr(path));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(reinterpret_cast<const char*>(bmp.data()), qint64(bmp.size())) != qint64(bmp.size())) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
