#pragma once
// One widget per leaf control, bound both ways. A user action reaches the model through
// the control's User* method inside the application's dispatcher; a model change reaches
// only the widget of that control, set with its signals blocked so it never echoes back.
#include <QWidget>

#include "gui/Bindings.h"

class TChartWidget;

// The widget of a leaf control (edit, combo, check box, label, button, memo, track bar,
// chart), or nullptr for containers, splitters and anything else the caller arranges.
QWidget* CreateControlWidget(TControl& c, QWidget* parent, TBindings& b);
