// The owner-drawn power-source tabs.
#include <gtest/gtest.h>

#include "support/FormFixture.h"

namespace {
// A canvas that keeps the last FillRect and TextCentered arguments instead of drawing, so the tab
// painter's choices can be read back.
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

// Fixture providing the form as f, with its PS page control and enable boxes.
class PSTabs : public FormFixture {};

TEST_F(PSTabs, TabCaptionsTakeTheSourceColourWhileEnabled) {
    // The page control must be owner-drawn and have a draw handler, or the loop below calls
    // nothing.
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
                // The background depends only on whether the tab is active. The caption colour
                // depends only on the source's enable box: the source's own colour when checked,
                // grey when not.
                EXPECT_EQ(c.fill, active ? 0x222222u : 0x111111u);
                EXPECT_EQ(c.fillRect.Left, 10);
                EXPECT_EQ(c.fillRect.Bottom, 44);
                EXPECT_EQ(c.text, "PS" + std::to_string(k + 1));
                EXPECT_EQ(c.font.Color, enabled ? colours[k] : 0x666666u);
                EXPECT_TRUE(c.font.Bold);
                EXPECT_EQ(c.font.SizePx, active ? 12 : 11);
                // The caption rectangle is the tab rectangle inset by 2 px on each side.
                EXPECT_EQ(c.textRect.Left, 12);
                EXPECT_EQ(c.textRect.Top, 22);
                EXPECT_EQ(c.textRect.Right, 68);
                EXPECT_EQ(c.textRect.Bottom, 42);
            }
        }
    }
    // A tab index outside the four sources is drawn grey.
    RecordingCanvas c;
    // Calls the handler method directly with index 4, one past the four sources.
    f->PageControlPSDrawTab(c, 4, rect, false);
    EXPECT_EQ(c.font.Color, 0x666666u);
    EXPECT_EQ(c.fill, 0x111111u);
}

TEST_F(PSTabs, EnableClicksRepaintTheTabRow) {
    int repaints = 0;
    // Counts only TabDraw notifications; each click on the PS3 enable box must cause exactly one.
    f->PageControlPS->AddObserver([&](TControl&, TProp p) {
        if (p == TProp::TabDraw) ++repaints;
    });
    f->cbPS3Enable->UserClick();
    EXPECT_EQ(repaints, 1);
    f->cbPS3Enable->UserClick();
    EXPECT_EQ(repaints, 2);
}
