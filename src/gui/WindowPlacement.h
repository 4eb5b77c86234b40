#pragma once
// The main window's place and size kept across runs: read from the window before it closes,
// and applied when it opens again (kept on the screens there are now).
#include <QRect>

#include "app/TFormPreview.h"

class QWidget;

// r moved and, when it must, shrunk so that it lies whole in avail.
QRect FitOnScreen(QRect r, const QRect& avail);
TFormPreview::TWindowPlacement PlacementOf(const QWidget& window);
// Places and shows the window; false (nothing done) when the placement is not usable.
bool ShowPlaced(QWidget& window, const TFormPreview::TWindowPlacement& placement);
