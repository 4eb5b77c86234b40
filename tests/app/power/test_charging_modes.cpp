// The three charging modes and their two change handlers.
#include <gtest/gtest.h>

#include <array>

#include "common/NumFormat.h"
#include "support/PackWindowFixture.h"

namespace {
using Texts = std::vector<std::string>;
std::array<std::string, 4> Phases(const TFormPreview& f) {
    return {f.edPS1Phase->Text(), f.edPS2Phase->Text(), f.edPS3Phase->Text(), f.edPS4Phase->Text()};
}
}  // namespace

TEST_F(PackWindow, PulsedAndGridModesSetPhasesLimitsAndStatus) {
    // 120 kW at 400 V: 75 A per source; a pack at 0 V counts as 400 V.
    for (const char* id : {"zeta_hauler_std", "alpha_zero_v0"}) {
        SCOPED_TRACE(id);
        ApplyById(id);
        f->FMegaCRate = 2;
        f->ApplyWQCMode(0);
        EXPECT_EQ(f->cbWQCMode->ItemIndex(), 0);
        EXPECT_DOUBLE_EQ(f->FMegaCRate, 1);
        EXPECT_FALSE(f->edtMegaC->Visible());
        EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "5", "10", "15"}));
        EXPECT_DOUBLE_EQ(f->IminLim, 48);
        EXPECT_DOUBLE_EQ(f->ImaxLim, 117.1875);
        EXPECT_EQ(f->lblI_Limit_min->Caption(), "I-min: 48A");
        // The upper limit keeps its one name; its edit holds what a run takes: the pack's 75 A.
        EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
        EXPECT_EQ(f->EdClampMax->Text(), "75");
        EXPECT_EQ(f->MemoAIStatus->Text(), "WQC Pulsed (Mega Charge): battery sees sine wave | Phase 0/5/10/15%%\r\n");

        f->ApplyWQCMode(1);
        EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "25", "50", "75"}));
        EXPECT_DOUBLE_EQ(f->ImaxLim, 75);
        EXPECT_DOUBLE_EQ(f->IminLim, 0);
        EXPECT_EQ(f->lblI_Limit_min->Caption(), "I-min: 0A");
        EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
        EXPECT_EQ(f->EdClampMax->Text(), "75");
        EXPECT_EQ(f->MemoAIStatus->Text(), "Grid Decoupling: Total=DC flat | Phase 0/25/50/75%% | Grid 100kW sabit\r\n");
    }

    // The template's current comes first; the lower limit is held to four decimals.
    f->FChemImax = 33.33333;
    f->ApplyWQCMode(0);
    EXPECT_DOUBLE_EQ(f->IminLim, 21.3333);
    EXPECT_DOUBLE_EQ(f->ImaxLim, 33.33333 / 0.64);
}

TEST_F(PackWindow, ModesWithoutAPackChangeOnlyPhasesRateAndStatus) {
    f->ApplyWQCMode(0);
    EXPECT_DOUBLE_EQ(f->ImaxLim, 10);
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
    EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "5", "10", "15"}));

    f->edtMegaC->SetText("2");
    f->ApplyWQCMode(2);
    EXPECT_TRUE(f->edtMegaC->Visible());
    EXPECT_TRUE(f->lblMegaC->Visible());
    EXPECT_DOUBLE_EQ(f->FMegaCRate, 2);
    EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "0", "0", "0"}));
    EXPECT_EQ(f->MemoAIStatus->Text(), "! Apply a pack first for Mega Charge mode.\r\n");
    EXPECT_DOUBLE_EQ(f->ImaxLim, 10);
    EXPECT_EQ(f->EdLUTMax->Text(), "5");

    // No mode (or an unknown one) only clears the selection.
    for (int mode : {-1, 7}) {
        f->ApplyWQCMode(mode);
        EXPECT_EQ(f->cbWQCMode->ItemIndex(), -1);
        EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "0", "0", "0"}));
        EXPECT_EQ(f->MemoAIStatus->Text(), "! Apply a pack first for Mega Charge mode.\r\n");
    }
}

