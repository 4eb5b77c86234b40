#include "gui/WindowFilter.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolTip>

#include "app/TFormPreview.h"
#include "ui/Application.h"

TWindowFilter::TWindowFilter(TFormPreview& form, QWidget* window) : QObject(window), FForm(form), FWindow(window) {
    qApp->installEventFilter(this);
}

int TWindowFilter::VirtualKey(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
    return 0;
}

bool TWindowFilter::eventFilter(QObject* obj, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress: return KeyPress(obj, e);
        case QEvent::ToolTip: return ToolTip(obj, e);
        case QEvent::StatusTip: return StatusTip(obj, e);
        default: return false;
    }
}

bool TWindowFilter::KeyPress(QObject* obj, QEvent* e) {
    if (!FForm.KeyPreview) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || w->window() != FWindow) return false;
    // An unhandled key travels up the parents and passes the filter again: act only on the
    // first delivery, to the focus widget (or the window itself when nothing has focus).
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : w != FWindow) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const int vk = VirtualKey(ke->key());
    if (!vk) return false;
    TShiftState shift = 0;
    if (ke->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (ke->modifiers() & Qt::AltModifier) shift |= ssAlt;
    if (ke->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    FForm.ActiveControl = ControlOf(focus);
    bool consumed = false;
    Application().Dispatch([&] { consumed = FForm.FormKeyDown(vk, shift); });
    return consumed;
}

TControl* TWindowFilter::ControlOf(QWidget* w) const {
    // A control's widget carries its name; inner widgets (a combo's line edit) do not.
    for (; w && w != FWindow; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(FForm.FindComponent(w->objectName().toStdString()))) return c;
    return nullptr;
}

bool TWindowFilter::ToolTip(QObject* obj, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || w->window() != FWindow || w->toolTip().isEmpty()) return false;
    auto* he = static_cast<QHelpEvent*>(e);
    QToolTip::showText(he->globalPos(), w->toolTip(), w, QRect(), FForm.HintHidePause);
    return true;
}

bool TWindowFilter::StatusTip(QObject* obj, QEvent* e) {
    // A widget's status tip (what a chart does with the mouse) shows in the status bar while
    // the pointer rests on it, over the status line, which comes back when the tip is empty.
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || w->window() != FWindow) return false;
    auto* bar = FWindow->findChild<QStatusBar*>();
    if (!bar) return false;
    bar->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
}
