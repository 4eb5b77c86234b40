#include "gui/PageWidget.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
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
    if (model.PageCount() > kManyPages) AddPageMenu(model);
}

void TPageWidget::AddPageMenu(const TPageControl& model) {
    // More pages than a narrow tab row shows: a drop-down beside the row lists them all.
    auto* button = new QToolButton(this);
    button->setObjectName(QStr(model.Name() + "_pages"));
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(QStringLiteral("All pages"));
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
        auto* group = new QActionGroup(menu);  // one page is shown: radio marks
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) continue;
            QAction* a = menu->addAction(tabText(i));
            a->setActionGroup(group);
            a->setCheckable(true);
            a->setChecked(i == currentIndex());
            QObject::connect(a, &QAction::triggered, this, [this, i] { setCurrentIndex(i); });
        }
    });
    setCornerWidget(button, Qt::TopRightCorner);
}
