// The chemistry template indicator under the pack controls. While a template is loaded it
// decides the pack that "Apply Pack" applies and the pattern the preview plays, so the
// window names it and offers to unload it.
#include <filesystem>

#include "app/TFormPreview.h"

void TFormPreview::CreateTemplateIndicator(TWinControl* parent) {
    pnTemplate = Make<TPanel>(parent, "pnTemplate");
    pnTemplate->Layout = TLayoutKind::Horizontal;
    lblTemplate = Make<TLabel>(pnTemplate, "lblTemplate");
    lblTemplate->SetFontColor(clHotLight);
    btnUnloadTemplate = MakeButton(pnTemplate, "btnUnloadTemplate", "Unload template");
    const char* why = "A loaded chemistry template sets the pack \"Apply Pack\" applies\r\n"
                      "and the pattern the preview plays. Unload it to use the pack lists again.";
    for (TControl* c : {static_cast<TControl*>(lblTemplate), static_cast<TControl*>(btnUnloadTemplate)}) {
        c->SetHint(why);
        c->ShowHint = true;
    }
    pnTemplate->SetVisible(false);
}

std::string TFormPreview::TemplateName() const {
    return !FChemProfileName.empty() ? FChemProfileName : std::filesystem::path(FChemFileName).filename().string();
}

void TFormPreview::UpdateTemplateIndicator() {
    if (!pnTemplate) return;
    if (FChemValid) lblTemplate->SetCaption("Template: " + TemplateName());
    pnTemplate->SetVisible(FChemValid);
}

void TFormPreview::btnUnloadTemplateClick() {
    UnloadChemTemplate();
    SetStatusText("Template unloaded: Apply Pack uses the pack lists again");
}
