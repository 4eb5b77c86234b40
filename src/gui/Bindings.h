#pragma once
// The registry of one view: which widget shows which control, and the observers the view
// has placed on the model (removed again when the view goes, so a model that outlives its
// view never calls into deleted widgets).
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QWidget>

#include "ui/Control.h"

class TBindings {
public:
    TBindings() = default;
    ~TBindings();
    TBindings(const TBindings&) = delete;
    TBindings& operator=(const TBindings&) = delete;

    // Registers `w` as the widget of `c`, applies the properties every control has (enabled,
    // visible, hint, font, colour) and observes the control: those properties are mirrored
    // here, anything else goes to `own`. With `ownVisibility`, Visible goes to `own` too
    // (a tab sheet's visibility is its tab's).
    void Bind(TControl& c, QWidget* w, std::function<void(TProp)> own = {}, bool ownVisibility = false);
    // Registers a widget without observing (containers whose look never changes).
    void Register(const TControl& c, QWidget* w) { FWidgets[&c] = w; }

    QWidget* WidgetFor(const TControl* c) const;
    const std::unordered_map<const TControl*, QWidget*>& Widgets() const { return FWidgets; }

    // Stops every observer now (the view is going away).
    void Release();

private:
    std::unordered_map<const TControl*, QWidget*> FWidgets;
    std::vector<std::pair<TControl*, int>> FObservers;
};

// Properties shared by all controls, applied to a widget.
void ApplyEnabled(QWidget* w, const TControl& c);
void ApplyVisible(QWidget* w, const TControl& c);
void ApplyHint(QWidget* w, const TControl& c);
void ApplyLook(QWidget* w, const TControl& c);  // font and colours
