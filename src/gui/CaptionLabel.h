#pragma once
// A label that keeps its caption on one line while there is room and wraps it when there
// is not: its preferred width is the caption's (at most kMaxPreferredWidth, so a long
// caption beside an edit wraps instead of taking the edit's room), its minimum width is
// its longest word, and it is at least as high as the caption wrapped at the preferred width.
#include <QLabel>

class TCaptionLabel : public QLabel {
public:
    static constexpr int kMaxPreferredWidth = 200;
    explicit TCaptionLabel(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;
    // Sets the caption; when that changes the label's height, the containers around it are
    // told too (a cached height further up would otherwise cut the wrapped caption).
    void SetCaption(const QString& text);
    // A label with a row of its own is given exactly the row's width: it prefers its whole
    // caption on one line and wraps only at the width it gets.
    void SetFullRow(bool fullRow);

private:
    bool FFullRow = false;
    int TextWidth(const QString& s) const;
    int PreferredWidth() const;
};
