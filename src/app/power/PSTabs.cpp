// The power-source tab row: each tab's caption in its source's colour while the source is
// enabled, grey when it is not, so the user sees at a glance which sources take part.
#include "app/TFormPreview.h"
#include "power/LiveChartStyle.h"
#include "ui/ColorContrast.h"

namespace {

constexpr TColor kDisabledCaption = 0x666666;
constexpr TColor kActiveTabBack = 0x222222;
constexpr TColor kTabBack = 0x111111;
constexpr double kMinCaptionContrast = 4.5;  // legible small bold text

}  // namespace

void TFormPreview::PageControlPSDrawTab(TCanvas& canvas, int tabIndex, const TRect& rect, bool active) {
    const bool inRange = tabIndex >= 0 && tabIndex <= 3;
    const bool enabled = inRange && cbPSEnable[tabIndex] && cbPSEnable[tabIndex]->Checked();

    canvas.FillRect(rect, active ? kActiveTabBack : kTabBack);

    std::string caption;
    if (PageControlPS && tabIndex >= 0 && tabIndex < PageControlPS->PageCount())
        caption = PageControlPS->Pages(tabIndex)->Caption();
    TFont font;
    // Source colours and the disabled grey are lifted where they would be too faint to read
    // on the dark tab (pure red on the active tab, the grey on both).
    const TColor back = active ? kActiveTabBack : kTabBack;
    font.Color = WithContrast(enabled ? kSourceColor[size_t(tabIndex)] : kDisabledCaption, back, kMinCaptionContrast);
    font.Bold = true;
    font.SizePx = active ? 12 : 11;  // 9 pt and 8 pt at 96 dpi
    const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    canvas.TextCentered(inner, caption, font);
}

void TFormPreview::UpdatePSTabColors() {
    if (PageControlPS) PageControlPS->RepaintTabs();
}

void TFormPreview::cbPSEnableClick() {
    UpdatePSTabColors();
    ShowPackClampMax();  // the pack's maximum per source follows the number of sources on
}
