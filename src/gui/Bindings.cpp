#include "gui/Bindings.h"

#include <QApplication>
#include <QPalette>

#include "gui/QtConvert.h"

TBindings::~TBindings() { Release(); }

void TBindings::Release() {
    for (auto& [control, id] : FObservers) control->RemoveObserver(id);
    FObservers.clear();
}

QWidget* TBindings::WidgetFor(const TControl* c) const {
    auto it = FWidgets.find(c);
    return it == FWidgets.end() ? nullptr : it->second;
}

void TBindings::Bind(TControl& c, QWidget* w, std::function<void(TProp)> own, bool ownVisibility) {
    FWidgets[&c] = w;
    w->setObjectName(QStr(c.Name()));
    ApplyEnabled(w, c);
    if (!ownVisibility && !c.Visible()) w->hide();  // shown with its parent otherwise
    ApplyHint(w, c);
    TFont shape = c.Font();
    shape.Color = clDefault;
    if (!(shape == TFont{}) || c.Font().Color != clDefault || c.Color() != clDefault) ApplyLook(w, c);
    const int id = c.AddObserver([w, own = std::move(own), ownVisibility](TControl& ctl, TProp p) {
        switch (p) {
            case TProp::Enabled: ApplyEnabled(w, ctl); return;
            case TProp::Visible:
                if (ownVisibility) break;
                ApplyVisible(w, ctl);
                return;
            case TProp::Hint: ApplyHint(w, ctl); return;
            case TProp::Font:
            case TProp::Color: ApplyLook(w, ctl); return;
            default: break;
        }
        if (own) own(p);
    });
    FObservers.emplace_back(&c, id);
}

void ApplyEnabled(QWidget* w, const TControl& c) { w->setEnabled(c.Enabled()); }

void ApplyVisible(QWidget* w, const TControl& c) {
    // A widget without a parent would become a window of its own.
    if (w->parentWidget() || !c.Visible()) w->setVisible(c.Visible());
}

void ApplyHint(QWidget* w, const TControl& c) {
    // An edit marked invalid explains why in place of its hint.
    if (auto* e = dynamic_cast<const TEdit*>(&c); e && e->Invalid()) {
        w->setToolTip(QStr(e->InvalidMessage()));
        return;
    }
    w->setToolTip(c.ShowHint ? QStr(c.Hint()) : QString());
}

void ApplyLook(QWidget* w, const TControl& c) {
    TFont shape = c.Font();
    shape.Color = clDefault;
    // The default model font is the window font: inherit it instead of pinning a copy.
    w->setFont(shape == TFont{} ? QFont() : QtFont(shape, QApplication::font()));

    QPalette pal;
    pal.setResolveMask(0);
    if (c.Font().Color != clDefault) {
        const QColor fg = QCol(c.Font().Color);
        pal.setColor(QPalette::WindowText, fg);
        pal.setColor(QPalette::Text, fg);
        pal.setColor(QPalette::ButtonText, fg);
    }
    if (c.Color() != clDefault) {
        const QColor bg = QCol(c.Color());
        pal.setColor(QPalette::Window, bg);
        pal.setColor(QPalette::Base, bg);
        pal.setColor(QPalette::Button, bg);
    }
    w->setPalette(pal);
    w->setAutoFillBackground(c.Color() != clDefault);
}
