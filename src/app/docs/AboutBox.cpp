// The About window (Ctrl+A).
#include "app/TFormPreview.h"
#include "app/Version.h"
#include "ui/Application.h"

// Fills the about record from the product constants and passes it to the host's about box, so the
// text does not depend on any pack or run in the window.
void TFormPreview::ShowAboutBox() {
    TAboutInfo about;
    about.Title = std::string("About ") + WQSIM_PRODUCT;
    about.Product = WQSIM_PRODUCT;
    about.Version = std::string("Version ") + WQSIM_VERSION;
    // The two adjacent string literals are joined by the compiler into one description.
    about.Description =
        "Fast-charging session simulator for EV battery packs: a target current pattern split over "
        "four phase-shifted power sources (WQC charging), compared with a conventional CC/CV charge.";
    about.Width = 440;
    about.Height = 320;
    TheHost().ShowAboutBox(about);
}
