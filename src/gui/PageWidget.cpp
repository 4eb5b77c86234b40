#include "gui/PageWidget.h"

#include <exception>

#include "common/Debug.h"
#include "gui/QtConvert.h"

namespace {
QRect QtRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
}  // namespace

void TPainterCanvas::FillRect(const TRect& r, TColor c) { FPainter.fillRect(QtRect(r), QCol(c)); }

void TPainterCanvas::TextCentered(const TRect& r, const std::string& text, const TFont& font) {
    FPainter.save();
    FPainter.setFont(QtFont(font, FPainter.font()));
    FPainter.setPen(QColOr(font.Color, QColor(Qt::black)));
    FPainter.drawText(QtRect(r), Qt::AlignCenter | Qt::TextSingleLine, QStr(text));
    FPainter.restore();
}

void TOwnerDrawTabBar::paintEvent(QPaintEvent* e) {
    if (!FModel.OwnerDraw() || !FModel.OnDrawTab) {
        QTabBar::paintEvent(e);
        return;
    }
    QPainter painter(this);
    TPainterCanvas canvas(painter);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        const QRect q = tabRect(i);
        const TRect r{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        // A paint handler must not raise message boxes from inside a paint event.
        try {
            FModel.OnDrawTab(canvas, i, r, i == currentIndex());
        } catch (const std::exception& ex) {
            OutputDebugString(std::string("Tab drawing failed: ") + ex.what());
        } catch (...) {
            OutputDebugString("Tab drawing failed");
        }
    }
}

TPageWidget::TPageWidget(TPageControl& model, QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TOwnerDrawTabBar(model, this));
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDocumentMode(false);
}
