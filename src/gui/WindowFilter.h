#pragma once
// Window-wide input handling: the window sees key presses before its controls (F1, Ctrl+A
// go to the form's key handler, told which control has the focus, and are consumed when it
// takes them), and tool tips stay up for the window's hint time; status tips show in the
// window's status bar.
#include <QObject>
#include <QWidget>

class TControl;
class TFormPreview;

class TWindowFilter : public QObject {
public:
    TWindowFilter(TFormPreview& form, QWidget* window);
    bool eventFilter(QObject* obj, QEvent* e) override;

    // Qt key to the desktop virtual-key code the form's handler understands (0 = none).
    static int VirtualKey(int qtKey);

private:
    bool KeyPress(QObject* obj, QEvent* e);
    bool ToolTip(QObject* obj, QEvent* e);
    bool StatusTip(QObject* obj, QEvent* e);
    // The control a widget belongs to (null for none or the window itself).
    TControl* ControlOf(QWidget* w) const;
    TFormPreview& FForm;
    QWidget* FWindow;
};
