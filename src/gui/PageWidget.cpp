#include "gui/PageWidget.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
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

TOwnerDrawTabBar::TOwnerDrawTabBar(TPageControl& model, QWidget* parent) : QTabBar(parent), FModel(model) {
    // The current tab's row moves next to the page.
    connect(this, &QTabBar::currentChanged, this, [this] { Relayout(); });
}

int TOwnerDrawTabBar::RowWidth() const {
    auto* tabs = qobject_cast<QTabWidget*>(parentWidget());
    if (!tabs) return width();
    int w = tabs->width();
    for (Qt::Corner c : {Qt::TopLeftCorner, Qt::TopRightCorner})
        if (QWidget* corner = tabs->cornerWidget(c); corner && corner->isVisibleTo(tabs))
            w -= corner->sizeHint().width();
    return std::max(w, 1);
}

std::vector<QRect> TOwnerDrawTabBar::RowRects(int width) const {
    // Rows of tab indices, filled left to right.
    std::vector<std::vector<int>> rows(1);
    std::vector<int> widths(static_cast<size_t>(count()), 0);
    int used = 0, height = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        const QSize size = tabSizeHint(i);
        widths[size_t(i)] = size.width();
        height = std::max(height, size.height());
        if (!rows.back().empty() && used + size.width() > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += size.width();
    }
    if (rows.size() < 2) return {};
    // The current tab's row last: it touches the page below.
    const int current = currentIndex();
    std::stable_partition(rows.begin(), rows.end(), [current](const std::vector<int>& row) {
        return std::find(row.begin(), row.end(), current) == row.end();
    });
    std::vector<QRect> rects(static_cast<size_t>(count()));
    int y = 0;
    for (const std::vector<int>& row : rows) {
        // Each row is stretched over the whole width.
        int sum = 0;
        for (int i : row) sum += widths[size_t(i)];
        const int extra = std::max(0, width - sum), n = int(row.size());
        int x = 0;
        for (int k = 0; k < n; ++k) {
            const int i = row[size_t(k)];
            const int w = widths[size_t(i)] + extra / n + (k < extra % n ? 1 : 0);
            rects[size_t(i)] = QRect(x, y, w, height);
            x += w;
        }
        y += height;
    }
    return rects;
}

void TOwnerDrawTabBar::Relayout() {
    if (FRelayout) return;
    FRelayout = true;
    FRects = RowRects(RowWidth());
    int bottom = 0;
    for (const QRect& r : FRects) bottom = std::max(bottom, r.bottom() + 1);
    const int rowHeight = count() > 0 ? tabSizeHint(0).height() : 0;
    const int rows = FRects.empty() || rowHeight <= 0 ? 1 : bottom / rowHeight;
    // Scroll buttons only for a single row that does not fit (no wrapping possible).
    setUsesScrollButtons(FRects.empty());
    if (rows != FRows) {
        FRows = rows;
        updateGeometry();
        if (QWidget* tabs = parentWidget()) {
            tabs->updateGeometry();
            QCoreApplication::postEvent(tabs, new QEvent(QEvent::LayoutRequest));
        }
    }
    update();
    FRelayout = false;
}

QRect TOwnerDrawTabBar::TabRect(int i) const {
    if (FRects.empty()) return tabRect(i);
    return i >= 0 && i < int(FRects.size()) ? FRects[size_t(i)] : QRect();
}

int TOwnerDrawTabBar::TabAt(const QPoint& p) const {
    if (FRects.empty()) return tabAt(p);
    for (int i = 0; i < int(FRects.size()); ++i)
        if (isTabVisible(i) && FRects[size_t(i)].contains(p)) return i;
    return -1;
}

QSize TOwnerDrawTabBar::sizeHint() const {
    const QSize base = QTabBar::sizeHint();
    const std::vector<QRect> rects = RowRects(RowWidth());
    if (rects.empty()) return base;
    int bottom = 0;
    for (const QRect& r : rects) bottom = std::max(bottom, r.bottom() + 1);
    return QSize(base.width(), bottom);
}

QSize TOwnerDrawTabBar::minimumSizeHint() const {
    const QSize base = QTabBar::minimumSizeHint();
    if (RowRects(RowWidth()).empty()) return base;
    // Wrapped: the widest caption must still show whole.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) widest = std::max(widest, tabSizeHint(i).width());
    return QSize(widest, sizeHint().height());
}

void TOwnerDrawTabBar::resizeEvent(QResizeEvent* e) {
    QTabBar::resizeEvent(e);
    Relayout();
}

void TOwnerDrawTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    Relayout();
}

void TOwnerDrawTabBar::mousePressEvent(QMouseEvent* e) {
    if (FRects.empty()) return QTabBar::mousePressEvent(e);
    const int i = TabAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i >= 0 && isTabEnabled(i)) setCurrentIndex(i);
    e->accept();
}

void TOwnerDrawTabBar::mouseMoveEvent(QMouseEvent* e) {
    // Qt's own handling would drag or hover by its one-row positions.
    if (FRects.empty()) return QTabBar::mouseMoveEvent(e);
    e->accept();
}

void TOwnerDrawTabBar::mouseReleaseEvent(QMouseEvent* e) {
    if (FRects.empty()) return QTabBar::mouseReleaseEvent(e);
    e->accept();
}

bool TOwnerDrawTabBar::event(QEvent* e) {
    if (!FRects.empty()) {
        int hover = FHover;
        if (e->type() == QEvent::HoverMove || e->type() == QEvent::HoverEnter)
            hover = TabAt(static_cast<QHoverEvent*>(e)->position().toPoint());
        else if (e->type() == QEvent::HoverLeave)
            hover = -1;
        if (hover != FHover) {
            FHover = hover;
            update();
        }
    }
    return QTabBar::event(e);
}

void TOwnerDrawTabBar::paintEvent(QPaintEvent* e) {
    if (FModel.OwnerDraw() && FModel.OnDrawTab) {
        QPainter painter(this);
        TPainterCanvas canvas(painter);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) continue;
            const QRect q = TabRect(i);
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
        return;
    }
    if (FRects.empty()) return QTabBar::paintEvent(e);
    QStylePainter painter(this);
    // The current tab last, so it overlaps its neighbours as a selected tab does.
    std::vector<int> order;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i) && i != currentIndex()) order.push_back(i);
    if (currentIndex() >= 0 && isTabVisible(currentIndex())) order.push_back(currentIndex());
    for (int i : order) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        opt.rect = FRects[size_t(i)];
        opt.state.setFlag(QStyle::State_MouseOver, i == FHover);
        // Where the tab sits in its row.
        bool left = false, right = false;
        for (int k = 0; k < count(); ++k) {
            if (k == i || !isTabVisible(k) || FRects[size_t(k)].top() != opt.rect.top()) continue;
            if (FRects[size_t(k)].right() < opt.rect.left()) left = true;
            if (FRects[size_t(k)].left() > opt.rect.right()) right = true;
        }
        opt.position = left && right ? QStyleOptionTab::Middle
                       : left        ? QStyleOptionTab::End
                       : right       ? QStyleOptionTab::Beginning
                                     : QStyleOptionTab::OnlyOneTab;
        opt.selectedPosition = QStyleOptionTab::NotAdjacent;
        painter.drawControl(QStyle::CE_TabBarTab, opt);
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
