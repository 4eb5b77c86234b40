// "I Limit Max (A)" after Apply Pack: the pack's per-source maximum, unless the user typed a
// limit of their own; and a first run with the window's defaults that charges.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/NumFormat.h"
#include "support/PackWindowFixture.h"
#include "support/TestPaths.h"

namespace {
class ClampMax : public PackWindow {
protected:
    void Apply(const std::string& id, int mode = 0) {
        f->cbWQCMode->SetItemIndex(mode);
        ApplyById(id);
    }
};
}  // namespace

TEST_F(ClampMax, ApplyPackShowsThePacksFigureUnlessTheUserTypedOne) {
    // 120 kW at 400 V over four sources: 75 A each; 350 kW at 800 V: 109.4 A.
    Apply("zeta_hauler_std");
    EXPECT_EQ(f->EdClampMax->Text(), "75");
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
    Apply("zeta_hauler_max");
    EXPECT_EQ(f->EdClampMax->Text(), "109.4");

    struct Step {
        const char* typed;  // nullptr: nothing typed before applying
        const char* id;
        int mode;
        const char* shown;
    } steps[] = {
        {"50", "zeta_hauler_std", 0, "50"},      // typed: it stays
        {nullptr, "zeta_hauler_max", 1, "50"},   // over another pack and mode too
        {"", "zeta_hauler_std", 0, "75"},        // cleared: the pack's figure again
        {"0", "zeta_hauler_max", 0, "109.4"},    // 0 counts as cleared
        {"0.5", "zeta_hauler_std", 0, "75"},     // so does anything below 1 A
        {"abc", "zeta_hauler_std", 0, "75"},     // and text that is not a number
        {nullptr, "zeta_hauler_std", 2, "120"},  // the aggressive mode's C-rate, as Start takes it
        {"1", "zeta_hauler_std", 0, "1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.typed ? s.typed : "-") + " " + s.id);
        if (s.typed) f->EdClampMax->UserSetText(s.typed);
        Apply(s.id, s.mode);
        EXPECT_EQ(f->EdClampMax->Text(), s.shown);
    }

    // A value written by code (a template's limit, the pattern calculator) is not the user's.
    f->EdClampMax->UserSetText("");
    f->EdClampMax->SetText("33");
    Apply("zeta_hauler_std");
    EXPECT_EQ(f->EdClampMax->Text(), "75");
}

TEST_F(ClampMax, TheFigureFollowsTheModeTheCRateAndTheSources) {
    Apply("zeta_hauler_std");
    f->cbWQCMode->UserSelect(2);
    EXPECT_EQ(f->EdClampMax->Text(), "120");  // 75 A x 1.6
    f->edtMegaC->SetText("2");
    EXPECT_EQ(f->EdClampMax->Text(), "150");
    f->cbWQCMode->UserSelect(1);
    EXPECT_EQ(f->EdClampMax->Text(), "75");
    f->cbPS4Enable->SetChecked(false);
    EXPECT_EQ(f->EdClampMax->Text(), "100");  // 300 A over three sources
    f->cbPS4Enable->SetChecked(true);
    EXPECT_EQ(f->EdClampMax->Text(), "75");

    // Start takes the edit: with the pack's figure in it, the pack is what allows the current.
    f->EdTotalMs->SetText("0.1");
    f->btnStart->Click();
    EXPECT_DOUBLE_EQ(f->ImaxLim, 75);
    EXPECT_EQ(f->StatusBar->SimpleText(), "Up to 75 A per source; the pack allows 75 A");
}

// The shipped catalogue with the window as it starts: pick a pack, the Pulsed mode, Apply
// Pack, Start. The run must charge 20 -> 80 % within the session the window plans.
class FirstRun : public PackWindow {
protected:
    std::string Catalogue() override { return ""; }
    bool StartWindow() override {
        PackWindow::StartWindow();
        std::filesystem::copy_file(FixturesDir() + "/../../data/VehiclePacks.json", CataloguePath());
        return true;
    }
};

TEST_F(FirstRun, APulsedRunOfACataloguePackReachesItsTarget) {
    for (const char* id : {"tesla_model_3_long_range_awd_2021", "tesla_model_3_rwd_lfp_2021"}) {
        SCOPED_TRACE(id);
        f->cbWQCMode->UserSelect(0);
        ApplyById(id);
        ASSERT_EQ(f->FActivePack.PackID, id);
        // The schedule asks for what the pack takes, not for the preview's few amperes.
        const double packA = PackPeakCurrentA(f->FActivePack);
        EXPECT_GE(f->CalcIStepTotal(4), 0.7 * packA - 1e-9);
        EXPECT_EQ(f->edtIStep->Text(), FormatInv("0,0; 0.3,%.0f", f->CalcIStepTotal(4)));
        f->tbSpeed->UserSetPosition(150);
        f->btnStart->Click();
        const double planned = f->FTotalSecs;
        int ticks = 0;
        while (f->FIsRunning && ticks < 200000) {
            host.NowMs += 30;
            f->tmPlay->Fire();
            ++ticks;
        }
        ASSERT_GE(f->FTargetReachedT, 0) << "SOC " << f->FSimSOC * 100 << " % after " << f->FSimT << " s";
        EXPECT_LT(f->FTargetReachedT, planned);
        EXPECT_EQ(f->StatusBar->SimpleText().rfind("Target SOC 80 % reached after", 0), 0u);
    }
}
