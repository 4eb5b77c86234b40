#include "gui/ComboWidget.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

namespace {
// QLineEdit keeps this many pixels between its contents rectangle and the text.
constexpr int kLineEditTextMargin = 2;
}  // namespace

QRect TElidingLineEdit::TextRect() const {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins());
    return r.adjusted(kLineEditTextMargin, 0, -kLineEditTextMargin, 0);
}

bool TElidingLineEdit::TextClipped() const {
    return !text().isEmpty() && fontMetrics().horizontalAdvance(text()) > TextRect().width();
}

void TElidingLineEdit::paintEvent(QPaintEvent* e) {
    // While the user types, the usual scrolling edit; otherwise the start of a long text
    // and an ellipsis rather than a text cut off mid-letter.
    if (hasFocus() || !TextClipped()) return QLineEdit::paintEvent(e);
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const QRect r = TextRect();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

TComboWidget::TComboWidget(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    if (editable) setLineEdit(new TElidingLineEdit(this));
    // Code fills the box with its signals blocked: the tip follows what is drawn.
    connect(this, &QComboBox::currentTextChanged, this, [this] { UpdateToolTip(); });
    if (editable) connect(lineEdit(), &QLineEdit::textChanged, this, [this] { UpdateToolTip(); });
}

QRect TComboWidget::LabelRect() const {
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).adjusted(1, 0, -1, 0);
}

bool TComboWidget::TextClipped() const {
    if (auto* edit = dynamic_cast<const TElidingLineEdit*>(lineEdit())) return edit->TextClipped();
    return !currentText().isEmpty() && fontMetrics().horizontalAdvance(currentText()) > LabelRect().width();
}

void TComboWidget::UpdateToolTip() {
    QString tip = FHint;
    if (TextClipped()) tip = FHint.isEmpty() ? currentText() : currentText() + QStringLiteral("\n\n") + FHint;
    if (tip == toolTip()) return;
    FSettingTip = true;
    setToolTip(tip);
    FSettingTip = false;
}

void TComboWidget::resizeEvent(QResizeEvent* e) {
    QComboBox::resizeEvent(e);
    UpdateToolTip();
}

void TComboWidget::paintEvent(QPaintEvent* e) {
    UpdateToolTip();
    if (isEditable() || !TextClipped()) return QComboBox::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, LabelRect().width());
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool TComboWidget::event(QEvent* e) {
    // A tool tip set from outside is the hint; the text goes in front of it when cut.
    if (e->type() == QEvent::ToolTipChange && !FSettingTip) {
        FHint = toolTip();
        UpdateToolTip();
    }
    return QComboBox::event(e);
}
