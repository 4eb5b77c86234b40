// Power-source panel: the run's source configurations and the current-limit edits.
#include <gtest/gtest.h>

#include "support/FormFixture.h"

using PSPanel = FormFixture;

// With every enable box cleared, ReadPSConfigFromUI is expected to return four enabled
// configurations carrying the form's shares and the mode's phases, not four idle sources.
TEST_F(PSPanel, NoSourceEnabledCountsAllAsActive) {
    for (auto* cb : f->cbPSEnable) cb->SetChecked(false);
    const auto cfg = f->ReadPSConfigFromUI();
    // The form's shares; the phases of the charging mode a first start applies.
    const double shares[4] = {50, 50, 0, 0}, phases[4] = {0, 5, 10, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(cfg[i].Enabled);
        EXPECT_EQ(cfg[i].SharePct, shares[i]) << i;
        EXPECT_EQ(cfg[i].PhasePct, phases[i]) << i;
        EXPECT_EQ(cfg[i].R0_Ohm, 0.01);
        EXPECT_EQ(cfg[i].RespMs, 0);  // the edit holds "0"
    }
}

// Only index 2 (PS3) is cleared, so only its share is replaced by IDLE_SHARE; its own current edit
// of 7 A still reaches the configuration.
TEST_F(PSPanel, DisabledSourceIdlesAtTenPercentWithItsOwnLimits) {
    for (int i = 0; i < 4; ++i) f->cbPSEnable[i]->SetChecked(i != 2);
    f->edPS3Share->SetText("80");
    f->edPS3IMax->SetText("7");
    f->edPS3Phase->SetText("");  // not a number: PS3's own default
    // A response edit that is not a number falls back to 1 ms, as the checks below expect.
    f->edPS2Resp->SetText("x");
    // An empty voltage edit falls back to 400 V, while an edit holding "0" keeps 0.
    f->edPS1VMax->SetText("");
    // A run limit of 10 A sits above PS3's 7 A, so the ceiling leaves that value alone.
    f->ImaxLim = 10;
    const auto cfg = f->ReadPSConfigFromUI();
    EXPECT_EQ(cfg[2].SharePct, TFormPreview::IDLE_SHARE);
    EXPECT_EQ(cfg[2].ImaxA, 7);
    EXPECT_EQ(cfg[2].PhasePct, 50);
    EXPECT_EQ(cfg[0].SharePct, 50);
    EXPECT_EQ(cfg[1].RespMs, 1);
    EXPECT_EQ(cfg[0].VmaxV, 400);
    EXPECT_EQ(cfg[1].VmaxV, 0);  // "0" is a number
}

TEST_F(PSPanel, CurrentCeilingFollowsTheRunLimitWithFourDecimals) {
    struct Case { const char* edit; double imaxLim; double want; };
    const Case cases[] = {
        {"0", 10, 10},   {"25", 10, 10},     {"25", 0.5, 25},           {"0.5", 0.5, 100},
        {"abc", 10, 10}, {"12.34567", 0, 12.3457}, {"0.99995", 0, 1},   // rounds to 1.0000: not below 1 A
        {"3", 7.123456, 3}, {"9", 7.123456, 7.1235},
    };
    for (const Case& c : cases) {
        f->edPS1IMax->SetText(c.edit);
        f->ImaxLim = c.imaxLim;
        EXPECT_DOUBLE_EQ(f->ReadPSConfigFromUI()[0].ImaxA, c.want) << c.edit << " / " << c.imaxLim;
    }
}

// A floor as small as 1e-10 comes out as 0 on all four sources, while 2.5 passes through
// unchanged.
TEST_F(PSPanel, FloorAndPackVoltage) {
    const std::pair<double, double> floors[] = {{0, 0}, {1e-10, 0}, {2.5, 2.5}};
    for (auto [lim, want] : floors) {
        f->IminLim = lim;
        for (const TPSConfig& c : f->ReadPSConfigFromUI()) EXPECT_EQ(c.IminA, want);
    }
    // With a pack loaded, its nominal 355 V replaces the 800 typed for PS2 and applies to every
    // source.
    f->edPS2VMax->SetText("800");
    f->FActivePack.NominalV = 355;
    f->FPackLoaded = true;
    for (const TPSConfig& c : f->ReadPSConfigFromUI()) EXPECT_EQ(c.VmaxV, 355);
}

