#pragma once
// A combo box whose text never runs silently past its edge: a chosen item wider than the
// box is shown cut short with an ellipsis (for an editable box, while the user is not
// typing in it), and its tool tip shows the whole text above the box's hint.
#include <QComboBox>
#include <QLineEdit>

class TElidingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // True when the text is wider than the room to show it.
    bool TextClipped() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect TextRect() const;
};

class TComboWidget : public QComboBox {
public:
    explicit TComboWidget(bool editable, QWidget* parent = nullptr);
    bool TextClipped() const;
    // The hint given to the box (setToolTip from outside); toolTip() is what shows: the
    // whole text first when it is cut.
    const QString& Hint() const { return FHint; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect LabelRect() const;
    void UpdateToolTip();
    QString FHint;
    bool FSettingTip = false;
};
