// Inline checks of typed numbers: a setting whose text does not read as a number is marked
// on the edit itself (and named in the status bar) instead of interrupting the typing with
// a message box. Commands still report their own failures in message boxes.
#include "app/TFormPreview.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"

void TFormPreview::SetStatusText(const std::string& text) {
    FStatusEdit = nullptr;
    if (StatusBar) StatusBar->SetSimpleText(text);
}

std::string TFormPreview::EditCaption(const TEdit* e) const {
    for (const auto& c : FComponents)
        if (auto* l = dynamic_cast<const TLabel*>(c.get()); l && l->FocusControl == e && !l->Caption().empty())
            return l->Caption();
    return e ? e->Name() : std::string();
}

void TFormPreview::MarkEditInvalid(TEdit* e, const std::string& message) {
    if (!e) return;
    e->SetInvalidMessage(message);
    SetStatusText(EditCaption(e) + ": " + message);
    FStatusEdit = e;
}

void TFormPreview::MarkEditValid(TEdit* e) {
    if (!e || !e->Invalid()) return;
    e->SetInvalidMessage("");
    if (FStatusEdit == e) SetStatusText("");
}

void TFormPreview::WatchNumericEdits() {
    for (const auto& c : FComponents) {
        auto* e = dynamic_cast<TEdit*>(c.get());
        if (!e || !e->Numeric) continue;
        // An observer runs before the edit's OnChange, so a handler with a stricter reading
        // (edtFs) has the last word.
        e->AddObserver([this, e](TControl&, TProp p) {
            if (p != TProp::Text) return;
            double v = 0;
            // A blank setting means "use the default" to its readers; anything else must read.
            if (Trim(e->Text()).empty() || TrySafeStrToF(e->Text(), v)) MarkEditValid(e);
            else MarkEditInvalid(e, "'" + e->Text() + "' is not a number; the default value is used");
        });
    }
}
