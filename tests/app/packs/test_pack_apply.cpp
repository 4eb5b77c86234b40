// Apply Pack, the BMS duration check and the step total.
#include <gtest/gtest.h>

#include "common/NumFormat.h"
#include "support/PackWindowFixture.h"

namespace {
using Texts = std::vector<std::string>;
}  // namespace

TEST_F(PackWindow, A350kWPackRunsAllFourSourcesOn800VAndFillsBothMemos) {
    f->FrefAvgA = 0;  // no pattern preview: the step total comes from the pack
    f->cbWQCMode->SetItemIndex(-1);  // no charging mode: the pack's own phases stay
    f->PageControlPS->SetActivePageIndex(2);
    SelectPack("Zeta", "Hauler", "Max  2024  120 kWh");
    f->btnApplyPack->Click();

    ASSERT_TRUE(f->FPackLoaded);
    EXPECT_EQ(f->FActivePack.PackID, "zeta_hauler_max");
    EXPECT_EQ(f->edPackId->Text(), "zeta_hauler_max");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f->cbPSEnable[i]->Checked());
        EXPECT_EQ(f->edPSShare[i]->Text(), "25");
        EXPECT_EQ(f->edPSPhase[i]->Text(), "0");  // no charging mode selected to overwrite it
        EXPECT_EQ(f->edPSResp[i]->Text(), "1");
        EXPECT_EQ(f->edPSIMax[i]->Text(), "109.4");
        EXPECT_EQ(f->edPSVMax[i]->Text(), "800");
    }
    EXPECT_EQ(f->PageControlPS->ActivePageIndex(), 0);
    EXPECT_EQ(Lines(f->MemoSimStats1),
              (Texts{"=== Active Pack ===", "Zeta Hauler", "Max  (2024)", "120 kWh  [NMC]", "", "Est. max: 350 kW",
                     "PS slots: 4 (all active)", "Per slot:   87.5 kW  (25% share)", "", "PS  Src    Phase  Status",
                     // PS3 and PS4 show the source types the station preset selected at start-up.
                     "PS1 Grid   0%  ON", "PS2 BESS   25%  ON", "PS3 Generator 50%  ON", "PS4 HPDD   75%  ON"}));
    EXPECT_EQ(Lines(f->MemoSimStats2),
              (Texts{"=== WQC Metrics ===", "Grid draw:    100 kVA (fixed)", "Vehicle rcv:  350 kW",
                     "Grid saving:  71.4%", "", "Nom. voltage: 800 V", "I per slot:   109.4 A", "",
                     "=== Overnight Recharge ===", "BESS cap:     90.0 kWh", "Recharge:     0.98 h", "",
                     "Pack ID: zeta_hauler_max", "Confidence: high"}));
    // 70 % of 350 kW / 800 V over all four sources.
    EXPECT_EQ(f->edtIStep->Text(), "0,0; 0.3,306");
    EXPECT_EQ(f->lblIStep->Caption(), "I Step (min,A;...)  <- per-PS avg target");
}

