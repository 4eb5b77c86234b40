// A chemistry template in the window: the template state, the settings, the synthesised
// pack, the memo, the session length, and the template playing on every tab while the
// chemistry kind is selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/NumParse.h"
#include "support/TempDir.h"
#include "support/PackWindowFixture.h"
#include "support/TestPaths.h"

namespace {

const std::string kFixture = FixturesDir() + "/chem/template_five.wqchem";

class ChemTemplateWindow : public PackWindow {
protected:
    // A template with a 100 ms cycle and two table values, plus the given members.
    std::string WriteTemplate(const std::string& members) {
        const std::string path = (tmp / "t.wqchem").string();
        WriteBytes(path, R"({"schema":"ondrix.chem_template.v0","lut":{"values":[0,1]})" +
                             std::string(members.empty() ? "" : ",") + members + "}");
        return path;
    }
    void Apply(const std::string& path) {
        ASSERT_TRUE(f->TryLoadChemTemplate(path));
        f->ApplyChemTemplateToUI();
    }
};

}  // namespace

TEST_F(ChemTemplateWindow, TheFixtureReachesEverySetting) {
    f->EdTotalMs->SetText("5");
    Apply(kFixture);
    EXPECT_TRUE(f->FChemValid);
    EXPECT_EQ(f->FChemLUT, (std::vector<double>{0, 0.25, 1, 0, 0.5}));
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsCustom);
    EXPECT_EQ(f->EdLUTDur->Text(), "250");  // 250.4 ms rounded
    EXPECT_EQ(f->EdLUTMin->Text(), "0.5");
    EXPECT_EQ(f->EdLUTMax->Text(), "2.5");
    EXPECT_EQ(f->EdLUTPoints->Text(), "(LUT loaded)");

    // No pack voltage or energy: 110 cells of 3.6 V, 5 Ah, 3 A limit.
    ASSERT_TRUE(f->FPackLoaded);
    const TVehiclePack& p = f->FActivePack;
    EXPECT_EQ(p.PackID, "lab_NMC");
    EXPECT_EQ(p.Make, "Acme");
    EXPECT_EQ(p.ModelName, "Cell5");
    EXPECT_EQ(p.Trim, "Long");
    EXPECT_DOUBLE_EQ(p.NominalV, 396);
    EXPECT_DOUBLE_EQ(p.UsableKWh, 1.98);
    EXPECT_DOUBLE_EQ(p.EstMaxKW, 1.188);
    EXPECT_EQ(p.ChemHint, "NMC");
    EXPECT_EQ(f->edPackId->Text(), "lab_NMC");

    EXPECT_EQ(f->EdClampMin->Text(), "1.2");  // 1.25 to one decimal, ties to even
    EXPECT_EQ(f->EdClampMax->Text(), "3");
    EXPECT_EQ(f->MemoSimStats1->Lines().Items(),
              (std::vector<std::string>{"Profile: Acme_Cell5_Long", "Domain:  lab / NMC", "Config:  110s x 2p",
                                        "I-limit: 1 .. 3 A", "Ramp:    up=12.5s  dn=20.0s  [S-curve]",
                                        "Est dur: 900s (15.0min)"}));

    // 60 % of 1.98 kWh at 1.188 kW: one hour.
    EXPECT_EQ(f->EdTotalMs->Text(), "60");
    EXPECT_NEAR(f->FTotalSecs, 3600, 1e-6);
}

