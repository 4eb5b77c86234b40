// Start builds its run from the session documents: the session from the settings, the
// pattern typed and filled from the pattern tabs, the reference wave at the session's rate,
// the chemistry kept; a document error ends Start with its message and keeps the last run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/NumParse.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "docs/uPatternJson.h"
#include "support/FormFixture.h"

namespace {
class StartDocs : public FormFixture {
protected:
    std::string InData(const std::string& rel) const { return host.DataDir + "/OndrixPreview/" + rel; }
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            host.NowMs += 30;
            f->tmPlay->Fire();
        }
    }
};
}  // namespace

TEST_F(StartDocs, StartBuildsTheWaveAtTheSessionsRateAndLength) {
    f->edtFs->SetText("10");      // 100 Hz
    f->EdTotalMs->SetText("0.5"); // 30 s
    const TChemRoot* startChem = f->GChem.get();
    f->btnStart->Click();
    ASSERT_NE(f->FSim, nullptr);
    EXPECT_EQ(f->FSim->FTimebase->FFsHz, 100);
    EXPECT_EQ(f->FSim->FTimebase->FTTotalS, 30);
    EXPECT_EQ(f->FSim->FRefs->FPatternFile, "patterns\\sinus_51min_zero.wqpat");
    EXPECT_EQ(f->FWave.size(), 3000u);
    EXPECT_EQ(f->FFs, 100);
    EXPECT_EQ(f->FTotalSecs, 30);
    ASSERT_NE(f->GChem, nullptr);
    EXPECT_NE(f->GChem.get(), startChem);  // the one loaded at Start
    EXPECT_TRUE(f->FIsRunning);

    // Below 1 Hz the rate kept for the wave is 1 Hz; the wave itself follows the session.
    f->edtFs->SetText("4000");  // 0.25 Hz
    f->btnStart->Click();
    EXPECT_EQ(f->FFs, 1);
    EXPECT_EQ(f->FWave.size(), 8u);  // 30 s x 0.25 Hz

    f->btnReset->Click();
    EXPECT_EQ(f->FSim, nullptr);
    EXPECT_TRUE(f->FWave.empty());
}

TEST_F(StartDocs, WithAPackTheWaveFollowsTheEstimateWrittenBeforeTheSession) {
    TVehiclePack p;
    p.Make = "Test";
    p.UsableKWh = 8;  // estimate 332.3 s, shown as 5.5 min
    p.NominalV = 400;
    p.EstMaxKW = 120;
    f->FActivePack = p;
    f->FPackLoaded = true;
    f->edtFs->SetText("100");  // 10 Hz
    f->EdTotalMs->SetText("500");
    f->btnStart->Click();
    const double minutes = SafeStrToF(f->EdTotalMs->Text(), 0);
    ASSERT_GT(minutes, 0);
    EXPECT_LT(minutes, 500);
    EXPECT_EQ(f->FSim->FTimebase->FTTotalS, minutes * 60);
    EXPECT_EQ(f->FWave.size(), size_t(std::llround(minutes * 60 * 10)));
    EXPECT_NE(f->FTotalSecs, minutes * 60);  // the run keeps the unrounded estimate
    EXPECT_NEAR(f->FTotalSecs, minutes * 60, 3.0);
}

TEST_F(StartDocs, TrapezoidTabShapesTheRunsPattern) {
    f->edtFs->SetText("1");  // 1000 Hz
    f->EdTotalMs->SetText("1");
    f->PcParams->SetActivePage(f->TsTrap);
    f->EdTrapBaseA->SetText("1");
    f->EdTrapTopA->SetText("5");
    f->EdTrapRise->SetText("10");
    f->EdTrapTopMs->SetText("150");
    f->EdTrapFall->SetText("10");
    f->EdTrapBottomMs->SetText("30");  // period 200 ms: 200 samples, 170 high
    f->btnStart->Click();
    ASSERT_EQ(f->FWave.size(), 60000u);
    // Between the session's fade-in (10 s) and fade-out (20 s) the wave is the bare pattern.
    const std::vector<double>& w = f->FWave;
    const size_t p0 = 10000;  // a period starts here
    EXPECT_EQ(w[p0], 1.0);
    EXPECT_GT(w[p0 + 5], 1.0);
    EXPECT_LT(w[p0 + 5], 5.0);
    EXPECT_EQ(w[p0 + 10], 5.0);
    EXPECT_EQ(w[p0 + 169], 5.0);
    EXPECT_EQ(w[p0 + 185], 1.0);
    EXPECT_EQ(w[p0 + 200], 1.0);
    const auto [lo, hi] = std::minmax_element(w.begin() + 10000, w.begin() + 40000);
    EXPECT_EQ(*lo, 1.0);
    EXPECT_EQ(*hi, 5.0);
}