TEST_F(PackWindow, PackMetricsFollowThePeakPower) {
    struct Case {
        const char* id;
        const char* imax;
        const char* vmax;
        Texts metrics;  // lines 4..11 of the metrics memo
    } cases[] = {
        {"zeta_hauler_max", "109.4", "800",
         {"Grid saving:  71.4%", "", "Nom. voltage: 800 V", "I per slot:   109.4 A", "", "=== Overnight Recharge ===",
          "BESS cap:     90.0 kWh", "Recharge:     0.98 h"}},
        {"zeta_city_2023", "100", "400",
         {"Grid saving:  37.5%", "", "Nom. voltage: 400 V", "I per slot:   100.0 A", "", "=== Overnight Recharge ===",
          "BESS cap:     48.0 kWh", "Recharge:     0.52 h"}},
        {"zeta_city_base", "50", "400",
         {"Grid saving:  -25.0%", "", "Nom. voltage: 400 V", "I per slot:   50.0 A", "", "=== Overnight Recharge ===",
          "BESS cap:     30.0 kWh", "Recharge:     0.33 h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ApplyById(c.id);
        EXPECT_EQ(f->edPS3IMax->Text(), c.imax);
        EXPECT_EQ(f->edPS3VMax->Text(), c.vmax);
        const Texts lines = Lines(f->MemoSimStats2);
        ASSERT_GE(lines.size(), 11u);
        EXPECT_EQ(Texts(lines.begin() + 3, lines.begin() + 11), c.metrics);
    }
}

TEST_F(PackWindow, NumbersUseTheRegionalSeparatorButTheStepScheduleAPoint) {
    ScopedDecimalSeparator comma(',');
    f->FrefAvgA = 0;
    ApplyById("zeta_hauler_max");
    EXPECT_EQ(f->edPS1IMax->Text(), "109,4");
    EXPECT_EQ(Lines(f->MemoSimStats1)[7], "Per slot:   87,5 kW  (25% share)");
    EXPECT_EQ(Lines(f->MemoSimStats2)[3], "Grid saving:  71,4%");
    EXPECT_EQ(f->edtIStep->Text(), "0,0; 0.3,306");
}

TEST_F(PackWindow, PackIdOverridesTheListsAndAnUnknownIdFallsThrough) {
    SelectPack("Zeta", "City", "Base  2020-2022  40 kWh");
    ApplyById("ZETA_HAULER_MAX");  // identifiers compare ignoring case
    EXPECT_EQ(f->FActivePack.PackID, "zeta_hauler_max");

    // The user picks another pack in the lists (which clears the Pack ID) and then types an
    // identifier the catalogue does not have: the lists decide.
    SelectPack("Zeta", "City", "Base  2020-2022  40 kWh");
    ApplyById("no_such_pack");
    EXPECT_EQ(f->FActivePack.PackID, "zeta_city_base");
    EXPECT_EQ(f->edPackId->Text(), "zeta_city_base");
}

TEST_F(PackWindow, TheListsShowThePackAppliedByItsId) {
    SelectPack("Zeta", "City", "Base  2020-2022  40 kWh");
    ApplyById("zeta_hauler_max");
    TVehiclePack hauler;
    ASSERT_TRUE(TVehiclePackLibrary::FindPack("zeta_hauler_max", hauler));
    EXPECT_EQ(f->cbMake->Text(), hauler.Make);
    EXPECT_EQ(f->cbModel->Text(), hauler.ModelName);
    EXPECT_EQ(f->cbVariant->Text(), VariantLabel(hauler));
    // The model and variant lists are those of the applied pack, and the variant list still
    // maps its items to library positions.
    EXPECT_EQ(f->cbModel->Items().Items().size(), TVehiclePackLibrary::ModelItems(hauler.Make)->size());
    ASSERT_GE(f->cbVariant->ItemIndex(), 0);
    TVehiclePack atIndex;
    ASSERT_TRUE(TVehiclePackLibrary::PackAt(f->FVariantPackIndex.at(size_t(f->cbVariant->ItemIndex())), atIndex));
    EXPECT_EQ(atIndex.PackID, "zeta_hauler_max");
    EXPECT_EQ(f->edPackId->Text(), "zeta_hauler_max");  // selecting from code cleared nothing

    // Applying again with an empty Pack ID takes the pack the lists now show.
    ApplyById("");
    EXPECT_EQ(f->FActivePack.PackID, "zeta_hauler_max");

    // A pack that is not in the catalogue (a template's) leaves the lists alone.
    TVehiclePack own = hauler;
    own.PackID = "template_pack";
    f->SyncPackCombos(own);
    EXPECT_EQ(f->cbVariant->Text(), VariantLabel(hauler));
    SelectPack("Zeta", "City", "Base  2020-2022  40 kWh");
    f->SyncPackCombos(own);
    EXPECT_EQ(f->cbModel->Text(), "City");
}

TEST_F(PackWindow, SelectionsMatchingNoPackApplyNothing) {
    const Texts steps = {"! Pack not found", "", "Steps:", "1. Select Make", "2. Select Model", "3. Select Variant",
                         "4. Click Apply Pack"};
    auto withCurrent = [&](const std::string& v) {
        Texts t = steps;
        t.push_back("Current: " + v);
        return t;
    };

    SelectPack("Nope", "Ghost", "Phantom");
    f->btnApplyPack->Click();
    EXPECT_EQ(Lines(f->MemoSimStats2), withCurrent("Phantom"));
    EXPECT_FALSE(f->FPackLoaded);
    EXPECT_EQ(f->edPS1Share->Text(), "50");
    EXPECT_FALSE(f->cbPS1Enable->Checked());

    // A make chosen, model and variant still on their placeholders.
    f->cbMake->UserSelect(2);
    f->btnApplyPack->Click();
    EXPECT_EQ(Lines(f->MemoSimStats2), withCurrent("(Select variant)"));

    // A failed apply keeps the pack applied before (the lists, which now show that pack,
    // are set back to their placeholders first).
    ApplyById("zeta_city_2023");
    f->cbMake->UserSelect(0);
    ApplyById("");
    EXPECT_TRUE(f->FPackLoaded);
    EXPECT_EQ(f->FActivePack.PackID, "zeta_city_2023");
    EXPECT_EQ(Lines(f->MemoSimStats2).front(), "! Pack not found");
}

TEST_F(PackWindow, ATemplatesPackIsReappliedAndScalesTheLookUpTable) {
    TVehiclePack fromTemplate;
    ASSERT_TRUE(TVehiclePackLibrary::FindPack("zeta_city_2023", fromTemplate));
    f->FActivePack = fromTemplate;
    f->FPackLoaded = true;
    f->FChemValid = true;
    f->FChemPackKWh = 0;
    SelectPack("Zeta", "Hauler", "Max  2024  120 kWh");
    f->btnApplyPack->Click();
    EXPECT_EQ(f->FActivePack.PackID, "zeta_city_2023");
    // 160 kW / 400 V over four sources.
    EXPECT_EQ(f->EdLUTMax->Text(), "100");
    EXPECT_EQ(f->EdLUTMin->Text(), "10");

    // A template with pack data of its own keeps its scale.
    f->EdLUTMax->SetText("5");
    f->FChemPackKWh = 64;
    f->btnApplyPack->Click();
    EXPECT_EQ(f->EdLUTMax->Text(), "5");
}

TEST_F(PackWindow, BmsDurationVerdicts) {
    f->cbWQCMode->SetItemIndex(-1);
    ApplyById("zeta_hauler_std");  // make outside the BMS table: tau 250 ms, safe 750 ms, 1.2 C
    ASSERT_EQ(f->cbWQCMode->ItemIndex(), -1);  // no mode to overwrite the limit caption
    f->FChemValid = true;
    struct Case {
        const char* dur;
        double cycleMs, megaC, chemImax, chemLimit;
        const char* lutMax;
        const char* caption;
    } cases[] = {
        {"", 0, 1.6, 0, 0, "5", "I-max: 5A  |  ! BMS: C-rate 1.6C > max 1.2C -- BMS may see peak!"},
        {"500", 0, 1.6, 0, 0, "5",
         "I-max: 5A  |  ! BMS: Duration 500ms < safe 750ms -- suggest Scale Max <= 98A (1.2C)"},
        {"500", 0, 1.6, 100, 90, "x",
         "I-max: 82A  |  ! BMS: Duration 500ms < safe 750ms -- suggest Scale Max <= 90A (1.2C)"},
        {"0", 900, 1.0, 0, 0, "5", "I-max: 5A  |  OK BMS OK: Duration 900ms >= 750ms"},
        {"abc", 0, 1.2, 0, 0, "5", "I-max: 5A  |  OK BMS OK: Duration 1000ms >= 750ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        f->EdLUTDur->SetText(c.dur);
        f->EdLUTMax->SetText(c.lutMax);
        f->FChemCycleMs = c.cycleMs;
        f->FMegaCRate = c.megaC;
        f->FChemImax = c.chemImax;
        f->FChemILimitMaxA = c.chemLimit;
        f->edtIStep->SetText("");
        f->ApplyBMSDurationLimits();
        EXPECT_EQ(f->LblI_Limit_Max->Caption(), c.caption);
        EXPECT_EQ(f->edtIStep->Text(), FormatInv("0,0; 0.3,%.0f", f->CalcIStepTotal(4)));
    }

    // Without an applied pack there is no verdict, but the schedule is still written.
    f->FPackLoaded = false;
    f->LblI_Limit_Max->SetCaption("before");
    f->edtIStep->SetText("");
    f->ApplyBMSDurationLimits();
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "before");
    EXPECT_FALSE(f->edtIStep->Text().empty());

    // Without a chemistry template nothing happens at all.
    f->FPackLoaded = true;
    f->FChemValid = false;
    f->edtIStep->SetText("");
    f->ApplyBMSDurationLimits();
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "before");
    EXPECT_EQ(f->edtIStep->Text(), "");
}

class StepTotal : public FormFixture {};

TEST_F(StepTotal, TotalCurrentOfTheActiveSources) {
    TVehiclePack pack;
    pack.EstMaxKW = 120;
    pack.NominalV = 400;
    TVehiclePack noVoltage = pack;
    noVoltage.NominalV = 0;
    struct Case {
        const char* what;
        bool chemValid;
        std::vector<double> lut;
        const char *lutMin, *lutMax;
        double chemImin, chemImax, imaxLim, refAvg;
        bool packLoaded;
        TVehiclePack pack;
        int n;
        double expected;
    } cases[] = {
        {"table between the scale", true, {0, 0.5, 1}, "2", "5", 0, 0, 10, 0, false, {}, 3, 10.5},
        {"scale top held to the run limit", true, {0, 0.5, 1}, "2", "5", 0, 0, 4, 0, false, {}, 3, 9},
        {"no run limit", true, {0, 0.5, 1}, "2", "50", 0, 0, 0, 0, false, {}, 3, 78},
        {"unreadable scale falls back", true, {0, 0.5, 1}, "x", "y", 1, 4, 10, 0, false, {}, 3, 7.5},
        {"one value is no table", true, {0.5}, "2", "5", 0, 0, 10, 2.5, false, {}, 4, 10},
        // With a pack the preview's mean counts when it asks for more than 70 % of the pack.
        {"preview mean below the pack's", false, {0, 0.5, 1}, "2", "5", 0, 0, 10, 2.5, true, pack, 2, 210},
        {"preview mean above the pack's", false, {0, 0.5, 1}, "2", "5", 0, 0, 10, 120, true, pack, 2, 240},
        {"preview mean without a pack", false, {0, 0.5, 1}, "2", "5", 0, 0, 10, 2.5, false, {}, 2, 5},
        {"pack", false, {}, "2", "5", 0, 0, 10, 0, true, pack, 3, 210},
        {"pack at 0 V counts as 400 V", false, {}, "2", "5", 0, 0, 10, 0, true, noVoltage, 3, 210},
        {"template current", false, {}, "2", "5", 0, 50, 10, 0, true, pack, 2, 70},
        {"nothing known", false, {}, "2", "5", 0, 0, 10, 0, false, {}, 4, 0},
        {"no sources", false, {}, "2", "5", 0, 0, 10, 0, true, pack, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->FChemValid = c.chemValid;
        f->FChemLUT = c.lut;
        f->EdLUTMin->SetText(c.lutMin);
        f->EdLUTMax->SetText(c.lutMax);
        f->FChemImin = c.chemImin;
        f->FChemImax = c.chemImax;
        f->ImaxLim = c.imaxLim;
        f->FrefAvgA = c.refAvg;
        f->FPackLoaded = c.packLoaded;
        f->FActivePack = c.pack;
        EXPECT_DOUBLE_EQ(f->CalcIStepTotal(c.n), c.expected);
    }
}