TEST_F(ChemTemplateWindow, SynthesisedPackAndNames) {
    struct Case {
        std::string members;
        double v, kWh, kW;
        std::string id, make, model, trim;
    } cases[] = {
        // No pack, cell or limit: 400 V, half the scale's current for an hour, the scale as power.
        {R"("recommended":{"cycle_period_ms":100,"imax_a":50},"profile_name":"")", 400, 10, 20, "", "ChemPat", "", ""},
        {R"("recommended":{"cycle_period_ms":100,"imax_a":0},"profile_name":"LFP")", 400, 24, 100, "LFP", "LFP", "LFP",
         ""},
        {R"("recommended":{"cycle_period_ms":100},"profile_name":"A_B","domain_id":"d")", 400, 0.2, 0.4, "d_", "A", "B",
         ""},
        {R"("recommended":{"cycle_period_ms":100},"profile_name":"A_B_C_D","domain_id":"d","sub_domain":"s",)"
         R"("pack":{"pack_voltage_v":403.2,"pack_energy_kwh":55.6},"wqsim":{"i_limit_max_a":180})",
         403.2, 55.6, 72.576, "d_s", "A", "B", "C"},
        // A cell voltage without a series count does not make a pack voltage.
        {R"("recommended":{"cycle_period_ms":100,"imax_a":10},"cell":{"nominal_voltage_v":3.2,"nominal_capacity_ah":50})",
         400, 2, 4, "", "ChemPat", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        Apply(WriteTemplate(c.members));
        const TVehiclePack& p = f->FActivePack;
        EXPECT_DOUBLE_EQ(p.NominalV, c.v);
        EXPECT_NEAR(p.UsableKWh, c.kWh, 1e-9);
        EXPECT_NEAR(p.EstMaxKW, c.kW, 1e-9);
        EXPECT_EQ(p.PackID, c.id);
        EXPECT_EQ(p.Make, c.make);
        EXPECT_EQ(p.ModelName, c.model);
        EXPECT_EQ(p.Trim, c.trim);
    }
}

TEST_F(ChemTemplateWindow, ListedMakeAndModelAreSelectedAndNothingStaleRemains) {
    Apply(WriteTemplate(R"("recommended":{"cycle_period_ms":100},"profile_name":"zeta_hauler",)"
                        R"("pack":{"pack_voltage_v":800,"pack_energy_kwh":90})"));
    EXPECT_EQ(f->cbMake->Text(), "Zeta");
    EXPECT_EQ(f->cbModel->Text(), "Hauler");
    EXPECT_GT(f->cbVariant->Items().Count(), 1);
    EXPECT_EQ(f->edPackId->Text(), "zeta_hauler");  // the template's pack, not the catalogue's

    // A second template without pack data does not inherit the first one's.
    Apply(WriteTemplate(R"("recommended":{"cycle_period_ms":100,"imax_a":50})"));
    EXPECT_EQ(f->FChemPackVoltV, 0);
    EXPECT_EQ(f->FChemPackKWh, 0);
    EXPECT_DOUBLE_EQ(f->FActivePack.NominalV, 400);
}

TEST_F(ChemTemplateWindow, NoSessionLengthWhenTheTargetIsBelowTheStart) {
    f->edInitSOC->SetText("90");
    f->edTargetSOC->SetText("50");
    f->EdTotalMs->SetText("42");
    f->FTotalSecs = 7;
    Apply(kFixture);
    EXPECT_EQ(f->EdTotalMs->Text(), "42");
    EXPECT_EQ(f->FTotalSecs, 7);
}

TEST_F(ChemTemplateWindow, ARejectedFileClearsTheTemplateAndNothingElse) {
    Apply(kFixture);
    const double imax = f->FChemImax;
    ASSERT_FALSE(f->TryLoadChemTemplate(WriteTemplate(R"("recommended":{"cycle_period_ms":0})")));
    EXPECT_FALSE(f->FChemValid);
    EXPECT_TRUE(f->FChemLUT.empty());
    EXPECT_EQ(f->FChemImax, imax);
    // Without a template (and no template read by the facade) applying does nothing.
    f->EdLUTPoints->SetText("0;1");
    f->ApplyChemTemplateToUI();
    EXPECT_EQ(f->EdLUTPoints->Text(), "0;1");
}

TEST_F(ChemTemplateWindow, TheChemistryKindPlaysTheTemplateOnEveryTabInTheRun) {
    f->chkIRamp->SetChecked(false);
    f->edtIStep->SetText("");
    f->edtFs->SetText("0");
    f->PcParams->SetActivePage(f->TsSine);
    f->EdSineMin->SetText("1");
    f->EdSineMax->SetText("1");
    ASSERT_TRUE(f->TryLoadChemTemplate(WriteTemplate(R"("recommended":{"cycle_period_ms":1000,"imin_a":0,"imax_a":8})")));
    f->EdLUTMin->SetText("");
    f->EdLUTMax->SetText("");
    f->EdLUTDur->SetText("0");

    auto currentAt = [&](int kindIndex, double t) {
        f->cbJsonType->UserSelect(kindIndex);
        f->FrefAvgA = 0;  // no rescaling: the raw level shows
        return f->CurrentAtTime(t);
    };
    // The sine tab holds one level; the template's table is 0 in the first half of its
    // cycle and full in the second.
    const double sine = currentAt(jkSess, 0.25);
    EXPECT_GT(sine, 0);
    EXPECT_DOUBLE_EQ(currentAt(jkSess, 0.75), sine);
    EXPECT_DOUBLE_EQ(currentAt(jkChem, 0.25), 0.0);
    EXPECT_GT(currentAt(jkChem, 0.75), sine);
    EXPECT_DOUBLE_EQ(currentAt(jkPat, 0.25), sine);
}

TEST_F(ChemTemplateWindow, TheLoadedTemplateIsNamedAndUnloadingReturnsToTheListsAndTheTab) {
    EXPECT_FALSE(f->pnTemplate->Visible());
    // Loaded through the document panel, as a user does.
    f->cbJsonType->UserSelect(jkChem);
    host.OpenReplies.push_back(kFixture);
    f->btnJsonLoad->Click();
    ASSERT_TRUE(f->FChemValid);
    EXPECT_TRUE(f->pnTemplate->Visible());
    EXPECT_EQ(f->lblTemplate->Caption(), "Template: Acme_Cell5_Long");
    EXPECT_EQ(f->btnUnloadTemplate->Caption(), "Unload template");

    // While it is loaded, Apply Pack applies the template's pack whatever the lists show.
    SelectPack("Zeta", "Hauler", "Max  2024  120 kWh");
    f->btnApplyPack->Click();
    EXPECT_EQ(f->FActivePack.PackID, "lab_NMC");
    // The preview plays the template (scaled to its pack) on the sine tab too.
    f->PcParams->UserSelectPage(f->TsSine->PageIndex());
    auto previewPeak = [&] {
        const auto& y = f->FSerWaveRef->YValues();
        return *std::max_element(y.begin(), y.end());
    };
    const double sineMax = SafeStrToF(f->EdSineMax->Text(), 0);
    EXPECT_NEAR(previewPeak(), SafeStrToF(f->EdLUTMax->Text(), 0), 1e-6);
    EXPECT_GT(std::abs(previewPeak() - sineMax), 1);

    f->btnUnloadTemplate->Click();
    EXPECT_FALSE(f->pnTemplate->Visible());
    EXPECT_FALSE(f->FChemValid);
    EXPECT_TRUE(f->FChemLUT.empty());
    EXPECT_EQ(f->FChemProfileName, "");
    EXPECT_EQ(f->FChemCycleMs, 0);
    EXPECT_FALSE(f->FPackLoaded);  // the template's pack went with it
    EXPECT_EQ(f->edPackId->Text(), "");
    EXPECT_TRUE(f->EdLUTPoints->Enabled());
    EXPECT_EQ(f->EdLUTPoints->Text(), TFormPreview::LUT_POINTS_START);
    EXPECT_EQ(f->StatusBar->SimpleText(), "Template unloaded: Apply Pack uses the pack lists again");
    // The sine tab's own wave plays again, and Apply Pack takes the lists.
    EXPECT_NEAR(previewPeak(), sineMax, 1e-6);
    EXPECT_EQ(f->lblsineavg->Caption().rfind("Min ", 0), 0u);
    f->btnApplyPack->Click();
    EXPECT_EQ(f->FActivePack.PackID, "zeta_hauler_max");
}

TEST_F(ChemTemplateWindow, UnloadingKeepsAPackAppliedFromTheLists) {
    // A template read without being carried into the settings made no pack.
    SelectPack("Zeta", "Hauler", "Max  2024  120 kWh");
    f->btnApplyPack->Click();
    ASSERT_TRUE(f->TryLoadChemTemplate(kFixture));
    EXPECT_TRUE(f->pnTemplate->Visible());
    f->btnUnloadTemplate->Click();
    EXPECT_TRUE(f->FPackLoaded);
    EXPECT_EQ(f->FActivePack.PackID, "zeta_hauler_max");
    EXPECT_EQ(f->edPackId->Text(), "zeta_hauler_max");
    // A file that is no template hides the indicator as well.
    ASSERT_TRUE(f->TryLoadChemTemplate(kFixture));
    EXPECT_FALSE(f->TryLoadChemTemplate(WriteTemplate(R"("recommended":{"cycle_period_ms":0})")));
    EXPECT_FALSE(f->pnTemplate->Visible());
}