TEST_F(StartDocs, PatternTypeAndValuesFromTheTabs) {
    struct Case {
        TTabSheet* tab;
        const char* type;
    } cases[] = {{f->TsGaussian, "gaussian"}, {f->TsDamped, "damped_sine"}, {f->TsCustom, "lut"},
                 {f->CC_CV, "sinusoidal"}, {f->TsTrap, "ramped_square"}};
    for (const Case& c : cases) {
        auto pat = TPatternRoot::CreateDefaultSinus();
        f->PcParams->SetActivePage(c.tab);
        f->ApplyUIToPatternType(*pat);
        EXPECT_EQ(pat->FPattern->FType, c.type);
    }

    // Sinusoidal: the tab's min, max and frequency.
    auto sine = TPatternRoot::CreateDefaultSinus();
    f->EdSineMin->SetText("1.5");
    f->EdSineMax->SetText("9");
    f->EdSineF->SetText("7");
    f->ApplyUIToPatternValues(*sine);
    EXPECT_EQ(sine->FPattern->FLevels->FILowA, 1.5);
    EXPECT_EQ(sine->FPattern->FLevels->FIHighA, 9);
    EXPECT_EQ(sine->FPattern->FPulse->FFreqHz, 7);

    // Trapezoid: negative times count as 0, an empty period as 1 ms; missing parts are made.
    auto trap = TPatternRoot::CreateDefaultRampedSquare();
    trap->FPattern->FType = "TRAPEZOID";
    trap->FPattern->FLevels.reset();
    trap->FPattern->FRamp.reset();
    for (TEdit* e : {f->EdTrapRise, f->EdTrapTopMs, f->EdTrapFall, f->EdTrapBottomMs}) e->SetText("-5");
    f->EdTrapTopA->SetText("abc");  // default 5
    f->ApplyUIToPatternValues(*trap);
    ASSERT_TRUE(trap->FPattern->FLevels && trap->FPattern->FRamp);
    EXPECT_EQ(trap->FPattern->FLevels->FIHighA, 5);
    EXPECT_EQ(trap->FPattern->FPulse->FFreqHz, 1000);
    EXPECT_EQ(trap->FPattern->FPulse->FDutyPct, 0);
    EXPECT_EQ(trap->FPattern->FRamp->FUpS, 0);
    EXPECT_EQ(trap->FPattern->FRamp->FShape, "smooth");

    // Without a pattern body nothing happens.
    TPatternRoot bare;
    bare.FPattern.reset();
    f->ApplyUIToPatternType(bare);
    f->ApplyUIToPatternValues(bare);
    EXPECT_EQ(bare.FPattern, nullptr);
}

TEST_F(StartDocs, DocumentErrorAtStartIsShownAndTheLastRunIsKept) {
    f->edtFs->SetText("10");
    f->EdTotalMs->SetText("1");
    f->btnStart->Click();
    Tick(3);

    struct Case {
        const char* rel;
        std::string text, message;
    } cases[] = {
        {"patterns/sinus_51min_zero.wqpat", R"({"schema":"wq-sim-1.1"})", "Pattern file schema mismatch"},
        {"chem/lfp_default.wqchem", R"({"schema":"other"})", "Chem file schema mismatch: other"},
        {"defaults/lab_rig_v1.wqdef", "", "Defaults file schema mismatch"},
        {"defaults/lab_rig_v1.wqcal", R"({"schema":"wq-def-1.0"})", "Cal file schema mismatch"},
    };
    for (const Case& c : cases) {
        const TSimRoot* sim = f->FSim.get();
        const TChemRoot* chem = f->GChem.get();
        const TPSEngine* engine = f->FPSEngine.get();
        const std::vector<double> wave = f->FWave;
        const std::vector<double> trace = f->FSessionI;
        const int count = f->FSessionCount;
        const double simT = f->FSimT, total = f->FTotalSecs, fsHz = f->FFs, soc = f->FSimSOC, temp = f->FTempC;

        const std::string path = InData(c.rel);
        const std::string original = ReadBytes(path);
        WriteBytes(path, c.text);
        host.Messages.clear();
        Application().Dispatch([&] { f->btnStart->Click(); });
        ASSERT_EQ(host.Messages.size(), 1u) << c.rel;
        EXPECT_EQ(host.Messages[0].Text, c.message);
        EXPECT_EQ(host.Messages[0].Type, TMsgDlgType::Error);

        // Start halted the timer before it read the documents; the run itself is untouched.
        EXPECT_FALSE(f->FIsRunning);
        EXPECT_FALSE(f->tmPlay->Enabled());
        EXPECT_EQ(f->FSim.get(), sim);
        EXPECT_EQ(f->GChem.get(), chem);
        EXPECT_EQ(f->FPSEngine.get(), engine);
        EXPECT_EQ(f->FWave, wave);
        EXPECT_EQ(f->FSessionI, trace);
        EXPECT_EQ(f->FSessionCount, count);
        EXPECT_EQ(f->FSimT, simT);
        EXPECT_EQ(f->FTotalSecs, total);
        EXPECT_EQ(f->FFs, fsHz);
        EXPECT_EQ(f->FSimSOC, soc);
        EXPECT_EQ(f->FTempC, temp);
        EXPECT_TRUE(f->FHasStepProc);

        // Repaired, the next Start builds a new run.
        WriteBytes(path, original);
        f->btnStart->Click();
        EXPECT_TRUE(f->FIsRunning);
        EXPECT_NE(f->FSim.get(), sim);
        Tick(2);
    }
}

TEST(PatternValues, OnlySineAndTrapezoidGetLevelsAndTiming) {
    TFormPreview f;
    auto pat = TPatternRoot::CreateDefaultSinus();
    pat->FPattern->FType = "superpulse";
    pat->FPattern->FLevels.reset();
    pat->FPattern->FPulse.reset();
    pat->FPattern->FRamp.reset();
    f.ApplyUIToPatternValues(*pat);
    // Missing parts stay missing, so the wave falls back to the base profile's current.
    EXPECT_EQ(pat->FPattern->FLevels, nullptr);
    EXPECT_EQ(pat->FPattern->FPulse, nullptr);
    EXPECT_EQ(pat->FPattern->FRamp, nullptr);
    pat->FPattern->FType = "ramped_square";
    f.ApplyUIToPatternValues(*pat);
    ASSERT_NE(pat->FPattern->FLevels, nullptr);
    EXPECT_DOUBLE_EQ(pat->FPattern->FLevels->FIHighA, 5);
    ASSERT_NE(pat->FPattern->FRamp, nullptr);
    EXPECT_EQ(pat->FPattern->FRamp->FShape, "smooth");
}
