#include "gui/WrapLayout.h"

#include <QWidget>
#include <algorithm>

TWrapLayout::TWrapLayout(QWidget* parent, int rowHeight) : QLayout(parent), FRowHeight(std::max(0, rowHeight)) {}

TWrapLayout::~TWrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TWrapLayout::addItem(QLayoutItem* item) { FItems.append(item); }

int TWrapLayout::count() const { return int(FItems.size()); }

QLayoutItem* TWrapLayout::itemAt(int index) const {
    return index >= 0 && index < FItems.size() ? FItems[index] : nullptr;
}

QLayoutItem* TWrapLayout::takeAt(int index) {
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

int TWrapLayout::HorizontalMargins() const {
    const QMargins m = contentsMargins();
    return m.left() + m.right();
}

int TWrapLayout::VerticalMargins() const {
    const QMargins m = contentsMargins();
    return m.top() + m.bottom();
}

std::vector<TWrapLayout::Row> TWrapLayout::Rows(int innerWidth) const {
    std::vector<Row> rows;
    int used = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;  // hidden widgets take no room
        const int w = item->minimumSize().width();
        if (rows.empty() || (!rows.back().empty() && used + spacing() + w > innerWidth)) {
            rows.emplace_back();
            used = -spacing();
        }
        rows.back().push_back(item);
        used += spacing() + w;
    }
    return rows;
}

int TWrapLayout::RowHeight(const Row& row) const {
    if (FRowHeight > 0) return FRowHeight;
    int h = 0;
    for (QLayoutItem* item : row) h = std::max(h, item->sizeHint().height());
    return h;
}

std::vector<int> TWrapLayout::Widths(const Row& row, int innerWidth) const {
    const size_t n = row.size();
    std::vector<int> w(n), most(n);
    int free = innerWidth - spacing() * int(n - 1);
    for (size_t i = 0; i < n; ++i) {
        w[i] = row[i]->minimumSize().width();
        most[i] = std::max(w[i], row[i]->maximumSize().width());
        free -= w[i];
    }
    auto expands = [&](size_t i) { return bool(row[i]->expandingDirections() & Qt::Horizontal); };
    // Fixed-size children first get their preferred width...
    for (size_t i = 0; i < n && free > 0; ++i) {
        if (expands(i)) continue;
        const int want = std::clamp(row[i]->sizeHint().width(), w[i], most[i]);
        const int give = std::min(free, want - w[i]);
        w[i] += give;
        free -= give;
    }
    // ... then the expanding ones share what is left, each up to its maximum; without any,
    // the fixed ones grow up to theirs.
    for (bool expanding : {true, false}) {
        while (free > 0) {
            std::vector<size_t> open;
            for (size_t i = 0; i < n; ++i)
                if (expands(i) == expanding && w[i] < most[i]) open.push_back(i);
            if (open.empty()) break;
            const int share = std::max(1, free / int(open.size()));
            for (size_t i : open) {
                const int give = std::min({share, free, most[i] - w[i]});
                w[i] += give;
                free -= give;
                if (free <= 0) break;
            }
        }
        if (free <= 0) break;
    }
    return w;
}

int TWrapLayout::RowCount(int width) const { return int(Rows(width - HorizontalMargins()).size()); }

int TWrapLayout::heightForWidth(int width) const {
    const std::vector<Row> rows = Rows(width - HorizontalMargins());
    int h = VerticalMargins();
    for (size_t r = 0; r < rows.size(); ++r) h += RowHeight(rows[r]) + (r > 0 ? spacing() : 0);
    return h;
}

QSize TWrapLayout::sizeHint() const {
    // All children in one row at their preferred widths.
    int w = 0, h = 0, n = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
        ++n;
    }
    if (FRowHeight > 0) h = FRowHeight;
    return QSize(w + spacing() * std::max(0, n - 1) + HorizontalMargins(), h + VerticalMargins());
}

QSize TWrapLayout::minimumSize() const {
    // As narrow as the widest child; as low as one row. The height a width needs comes from
    // heightForWidth, which the containers ask for (a scrolling panel would otherwise size
    // its content by the narrowest arrangement whatever its width).
    int w = 0;
    Row all;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        w = std::max(w, item->minimumSize().width());
        all.push_back(item);
    }
    return QSize(w + HorizontalMargins(), RowHeight(all) + VerticalMargins());
}

void TWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    int y = inner.top();
    for (const Row& row : Rows(inner.width())) {
        const int h = RowHeight(row);
        const std::vector<int> widths = Widths(row, inner.width());
        int x = inner.left();
        for (size_t i = 0; i < row.size(); ++i) {
            row[i]->setGeometry(QRect(x, y, widths[i], h));
            x += widths[i] + spacing();
        }
        y += h + spacing();
    }
}
