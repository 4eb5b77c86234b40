// Typed settings that do not read as numbers, or read as numbers out of their range, are
// marked on the edit and named in the status bar; no message box interrupts the typing, and
// a number out of range does not take effect.
#include <gtest/gtest.h>

#include <utility>

#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "docs/uWQDistJson.h"
#include "support/FormFixture.h"
#include "support/RunFixture.h"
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
        // Blank means "the default" to the readers; a number (in range for all four) reads.
        for (const char* ok : {"", "  ", "50.5", "+9e1"}) {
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

namespace {
class RangeChecks : public RunFixture {};
}  // namespace

TEST_F(RangeChecks, OutOfRangeEntriesAreMarkedAndTheValueInForceStays) {
    struct Case {
        TEdit* edit;
        std::string typed, problem;
    };
    const Case cases[] = {
        {f->edInitSOC, "-50", "'-50' is outside 0..100"},
        {f->edTargetSOC, "999999999", "'999999999' is outside 0..100"},
        {f->edTargetSOC, "20", "'20' is not above the initial SOC (20)"},
        {f->edInitSOC, "80", "'80' is not below the target SOC (80)"},
        {f->EdClampMax, "-100", "'-100' is negative"},
        {f->edPS3VMax, "-1", "'-1' is negative"},
        {f->edPS2Share, "100.5", "'100.5' is outside 0..100"},
        {f->EdTotalMs, "-1", "'-1' is negative"},
        {f->EdGauDur, "0", "'0' is not above 0"},
        {f->EdLUTDur, "1e308", "'1e308' is too large (above 100000000)"},
        {f->EdSineMax, "1e12", "'1e12' is too large (above 1000000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->Name() + " " + c.typed);
        const std::string before = c.edit->Text();
        const std::string message = c.problem + "; " + before + " stays in force";
        const uint64_t version = f->UiVersion();
        Application().Dispatch([&] { c.edit->UserSetText(c.typed); });
        EXPECT_TRUE(c.edit->Held());
        EXPECT_EQ(c.edit->InvalidMessage(), message);
        EXPECT_EQ(f->StatusBar->SimpleText(), f->EditCaption(c.edit) + ": " + message);
        EXPECT_EQ(c.edit->ShownText(), c.typed);
        EXPECT_EQ(c.edit->Text(), before);
        // A value in range takes effect at once and clears the mark.
        Application().Dispatch([&] { c.edit->UserSetText(before); });
        EXPECT_FALSE(c.edit->Invalid());
        EXPECT_EQ(f->StatusBar->SimpleText(), "");
        EXPECT_GT(f->UiVersion(), version);
    }
    // Typed key by key over a valid value: the half-typed "-" is no number (the default
    // reads meanwhile), and what then stays in force is the last valid entry, not the "-".
    f->EdClampMax->UserSetText("250");
    for (const char* keys : {"-", "-1", "-10"}) f->EdClampMax->UserSetText(keys);
    EXPECT_EQ(f->EdClampMax->Text(), "250");
    EXPECT_EQ(f->EdClampMax->InvalidMessage(), "'-10' is negative; 250 stays in force");
    // Nothing in force to fall back on: the readers' default is named.
    f->EdClampMin->UserSetText("");
    f->EdClampMin->UserSetText("-3");
    EXPECT_EQ(f->EdClampMin->InvalidMessage(), "'-3' is negative; the default value stays in force");
    // The edges of the ranges are values like any other; where 0 means something (no lag,
    // the default length, the template's cycle, no ramp) it is one.
    for (auto [e, ok] : {std::pair{f->edPS1Share, "0"}, {f->edPS1Share, "100"}, {f->EdClampMin, "0"},
                         {f->edtRU, "0"}, {f->EdTrapRise, "0"}, {f->edTargetSOC, "100"}, {f->edtFs, "0"},
                         {f->EdTotalMs, "0"}, {f->EdLUTDur, "0"}}) {
        e->UserSetText(ok);
        EXPECT_FALSE(e->Invalid()) << e->Name() << " " << ok;
        EXPECT_EQ(e->Text(), ok);
    }
    // What the program writes is its own result and is taken as it is.
    f->EdTrapRise->SetText("-5");
    EXPECT_FALSE(f->EdTrapRise->Invalid());
    EXPECT_EQ(f->EdTrapRise->Text(), "-5");
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(RangeChecks, AHeldSocComesIntoForceWhenItsPartnerMakesRoom) {
    int changes = 0;
    f->edInitSOC->OnChange = [&] { ++changes; };
    f->edInitSOC->UserSetText("85");  // not below the target 80
    ASSERT_TRUE(f->edInitSOC->Held());
    EXPECT_EQ(f->edInitSOC->Text(), "20");
    f->edTargetSOC->UserSetText("95");
    EXPECT_FALSE(f->edInitSOC->Invalid());
    EXPECT_EQ(f->edInitSOC->Text(), "85");
    EXPECT_EQ(changes, 2);  // typed, then in force
    // A value the program writes replaces a held entry; a dist session's window lands whole,
    // whatever the order of its fields.
    f->edInitSOC->UserSetText("99");
    ASSERT_TRUE(f->edInitSOC->Held());
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.InitSOC = 96;
    c.TargetSOC = 99;
    f->LoadDistConfig(c);
    EXPECT_EQ(f->edInitSOC->Text(), "96");
    EXPECT_EQ(f->edTargetSOC->Text(), "99");
    EXPECT_FALSE(f->edInitSOC->Invalid());
}

TEST_F(RangeChecks, StartAndTheDistSaveUseTheValueInForce) {
    ApplySmallPack(60, 250);
    f->EdTotalMs->SetText("0.1");
    const double fsMs = SafeStrToF(f->edtFs->Text(), -1);
    Application().Dispatch([&] {
        f->edTargetSOC->UserSetText("999999999");
        f->edPS1Share->UserSetText("-25");
        f->edtFs->UserSetText("-1");
    });
    f->btnStart->Click();
    EXPECT_DOUBLE_EQ(f->FResponseMs, fsMs);
    RunToEnd();
    EXPECT_EQ(f->StatusBar->SimpleText(),
              Format("Session time reached at SOC %.0f %% (target 80 %%)", f->FSimSOC * 100));

    const std::string path = (tmp / "held.wqdist").string();
    f->SaveDistConfig(path);
    TWQDistConfig saved;
    ASSERT_TRUE(TWQDistJson::LoadFromFile(path, saved));
    EXPECT_EQ(saved.TargetSOC, 80);
    EXPECT_EQ(saved.PS[0].SharePct, 50);
}

TEST_F(RangeChecks, AHandlerThatReadsTheValueInForceDoesNotReleaseTheHold) {
    // The time base reads its edit strictly and marks it itself; the value it reads while
    // the entry is held is the earlier one, and the entry stays marked.
    const double fsMs = SafeStrToF(f->edtFs->Text(), -1);
    Application().Dispatch([&] { f->edtFs->UserSetText("-5"); });
    EXPECT_TRUE(f->edtFs->Held());
    EXPECT_DOUBLE_EQ(f->FLastValidFsMs, fsMs);
    Application().Dispatch([&] { f->edtFs->UserSetText("abc"); });
    EXPECT_FALSE(f->edtFs->Held());
    EXPECT_EQ(f->edtFs->InvalidMessage(), "'abc' is not a valid floating point value");
    Application().Dispatch([&] { f->edtFs->UserSetText("2"); });
    EXPECT_FALSE(f->edtFs->Invalid());
    EXPECT_DOUBLE_EQ(f->FLastValidFsMs, 2);
}
