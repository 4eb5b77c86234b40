#include "ui/Control.h"

#include <algorithm>

TControl::TControl(TWinControl* parent, std::string name) : TComponent(std::move(name)), FParent(parent) {
    if (parent) parent->AddChild(this);
}

int TControl::AddObserver(Observer o) {
    int id = FNextObserver++;
    FObservers.emplace_back(id, std::move(o));
    return id;
}

void TControl::RemoveObserver(int id) {
    FObservers.erase(std::remove_if(FObservers.begin(), FObservers.end(),
                                    [id](const auto& p) { return p.first == id; }),
                     FObservers.end());
}

void TControl::Notify(TProp p) {
    for (size_t i = 0; i < FObservers.size(); ++i) FObservers[i].second(*this, p);
}

void TEdit::ChangeText(const std::string& v, bool byUser) {
    if (FText == v) return;
    FText = v;
    FTypedByUser = byUser;
    FHeld = false;
    Notify(TProp::Text);
    Fire(OnChange);
}

void TEdit::SetInvalidMessage(const std::string& msg) {
    if (msg.empty()) FHeld = false;
    SetProp(FInvalidMessage, msg, TProp::Validation);
}

void TEdit::Hold(const std::string& msg, const std::string& inForce) {
    FHeld = true;
    FHeldText = inForce;
    SetProp(FInvalidMessage, msg, TProp::Validation);
}

TComboBox::TComboBox(TWinControl* parent, std::string name)
    : TControl(parent, std::move(name)), FItems([this] {
          if (FItemIndex >= FItems.Count()) FItemIndex = -1;
          Notify(TProp::Items);
      }) {}

void TComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= FItems.Count()) i = -1;
    std::string text = i >= 0 ? FItems[i] : std::string();  // -1 clears the text: no item, nothing shown
    bool changed = i != FItemIndex || text != FText;
    FItemIndex = i;
    FText = text;
    if (changed) Notify(TProp::ItemIndex);
}

void TComboBox::SetText(const std::string& v) {
    int idx = FItems.IndexOf(v);
    if (Style == TComboStyle::DropDownList && idx < 0) return;  // a list-only combo keeps its choice
    bool changed = v != FText || idx != FItemIndex;
    FText = v;
    FItemIndex = idx;
    if (changed) Notify(TProp::ItemIndex);
}

void TCheckBox::SetChecked(bool v) {
    if (FChecked == v) return;
    FChecked = v;
    Notify(TProp::Checked);
    Fire(OnClick);
}

TMemo::TMemo(TWinControl* parent, std::string name)
    : TControl(parent, std::move(name)), FLines([this] { Notify(TProp::Lines); }, [this] {
          FTopLine = 0;
          ++FScrollSerial;
      }) {}

void TMemo::ScrollTo(int line) {
    FTopLine = line < 0 ? EndLine : line;
    ++FScrollSerial;
    Notify(TProp::Position);
}

void TTrackBar::SetRange(int mn, int mx) {
    if (mx < mn) mx = mn;
    bool changed = mn != FMin || mx != FMax;
    FMin = mn;
    FMax = mx;
    if (changed) Notify(TProp::Range);
    SetPosition(FPosition);
}

void TTrackBar::SetPosition(int p) {
    p = std::clamp(p, FMin, FMax);
    if (p == FPosition) return;
    FPosition = p;
    Notify(TProp::Position);
    Fire(OnChange);
}

TTabSheet::TTabSheet(TPageControl* owner, std::string name, std::string caption)
    : TWinControl(owner, std::move(name)), FOwner(owner) {
    SetCaption(caption);
    if (owner) owner->RegisterPage(this);
}

int TTabSheet::PageIndex() const {
    if (!FOwner) return -1;
    for (int i = 0; i < FOwner->PageCount(); ++i)
        if (FOwner->Pages(i) == this) return i;
    return -1;
}

void TPageControl::RegisterPage(TTabSheet* p) {
    FPages.push_back(p);
    if (FActive < 0) FActive = 0;
}

void TPageControl::SetActivePage(TTabSheet* p) {
    for (int i = 0; i < PageCount(); ++i)
        if (FPages[size_t(i)] == p) return SetActivePageIndex(i);
}

void TPageControl::SetActivePageIndex(int i) {
    if (i < 0 || i >= PageCount() || i == FActive) return;
    FActive = i;
    Notify(TProp::ActivePage);
}

void TTimer::SetInterval(int ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    if (OnStateChange) OnStateChange();
}

void TTimer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    if (OnStateChange) OnStateChange();
}
