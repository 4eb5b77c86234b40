// Typed settings that do not read as numbers are marked on the edit and named in the status
// bar; no message box interrupts the typing.
#include <gtest/gtest.h>

#include "support/FormFixture.h"
#include "ui/Application.h"

namespace {
class InputChecks : public FormFixture {};
}  // namespace

TEST_F(InputChecks, NumericEditsAreMarkedWhileTheirTextIsNoNumber) {
    struct Case {
        TEdit* edit;
        std::string caption;
    };
    const Case cases[] = {{f->EdSineMin, "Min (A)"}, {f->edPS2Share, "Share (%)"}, {f->edTargetSOC, "Target SOC (%)"},
                          {f->edtMegaC, "C-Rate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->Name());
        const std::string before = c.edit->Text();
        Application().Dispatch([&] { c.edit->UserSetText("12x"); });
        EXPECT_TRUE(c.edit->Invalid());
        EXPECT_EQ(c.edit->InvalidMessage(), "'12x' is not a number; the default value is used");
        EXPECT_EQ(f->StatusBar->SimpleText(), c.caption + ": '12x' is not a number; the default value is used");
        // Blank means "the default" to the readers; a number reads.
        for (const char* ok : {"", "  ", "2.5", "-1e3"}) {
            Application().Dispatch([&] { c.edit->UserSetText(ok); });
            EXPECT_FALSE(c.edit->Invalid()) << ok;
        }
        EXPECT_EQ(f->StatusBar->SimpleText(), "");
        c.edit->SetText(before);
    }
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(InputChecks, TextSettingsAreNeverMarkedAndOtherStatusStays) {
    for (TEdit* e : {f->edtIStep, f->EdBezPoints, f->EdLUTPoints, f->edPackId}) {
        e->UserSetText("0,1; abc");
        EXPECT_FALSE(e->Invalid()) << e->Name();
    }
    // The status line belongs to whoever wrote it last: an edit that reads again clears only
    // its own message.
    f->EdSineMin->UserSetText("x");
    f->SetStatusText("Stopped by the user");
    f->EdSineMin->UserSetText("1");
    EXPECT_FALSE(f->EdSineMin->Invalid());
    EXPECT_EQ(f->StatusBar->SimpleText(), "Stopped by the user");
}
