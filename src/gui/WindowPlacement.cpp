#include "gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

TFormPreview::TWindowPlacement PlacementOf(const QWidget& window) {
    // A maximised window is remembered with the size it returns to.
    const QRect g = window.isMaximized() ? window.normalGeometry() : window.geometry();
    return {g.x(), g.y(), g.width(), g.height(), window.isMaximized()};
}

QRect FitOnScreen(QRect r, const QRect& avail) {
    r.setSize(r.size().expandedTo(QSize(200, 150)).boundedTo(avail.size()));
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() - r.height() + 1));
    return r;
}

bool ShowPlaced(QWidget& window, const TFormPreview::TWindowPlacement& placement) {
    if (!placement.Valid()) return false;
    QRect r(placement.Left, placement.Top, placement.Width, placement.Height);
    // The screen the window was on may be gone or smaller: keep it whole on one that exists.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    window.setGeometry(FitOnScreen(r, screen->availableGeometry()));
    if (placement.Maximized) window.showMaximized();
    else window.show();
    return true;
}