TEST_F(PackWindow, AggressiveModeShapesATrapezoidFromThePulsePeriod) {
    ApplyById("zeta_hauler_std");
    struct Case {
        const char* dur;
        std::array<const char*, 4> times;  // rise, top, fall, base
    } cases[] = {
        {"1000", {"300", "500", "50", "150"}},
        {"200", {"60", "100", "10", "30"}},
        {"", {"300", "500", "50", "150"}},
        {"0", {"300", "500", "50", "150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dur);
        f->EdLUTDur->SetText(c.dur);
        f->ApplyWQCMode(2);
        EXPECT_EQ(f->PcParams->ActivePage(), f->TsTrap);
        EXPECT_EQ(f->EdTrapBaseA->Text(), "0");
        EXPECT_EQ(f->EdTrapTopA->Text(), "120");
        EXPECT_EQ(f->EdTrapRise->Text(), c.times[0]);
        EXPECT_EQ(f->EdTrapTopMs->Text(), c.times[1]);
        EXPECT_EQ(f->EdTrapFall->Text(), c.times[2]);
        EXPECT_EQ(f->EdTrapBottomMs->Text(), c.times[3]);
        EXPECT_DOUBLE_EQ(f->ImaxLim, 120);
        EXPECT_DOUBLE_EQ(f->IminLim, 0);
        EXPECT_EQ(f->EdLUTMax->Text(), "120");
        EXPECT_EQ(f->EdLUTMin->Text(), "0");
        EXPECT_EQ(f->lblI_Limit_min->Caption(), "I-min: 0A");
        EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
        EXPECT_EQ(f->EdClampMax->Text(), "120");  // 75 A x 1.6: what Start would fall back to
        EXPECT_EQ(Phases(*f), (std::array<std::string, 4>{"0", "0", "0", "0"}));
        EXPECT_EQ(f->edtIStep->Text(), FormatInv("0,0; 0.3,%.0f", f->CalcIStepTotal(4)));
    }

    f->EdLUTDur->SetText("1000");
    f->ApplyWQCMode(2);
    EXPECT_EQ(Lines(f->MemoAIStatus),
              (Texts{"Mega Charge: 1Hz Trapezoid | Imax=120A (1.6x CC) | 4 PS sync",
                     "Expected: ~31.4 min (vs 18.0 min CC/CV)", "", "! BMS WARNING - Zeta (est.)",
                     "BMS tau ~250 ms  /  Max AC C-rate: 1.2C",
                     "! C-rate 1.6C > BMS max 1.2C - BMS may see peak current!",
                     "-> Safe operation: Duration >= 750ms, C-rate <= 1.2C"}));

    f->EdLUTDur->SetText("200");
    f->ApplyWQCMode(2);
    EXPECT_EQ(Lines(f->MemoAIStatus)[6], "! Duration 200ms < safe 750ms (3x tau) - increase period!");

    // Within the BMS limits the status confirms it.
    f->EdLUTDur->SetText("1000");
    f->edtMegaC->SetText("1.2");
    f->ApplyWQCMode(2);
    EXPECT_EQ(Lines(f->MemoAIStatus),
              (Texts{"Mega Charge: 1Hz Trapezoid | Imax=90A (1.2x CC) | 4 PS sync",
                     "Expected: ~41.9 min (vs 18.0 min CC/CV)", "OK BMS OK: period 1000ms >= safe 750ms (tau=250ms)"}));
    // A pack without BMS figures says so rather than "safe 0ms (tau=0ms)".
    f->FActivePack.BmsTauMs = f->FActivePack.WqcSafePeriodMs = f->FActivePack.BmsMaxCRate = 0;
    f->ApplyWQCMode(2);
    EXPECT_EQ(Lines(f->MemoAIStatus).back(), "OK BMS OK: period 1000ms >= safe n/a (tau=n/a)");
}

TEST_F(PackWindow, AggressiveModeWithAChemistryTemplate) {
    ApplyById("zeta_hauler_std");
    f->FChemValid = true;
    f->FChemLUT = {0.5, 0.7};
    f->FChemCycleMs = 1000;
    f->FChemILimitMinA = 10;
    f->EdLUTDur->SetText("200");  // the pattern follows the edit, the BMS check the template's cycle
    f->ApplyWQCMode(2);
    EXPECT_EQ(f->EdTrapRise->Text(), "60");
    EXPECT_DOUBLE_EQ(f->IminLim, 10);
    EXPECT_EQ(f->EdLUTMin->Text(), "10");
    EXPECT_EQ(f->lblI_Limit_min->Caption(), "I-min: 10A");
    const Texts status = Lines(f->MemoAIStatus);
    ASSERT_EQ(status.size(), 7u);
    // 10 A + 0.6 x (120 A - 10 A) on four sources at 400 V.
    EXPECT_EQ(status[1], "Expected: ~17.8 min (vs 18.0 min CC/CV)");
    EXPECT_EQ(status[5], "! C-rate 1.6C > BMS max 1.2C - BMS may see peak current!");

    // With the template's own table on show the pattern is left alone.
    f->EdTrapTopA->SetText("5");
    f->PcParams->SetActivePage(f->TsCustom);
    f->ApplyWQCMode(2);
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsCustom);
    EXPECT_EQ(f->EdTrapTopA->Text(), "5");
    EXPECT_DOUBLE_EQ(f->ImaxLim, 120);
}

TEST_F(PackWindow, ModeListAndCRateEditDriveTheMode) {
    // Both handlers are bound at start-up.
    ApplyById("zeta_hauler_std");
    f->cbPS3Enable->SetChecked(false);
    f->cbPS4Enable->SetChecked(false);
    f->FChemImax = 50;
    f->FrefAvgA = 0;
    f->edtMegaC->SetText("2");
    f->cbWQCMode->UserSelect(1);
    EXPECT_DOUBLE_EQ(f->FMegaCRate, 1);
    EXPECT_DOUBLE_EQ(f->ImaxLim, 50);
    EXPECT_EQ(f->edtIStep->Text(), "0,0; 0.3,70");  // 70 % of 50 A on the two enabled sources

    // Outside the aggressive mode the edit only sets the rate.
    f->edtMegaC->SetText("2.5");
    EXPECT_DOUBLE_EQ(f->FMegaCRate, 2.5);
    EXPECT_DOUBLE_EQ(f->ImaxLim, 50);
    f->edtMegaC->SetText("abc");
    EXPECT_DOUBLE_EQ(f->FMegaCRate, 1.6);

    // In the aggressive mode it rescales the limit from the pack's peak over the enabled
    // sources (ignoring the template's Imax).
    f->cbWQCMode->UserSelect(2);
    f->edtMegaC->SetText("1.5");
    EXPECT_DOUBLE_EQ(f->ImaxLim, 120000.0 / 400 / 2 * 1.5);
    EXPECT_EQ(f->edtIStep->Text(), FormatInv("0,0; 0.3,%.0f", f->CalcIStepTotal(2)));
    f->FChemILimitMaxA = 80;
    f->edtMegaC->SetText("2");
    EXPECT_DOUBLE_EQ(f->ImaxLim, 160);

    // Showing the window applies the selected mode again.
    f->cbWQCMode->SetItemIndex(1);
    f->edPS2Phase->SetText("99");
    f->FormShow();
    EXPECT_EQ(f->edPS2Phase->Text(), "25");
}
