#include "gui/ChartImage.h"

#include <QSaveFile>
#include <cstring>
#include <qcustomplot.h>

#include "gui/ChartPlotter.h"
#include "gui/QtConvert.h"

namespace {
// A plot that can be laid out without being shown.
class TOffscreenPlot : public QCustomPlot {
public:
    void LayOut() { updateLayout(); }
};

// Larger pictures than this are a caller error, not something to allocate gigabytes for.
constexpr int kMaxSide = 16384;

void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

QImage RenderChartImage(const TChart& chart, int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return QImage();
    TOffscreenPlot plot;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.resize(w, h);
    TChartPlotter plotter(plot);
    plotter.Apply(chart);
    // Lay the plot out once at its final size, so the axes choose their label steps for
    // their real length when it is drawn.
    plot.setViewport(QRect(0, 0, w, h));
    plot.LayOut();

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

std::vector<uint8_t> EncodeBmp24(int w, int h, const std::vector<uint8_t>& rgb) {
    if (w <= 0 || h <= 0 || rgb.size() < size_t(w) * size_t(h) * 3) return {};
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t pixelBytes = stride * size_t(h);
    const size_t headers = 14 + 40;
    std::vector<uint8_t> b(headers + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, uint32_t(b.size()), 4);
    PutLE(b, 10, uint32_t(headers), 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, uint32_t(w), 4);
    PutLE(b, 22, uint32_t(h), 4);  // positive height: rows stored bottom-up
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 24, 2);
    PutLE(b, 34, uint32_t(pixelBytes), 4);
    PutLE(b, 38, 3780, 4);  // 96 dpi
    PutLE(b, 42, 3780, 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgb.data() + size_t(y) * size_t(w) * 3;
        uint8_t* dst = b.data() + headers + size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return b;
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
