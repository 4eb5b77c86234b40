#pragma once
// Page control: a QTabWidget whose tab row can be owner-drawn by the model's OnDrawTab
// through a TCanvas painted with QPainter.
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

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

class TOwnerDrawTabBar : public QTabBar {
public:
    TOwnerDrawTabBar(TPageControl& model, QWidget* parent) : QTabBar(parent), FModel(model) {}

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TPageControl& FModel;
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
