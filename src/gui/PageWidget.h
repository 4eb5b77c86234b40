#pragma once
// Page control: a QTabWidget whose tab row can be owner-drawn by the model's OnDrawTab
// through a TCanvas painted with QPainter.
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <vector>

#include "ui/Control.h"

// TCanvas over a QPainter.
class TPainterCanvas : public TCanvas {
public:
    explicit TPainterCanvas(QPainter& p) : FPainter(p) {}
    void FillRect(const TRect& r, TColor c) override;
    void TextCentered(const TRect& r, const std::string& text, const TFont& font) override;

private:
    QPainter& FPainter;
};

// The tab row of a page control. Tabs that do not fit in one row continue on further rows,
// each row filled to the full width, the row of the current tab next to the page; so every
// caption shows whole. The model may draw the tabs itself.
class TOwnerDrawTabBar : public QTabBar {
public:
    TOwnerDrawTabBar(TPageControl& model, QWidget* parent);
    // Where tab i is drawn (Qt's own place while one row holds every tab).
    QRect TabRect(int i) const;
    int RowCount() const { return FRows; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void tabLayoutChange() override;

private:
    // The rectangles of all tabs (empty ones for hidden tabs) when the tabs take more than
    // one row of `width`; empty when one row holds them.
    std::vector<QRect> RowRects(int width) const;
    // The width the page control gives the row.
    int RowWidth() const;
    int TabAt(const QPoint& p) const;
    // Rows are laid out again; the page control is told when their number changed.
    void Relayout();

    TPageControl& FModel;
    std::vector<QRect> FRects;
    int FRows = 1;
    int FHover = -1;
    bool FRelayout = false;
};

class TPageWidget : public QTabWidget {
public:
    // Page controls with more pages than this get a drop-down of all page names.
    static constexpr int kManyPages = 6;
    TPageWidget(TPageControl& model, QWidget* parent);
    QTabBar* TabBar() const { return tabBar(); }

private:
    void AddPageMenu(const TPageControl& model);
};
