#include "gui/CaptionLabel.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

TCaptionLabel::TCaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int TCaptionLabel::TextWidth(const QString& s) const {
    const QMargins m = contentsMargins();
    // Text layout measures in fractions of a pixel: round up with a little room, or a
    // caption laid out at exactly its own width would wrap its last word.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(s))) + m.left() + m.right() + 2 * margin() + 3;
}

int TCaptionLabel::PreferredWidth() const {
    return FFullRow ? TextWidth(text()) : std::min(TextWidth(text()), kMaxPreferredWidth);
}

void TCaptionLabel::SetFullRow(bool fullRow) {
    FFullRow = fullRow;
    updateGeometry();
}

QSize TCaptionLabel::sizeHint() const {
    const int w = PreferredWidth();
    return QSize(w, QLabel::heightForWidth(w));
}

QSize TCaptionLabel::minimumSizeHint() const {
    int longest = 0;
    for (const QString& word : text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = std::max(longest, TextWidth(word));
    return QSize(std::min(longest, kMaxPreferredWidth), sizeHint().height());
}

int TCaptionLabel::heightForWidth(int w) const {
    // Layouts work out heights for a width of their own reckoning, which may be wider than
    // the one they end up giving: never less than the height at the preferred width.
    if (FFullRow) return QLabel::heightForWidth(w);
    return std::max(QLabel::heightForWidth(w), QLabel::heightForWidth(std::min(w, PreferredWidth())));
}

void TCaptionLabel::SetCaption(const QString& text) {
    const QSize before = sizeHint();
    setText(text);
    if (sizeHint().height() == before.height()) return;
    for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) w->updateGeometry();
}
