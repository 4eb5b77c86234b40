// The owner-drawn power-source tabs.
#include <gtest/gtest.h>

#include "support/FormFixture.h"
#include "ui/ColorContrast.h"

namespace {
struct RecordingCanvas : TCanvas {
    TRect fillRect, textRect;
    TColor fill = clDefault;
    std::string text;
    TFont font;
    void FillRect(const TRect& r, TColor c) override {
        fillRect = r;
        fill = c;
    }
    void TextCentered(const TRect& r, const std::string& t, const TFont& f) override {
        textRect = r;
        text = t;
        font = f;
    }
};
}  // namespace

class PSTabs : public FormFixture {};

TEST_F(PSTabs, TabCaptionsTakeTheSourceColourWhileEnabled) {
    ASSERT_TRUE(f->PageControlPS->OwnerDraw());
    ASSERT_TRUE(f->PageControlPS->OnDrawTab);
    const TColor colours[4] = {0xFF0000, 0x00FF00, 0x00FFFF, 0xFF88FF};
    const TRect rect{10, 20, 70, 44};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        for (bool enabled : {true, false}) {
            f->cbPSEnable[k]->SetChecked(enabled);
            for (bool active : {true, false}) {
                RecordingCanvas c;
                f->PageControlPS->OnDrawTab(c, k, rect, active);
                EXPECT_EQ(c.fill, active ? 0x222222u : 0x111111u);
                EXPECT_EQ(c.fillRect.Left, 10);
                EXPECT_EQ(c.fillRect.Bottom, 44);
                EXPECT_EQ(c.text, "PS" + std::to_string(k + 1));
                // Legible on its tab: the source colour (or the disabled grey) as it is where
                // it reaches 4.5:1, else lifted towards white just enough.
                const TColor base = enabled ? colours[k] : 0x666666u;
                EXPECT_GE(ContrastRatio(c.font.Color, c.fill), 4.5);
                if (ContrastRatio(base, c.fill) >= 4.5) EXPECT_EQ(c.font.Color, base);
                else EXPECT_LT(ContrastRatio(c.font.Color, c.fill), 5.0);  // lifted, not washed out
                EXPECT_TRUE(c.font.Bold);
                EXPECT_EQ(c.font.SizePx, active ? 12 : 11);
                EXPECT_EQ(c.textRect.Left, 12);
                EXPECT_EQ(c.textRect.Top, 22);
                EXPECT_EQ(c.textRect.Right, 68);
                EXPECT_EQ(c.textRect.Bottom, 42);
            }
        }
    }
    // A tab index outside the four sources is drawn grey.
    RecordingCanvas c;
    f->PageControlPSDrawTab(c, 4, rect, false);
    EXPECT_EQ(c.font.Color, WithContrast(0x666666u, 0x111111u, 4.5));
    EXPECT_EQ(c.fill, 0x111111u);
}

TEST(CaptionContrast, RatiosAndTheSmallestLift) {
    // Known ratios: black on white is 21:1, a colour on itself 1:1, #666 on #111 too faint.
    EXPECT_NEAR(ContrastRatio(clBlack, clWhite), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x222222, 0x222222), 1.0, 1e-12);
    EXPECT_LT(ContrastRatio(0x666666, 0x111111), 4.5);
    EXPECT_LT(ContrastRatio(0xFF0000, 0x222222), 4.5);  // pure red on the active tab
    // Lifted: enough, still the same hue (red stays red, grey stays grey), not white.
    const TColor red = WithContrast(0xFF0000, 0x222222, 4.5);
    EXPECT_GE(ContrastRatio(red, 0x222222), 4.5);
    EXPECT_EQ(GetRValue(red), 0xFF);
    EXPECT_EQ(GetGValue(red), GetBValue(red));
    EXPECT_LT(GetGValue(red), 0x80);
    const TColor grey = WithContrast(0x666666, 0x111111, 4.5);
    EXPECT_GE(ContrastRatio(grey, 0x111111), 4.5);
    EXPECT_EQ(GetRValue(grey), GetBValue(grey));
    EXPECT_LT(GetRValue(grey), 0xA0);  // still dimmer than an enabled caption
    // On a light background the text is darkened instead.
    const TColor onLight = WithContrast(0xFFFF00, clWhite, 4.5);
    EXPECT_GE(ContrastRatio(onLight, clWhite), 4.5);
    EXPECT_LT(RelativeLuminance(onLight), RelativeLuminance(0xFFFF00));
}

TEST_F(PSTabs, EnableClicksRepaintTheTabRow) {
    int repaints = 0;
    f->PageControlPS->AddObserver([&](TControl&, TProp p) {
        if (p == TProp::TabDraw) ++repaints;
    });
    f->cbPS3Enable->UserClick();
    EXPECT_EQ(repaints, 1);
    f->cbPS3Enable->UserClick();
    EXPECT_EQ(repaints, 2);
}
