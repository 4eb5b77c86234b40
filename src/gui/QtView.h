#pragma once
// The main window: one widget per control of the form, arranged in the window's areas
// (left panel, top panel over the scrolling chart stack, right panel, splitters), bound
// both ways, plus the form's timers, key preview and hints.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "gui/Bindings.h"

class TFormPreview;
class TChartWidget;

class TQtView {
public:
    explicit TQtView(TFormPreview& form);
    ~TQtView();
    TQtView(const TQtView&) = delete;
    TQtView& operator=(const TQtView&) = delete;

    QWidget* Window() const { return FWindow.get(); }
    QWidget* WidgetFor(const TControl* c) const { return FBindings.WidgetFor(c); }
    // By object name (= control name), anywhere in the window.
    QWidget* Widget(const std::string& name) const;
    QTimer* TimerFor(const TTimer* t) const;

    // Sized to the design size, or to the screen when that is smaller, and shown.
    void Show();

private:
    QWidget* Build(TControl& c, QWidget* parent);
    QWidget* BuildContainer(TWinControl& c, QWidget* parent);
    QWidget* BuildPageControl(TPageControl& pc, QWidget* parent);
    QWidget* BuildScrollBox(TWinControl& c, QWidget* parent);
    void FillLayout(TWinControl& c, QWidget* w);
    QWidget* BuildRoot();
    void BindTimers();

    TFormPreview& FForm;
    TBindings FBindings;
    std::unique_ptr<QWidget> FWindow;
    std::vector<std::pair<TTimer*, QTimer*>> FTimers;
};