TEST_F(PSPanel, ClampEditsSetTheRunLimitsAndKeepThemOnBadText) {
    // The voltage limit and a fixed current range are set first, so the checks below show that the
    // edit leaves the voltage axis on 0.925 × 400 = 370 and 1.025 × 400 = 410, and resets the
    // current axis to automatic.
    f->VmaxLim = 5;
    f->chTotal->LeftAxis().SetMinMax(0, 1);
    f->LblI_Limit_Max->SetCaption("I-max: 82A  |  OK BMS OK: Duration 900ms >= 750ms");  // an earlier verdict
    f->EdClampMax->SetText("25");
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");  // one name for the limit, its value in the edit
    EXPECT_EQ(f->ImaxLim, 25);
    // The voltage axis stays on the pack's span (400 V without a pack), not the run's bounds.
    EXPECT_FALSE(f->chTotal->RightAxis().Automatic);
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Minimum, 370);
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Maximum, 410);
    EXPECT_TRUE(f->chTotal->LeftAxis().Automatic);
    f->EdClampMax->SetText(" abc ");
    EXPECT_EQ(f->LblI_Limit_Max->Caption(), "I Limit Max (A)");
    EXPECT_EQ(f->ImaxLim, 25);

    // Surrounding spaces are trimmed. Unlike the maximum's label, the minimum's label carries the
    // value.
    f->EdClampMin->SetText(" 3 ");
    EXPECT_EQ(f->lblI_Limit_min->Caption(), "I-min: 3A");
    EXPECT_EQ(f->IminLim, 3);
    // A lone minus sign is not a number, so the previous floor of 3 A is kept.
    f->EdClampMin->SetText("-");
    EXPECT_EQ(f->IminLim, 3);
}

// The fixture has already started the form, so the series are bound and the charts styled without
// further calls.
TEST_F(PSPanel, StartUpStylesTheLiveChartsAndBindsTheirSeries) {
    EXPECT_EQ(f->FSerPS_I[1], f->serPS2_I);
    EXPECT_EQ(f->FSerPS_V[3], f->serPS4_V);
    EXPECT_EQ(f->FSerTotal_I, f->serTotal_I);
    EXPECT_EQ(f->serPS4_I->Color, 0xFF88FFu);
    EXPECT_EQ(f->serPS1_V->Color, clYellow);
    EXPECT_EQ(f->serTotal_I->Color, clWhite);
    EXPECT_EQ(f->chPS2->BackColor, clBlack);
    EXPECT_EQ(f->chPS2->LeftAxis().Title, "I (A)");
    EXPECT_EQ(f->chPS2->LeftAxis().AxisColor, clLime);
    EXPECT_DOUBLE_EQ(f->chPS2->RightAxis().Minimum, 370);
    EXPECT_DOUBLE_EQ(f->chPS2->RightAxis().Maximum, 410);
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Minimum, 370);
    EXPECT_FALSE(f->chSim->RightAxis().Visible);
    EXPECT_EQ(f->chT->LeftAxis().Title, "T (C)");
    EXPECT_EQ(f->chOCV->BottomAxis().Title, "SOC (%)");

    // The axis is derived again only by calling InitPSCharts after the pack is set; without a pack
    // the same factors give 370..410 from 400 V.
    f->FActivePack.NominalV = 355.5;
    f->FPackLoaded = true;
    f->InitPSCharts();
    // 0.925 x 355.5 = 328.8375 and 1.025 x 355.5 = 364.3875, both exact in four decimals.
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Minimum, 328.8375);
    EXPECT_DOUBLE_EQ(f->chTotal->RightAxis().Maximum, 364.3875);
}
