// Inline checks of typed numbers: a setting whose text does not read as a number is marked
// on the edit itself (and named in the status bar) instead of interrupting the typing with a
// message box. A number the user enters that cannot be meant (outside its range, or a slip
// such as 1e308) is marked too and does not take effect: the value in force before it stays
// what every reader gets. Values the program writes (its own results, a loaded file) are
// taken as they are, as the commands that write them expect. Commands still report their
// own failures in message boxes.
#include "app/InputRules.h"
#include "app/TFormPreview.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"

void TFormPreview::SetStatusText(const std::string& text) {
    FStatusEdit = nullptr;
    if (StatusBar) StatusBar->SetSimpleText(text);
}

std::string TFormPreview::EditCaption(const TEdit* e) const {
    // The caption a label had when the window was built: some labels show values later.
    if (auto it = FEditChecks.find(e); it != FEditChecks.end() && !it->second.Caption.empty())
        return it->second.Caption;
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
    // A held entry is the range check's to release; the value in force is valid meanwhile.
    if (!e || !e->Invalid() || e->Held()) return;
    e->SetInvalidMessage("");
    if (FStatusEdit == e) SetStatusText("");
}

namespace {
// How the message ends: what the readers use instead of the entry.
std::string InForceNote(const std::string& inForce) {
    const std::string held = Trim(inForce);
    if (held.empty()) return "the default value stays in force";
    return held + " stays in force";
}
}  // namespace

void TFormPreview::CheckNumericEdit(TEdit* e) {
    const std::string text = e->ShownText();
    double v = 0;
    const auto it = FEditChecks.find(e);
    // A blank setting means "use the default" to its readers; anything else must read.
    if (!Trim(text).empty() && !TrySafeStrToF(text, v))
        return MarkEditInvalid(e, "'" + text + "' is not a number; the default value is used");
    if (!Trim(text).empty() && it != FEditChecks.end() && e->TypedByUser()) {
        const TInputRule& rule = it->second.Rule;
        const double partner = rule.Partner ? SafeStrToF(rule.Partner->Text(), rule.PartnerDefault) : 0;
        const std::string problem = RangeProblem(rule, v, Trim(text), partner);
        if (!problem.empty()) {
            // The last entry that passed stays in force, not a half-typed one before this.
            const std::string& lastValid = it->second.LastValid;
            e->Hold(problem + "; " + InForceNote(lastValid), lastValid);
            SetStatusText(EditCaption(e) + ": " + e->InvalidMessage());
            FStatusEdit = e;
            return;
        }
    }
    if (it != FEditChecks.end()) {
        it->second.LastValid = text;
        it->second.LastValidTyped = e->TypedByUser();
    }
    ReleaseEdit(e);
    // The partner of a pair may have been held only because of this value.
    if (it != FEditChecks.end() && it->second.Rule.Partner) {
        auto* partner = const_cast<TEdit*>(it->second.Rule.Partner);
        if (partner->Held() && !FRecheckingPartner) {
            FRecheckingPartner = true;
            CheckNumericEdit(partner);
            FRecheckingPartner = false;
        }
    }
}

void TFormPreview::ReleaseEdit(TEdit* e) {
    const bool wasHeld = e->Held();
    if (e->Invalid()) {
        e->SetInvalidMessage("");
        if (FStatusEdit == e) SetStatusText("");
    }
    // Its entry takes effect only now: tell whoever follows the value.
    if (wasHeld && !e->Held()) {
        e->Notify(TProp::Text);
        if (e->OnChange) e->OnChange();
    }
}

std::string TFormPreview::TypedValueInForce(const TEdit* e) const {
    if (!e) return std::string();
    if (!e->Held()) return e->TypedByUser() ? e->Text() : std::string();
    const auto it = FEditChecks.find(e);
    return it != FEditChecks.end() && it->second.LastValidTyped ? it->second.LastValid : std::string();
}

void TFormPreview::WatchNumericEdits() {
    for (auto& [e, rule] : InputRules()) FEditChecks[e].Rule = rule;
    for (const auto& c : FComponents) {
        auto* e = dynamic_cast<TEdit*>(c.get());
        if (!e || !e->Numeric) continue;
        FEditChecks[e].Caption = EditCaption(e);
        FEditChecks[e].LastValid = e->Text();
        // An observer runs before the edit's OnChange, so a handler with a stricter reading
        // (edtFs) has the last word.
        e->AddObserver([this, e](TControl&, TProp p) {
            if (p == TProp::Text) CheckNumericEdit(e);
        });
    }
}
