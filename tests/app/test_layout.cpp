#include <gtest/gtest.h>

#include <set>

#include "app/TFormPreview.h"
#include "common/Locale.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"
#include "support/FormFixture.h"

namespace {
std::string TextOf(const TComponent* c) {
    if (auto* e = dynamic_cast<const TEdit*>(c)) return e->Text();
    if (auto* l = dynamic_cast<const TLabel*>(c)) return l->Caption();
    if (auto* b = dynamic_cast<const TButton*>(c)) return b->Caption();
    if (auto* k = dynamic_cast<const TCheckBox*>(c)) return k->Caption();
    if (auto* w = dynamic_cast<const TWinControl*>(c)) return w->Caption();
    if (auto* cb = dynamic_cast<const TComboBox*>(c)) return cb->Text();
    if (auto* ch = dynamic_cast<const TChart*>(c)) return ch->Title();
    return "";
}
}  // namespace

TEST(Layout, ControlsHaveTheirCaptionsAndStartTexts) {
    TFormPreview f;
    const std::pair<const char*, const char*> table[] = {
        {"GroupBox2", "Target Current Pattern"}, {"TsSine", "Sinisoidal"}, {"TsSuper", "Superpulse"},
        {"TsTang", "Tangential"}, {"TsParab", "Parabola"}, {"TsBezier", "Bezier"}, {"TsTri", "Triangle"},
        {"TsTrap", "Trapezoid"}, {"TsSigmoid", "Sigmoid"}, {"TsGaussian", "Gaussian"}, {"TsDamped", "Damped Sine"},
        {"TsExp", "Exponential"}, {"TsCustom", "Custom LUT"}, {"CC_CV", "CC_CV"}, {"chkInterp", "ZOH"},
        {"lblsineavg", "Avarage Current: 1.2"}, {"lblCustomAvgI", "Average Current:"},
        {"chWave", "Reference Wave (short preview)"},
        {"EdSineMin", "0.4"}, {"EdSineMax", "2.0"}, {"EdSineF", "5"},
        {"EdBaseA", "1"}, {"EdTopA", "3"}, {"edSprTopA", "4"}, {"EdBase", "50"}, {"EdRise", "10"}, {"EdTop", "150"},
        {"EdFall", "10"}, {"EdGap", "0"}, {"edSprTop", "20"}, {"chkSuperSoft", "Soft edges"},
        {"EdTanBase", "1"}, {"EdTanPeak", "3"}, {"EdTanRise", "40"}, {"EdTanHold", "60"}, {"EdTanFall", "40"},
        {"CbTanProfile", "linear"}, {"CbTanK", ""},
        {"EdParaI0", "2"}, {"EdParaI1", "3"}, {"EdParaDur", "200"}, {"EdParaCurv", "0.7"},
        {"EdBezDur", "200"}, {"EdBezScaleMin", "2"}, {"EdBezScaleMax", "5"},
        {"EdBezPoints", "[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]"},
        {"CbTriMode", "up"}, {"EdTriMin", "2"}, {"EdTriMax", "5"}, {"EdTriRiseMs", "100"}, {"EdTriFallMs", "100"},
        {"EdTrapBaseA", "3"}, {"EdTrapTopA", "5"}, {"EdTrapRise", "10"}, {"EdTrapTopMs", "150"},
        {"EdTrapFall", "10"}, {"EdTrapBottomMs", "50"},
        {"EdSigDur", "200"}, {"EdSigI0", "2"}, {"EdSigI1", "5"}, {"EdSigK", "8"},
        {"EdGauDur", "200"}, {"EdGauMin", "2"}, {"EdGauMax", "5"}, {"EdGauMu", "0.5"}, {"EdGauSigma", "0.18"},
        {"EdDampMin", "2"}, {"EdDampMax", "5"}, {"EdDampF", "5"}, {"EdDampPhase", "0"}, {"EdDampTau", "300"},
        {"EdExpDur", "200"}, {"EdExpI0", "2"}, {"EdExpI1", "5"}, {"EdExpK", "2"},
        {"EdLUTDur", "200"}, {"EdLUTMin", "2"}, {"EdLUTMax", "5"}, {"EdLUTPoints", "0;0.15;0.5;0.85;1"},
        {"edtCC_A", "5.0"},
        {"GroupBox4", "Target Power Steps"}, {"lblTotalMs", "Max Session Time (min)"}, {"EdTotalMs", "60"},
        {"lblFs", "Output Tick / PS Update (ms)"}, {"edtFs", "1000"}, {"lblI_Limit_min", "I Limit Min (A)"},
        {"EdClampMin", "0"}, {"LblI_Limit_Max", "I Limit Max (A)"}, {"EdClampMax", "10"},
        {"lblIStep", "I Step (min,A;....)"}, {"edtIStep", "0,1.2; 5,2; 15,2.6; 30,3.2;"},
        {"chkIRamp", "Use Global Current Ramp"}, {"chkFollowCurve", "Follow the vehicle's charge curve"},
        {"GroupBox5", "Target Power Ramp"}, {"lblIRShape", "Ramp Profile"},
        {"cbIShape", "S-curve"}, {"lblRU", "Ramp Up (s)"}, {"edtRU", "240"}, {"lblRD", "RampDown (s)"},
        {"edtRD", "120"}, {"btnStart", "Start"}, {"btnStop", "Stop"}, {"btnReset", "Reset"},
        {"lblSpeed", "Speed: 10x"}, {"lblDbg", "lbldbg"},
        {"cbJsonType", "Session (.wqsim)"}, {"btnJsonNew", "New Json"}, {"btnJsonLoad", "Load Json"},
        {"btnJsonSave", "Save Json"}, {"btnExportPDF", "Export PDF"}, {"btnExport", "Export CSV"},
        {"chSim", "Session Overview (Full)"}, {"chPS1", "PS1 Output (I,V)"}, {"chPS4", "PS4 Output (I,V)"},
        {"chTotal", "TOTAL Output (Sum vs Target)"},
        {"lblWQCMode", "WQC Mode:"}, {"lblMegaC", "C-Rate"}, {"edtMegaC", "1.6"}, {"cbWQCMode", ""},
        {"TabPS1", "PS1"}, {"TabPS4", "PS4"}, {"cbPS1Enable", "Enable"}, {"ComboBox1", "Grid"},
        {"ComboBox2", "Grid"}, {"cbPS3Source", "Grid"}, {"cbPS4Source", "Grid"},
        {"edPS1Share", "50"}, {"edPS2Share", "50"}, {"edPS3Share", "0"}, {"edPS4Share", "0"},
        {"edPS1Phase", "0"}, {"edPS2Phase", "25"}, {"edPS3Phase", "50"}, {"edPS4Phase", "75"},
        {"lbl_edPS1Phase", "Phase (%)"}, {"lbl_edPS2Phase", "Time shift (ms)"},
        {"lbl_edPS3Phase", "Time shift  (ms)"}, {"lbl_edPS4Phase", "Time shift (ms)"},
        {"edPS2IMax", "0"}, {"edPS3VMax", "0"}, {"cbPS4Mode", "Follow Target"}, {"edPS1Resp", "0"},
        {"lbl_edPS1Resp", "PS Responce Time (ms)"}, {"lbl_edPS2Resp", "PS responce time (ms)"},
        {"TapPack", "Pack"}, {"lblMake", "Make"}, {"lblModel", "Model"}, {"lblVariant", "Variant"},
        {"btnApplyPack", "Apply Pack"}, {"TapCharge", "Charge"}, {"lblInitSOC", "Init SOC (%)"},
        {"edInitSOC", "20"}, {"lblTargetSOC", "Target SOC (%)"}, {"edTargetSOC", "80"}, {"lblTempC", "Amb.Temp"},
        {"edTempC", "24"}, {"btnCalcCharge", "Calc Charge Time"}, {"btnCalcPattern", "Calc Pattern"},
        {"btnAISuggest", "AI Suggest Pattern"}, {"btnAnalyzeResults", "AI Analyze Results"},
        {"lblTemp", "h_conv [W/K]"}, {"edtTemp", "1.8"}, {"lblTempMax", "Max Temp (C):"}, {"edTempmax", "55"},
        {"chOCV", "OCV vs SOC"},
    };
    for (const auto& [name, text] : table) {
        TComponent* c = f.FindComponent(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(TextOf(c), text) << name;
    }
}

TEST(Layout, ItemsSeriesAndStartPages) {
    TFormPreview f;
    EXPECT_EQ(f.PcParams->PageCount(), 13);
    EXPECT_EQ(f.PcParams->ActivePage(), f.TsSigmoid);
    EXPECT_EQ(f.pcPack->ActivePage(), f.TapCharge);
    EXPECT_EQ(f.cbIShape->Items().Items(), (std::vector<std::string>{"Linear", "S-curve", "Parapolik", "Logaritmic"}));
    EXPECT_EQ(f.CbTriMode->Items().Items(), (std::vector<std::string>{"up", "down", "updown", "downup"}));
    EXPECT_EQ(f.CbTanK->Items().Items(), (std::vector<std::string>{"1.5", "2.0", "3.0", "5.0"}));
    EXPECT_EQ(f.cbWQCMode->Items().Count(), 3);
    EXPECT_EQ(f.cbJsonType->Items().Count(), 6);
    EXPECT_EQ(f.cbPS3Mode->Items().Items(),
              (std::vector<std::string>{"Follow Target", "Base Only", "Micro Only", "Hybrid"}));
    EXPECT_TRUE(f.chkSuperSoft->Checked());
    EXPECT_TRUE(f.chkIRamp->Checked());
    EXPECT_FALSE(f.chkFollowCurve->Checked());  // runs follow the curve only when asked to
    for (auto* cb : f.cbPSEnable) EXPECT_FALSE(cb->Checked());
    EXPECT_FALSE(f.edtMegaC->Visible());
    EXPECT_FALSE(f.lblMegaC->Visible());
    EXPECT_EQ(f.tbSpeed->Max(), 150);
    EXPECT_EQ(f.tbSpeed->Position(), 100);
    EXPECT_EQ(f.tbSpeed->Frequency, 5);
    EXPECT_EQ(f.tmPlay->Interval(), 30);
    EXPECT_FALSE(f.tmPlay->Enabled());
    EXPECT_EQ(f.MemoChargeGain->Color(), 1710618u);
    EXPECT_EQ(f.MemoChargeGain->Font().Color, clLime);
    EXPECT_EQ(f.lblFs->Font().Color, clRed);

    struct S { TChartSeries* s; const char* title; TColor color; } series[] = {
        {f.serSimI, "I (session)", clBlue}, {f.serSimV, "V (session)", clDarkSalmon},
        {f.serPS2_I, "I", clLime}, {f.serPS3_I, "I", clAqua}, {f.serPS4_I, "I", clFuchsia},
        {f.serPS1_V, "V", clDarkSalmon}, {f.serTotal_I, "I_sum", clKhaki}, {f.serTotal_V, "V_pack", clDarkSalmon},
        {f.serOCVLine, "OCV", clYellow},
    };
    for (const auto& s : series) {
        ASSERT_NE(s.s, nullptr);
        EXPECT_EQ(s.s->Title, s.title);
        EXPECT_EQ(s.s->Color, s.color) << s.title;
    }
    EXPECT_EQ(f.serTarget_I->Title, "I_target");
    EXPECT_EQ(f.serOCVLine->PenWidth, 2);
    EXPECT_EQ(f.serOCVLine->Pointer.Style, TPointerStyle::SmallDot);
}

TEST(Layout, NamesAreUniqueAndHintsAreSet) {
    TFormPreview f;
    std::set<std::string> names;
    for (const auto& c : f.Components()) EXPECT_TRUE(names.insert(c->Name()).second) << c->Name();
    EXPECT_EQ(f.EdLUTDur->Hint(),
              "Cycle period (ms). Controls frequency: Freq = 1000/Duration.\r\nDoes NOT change amplitude. Example: "
              "1000ms=1Hz, 250ms=4Hz");
    EXPECT_EQ(f.edTargetSOC->Hint(), "Target SOC (%). Simulation stops when reached.");
    for (TControl* c : {(TControl*)f.EdLUTMax, (TControl*)f.EdLUTMin, (TControl*)f.EdClampMax,
                        (TControl*)f.EdClampMin, (TControl*)f.edtIStep, (TControl*)f.edtRU, (TControl*)f.edtRD,
                        (TControl*)f.cbMake, (TControl*)f.cbModel, (TControl*)f.cbVariant, (TControl*)f.edPackId,
                        (TControl*)f.edTempC, (TControl*)f.edInitSOC, (TControl*)f.cbWQCMode, (TControl*)f.edtMegaC}) {
        EXPECT_FALSE(c->Hint().empty()) << c->Name();
        EXPECT_TRUE(c->ShowHint) << c->Name();
    }
}

class StartedWindow : public FormFixture {};

TEST_F(StartedWindow, FirstStartShowsEmptyChartsWithThirtySecondTimeAxes) {
    EXPECT_EQ(f->Caption, "Ondrix Preview (Clean Sandbox)");
    EXPECT_EQ(f->lblSpeed->Caption(), "Speed: 100x");
    EXPECT_EQ(f->FSpeedFactor, 100);
    EXPECT_DOUBLE_EQ(f->ImaxLim, 10);
    for (TChart* ch : {f->chTotal, f->chT}) {
        EXPECT_FALSE(ch->BottomAxis().Automatic);
        EXPECT_DOUBLE_EQ(ch->BottomAxis().Minimum, 0);
        EXPECT_DOUBLE_EQ(ch->BottomAxis().Maximum, 30);
        EXPECT_DOUBLE_EQ(ch->BottomAxis().Increment, 5);
    }
    // SetupAxes titles it "Time (s)"; the live-chart styling at the end of start-up retitles it.
    EXPECT_EQ(f->chTotal->BottomAxis().Title, "t (s)");
    EXPECT_FALSE(f->chTotal->BottomAxis().MinorTicksVisible);
    for (TChart* ch : {f->chSim, f->chPS1, f->chTotal})
        for (int i = 0; i < ch->SeriesCount(); ++i) EXPECT_EQ(ch->Series(i)->Count(), 0);
    EXPECT_EQ(f->chT->Title(), "Temperature (degC)");
    EXPECT_EQ(f->serTemp->Title, "TempC");
    EXPECT_FALSE(f->serTemp->ShowInLegend);
}

TEST_F(StartedWindow, LiveSeriesExistOnceWithTheirStyles) {
    ASSERT_TRUE(f->FSeriesReady);
    EXPECT_EQ(f->FSerWaveRef->ParentChart(), f->chWave);
    EXPECT_EQ(f->FSerWaveRef->Title, "Ref");
    EXPECT_EQ(f->FSerWaveRef->Color, clRed);
    EXPECT_EQ(f->FSerWave->Color, clGreen);
    EXPECT_EQ(f->FSerT->ParentChart(), f->chT);
    EXPECT_EQ(f->FSerT->Title, "Temp (C)");
    EXPECT_EQ(f->FSerT->PenWidth, 2);
    EXPECT_EQ(f->FSerT->Kind, TSeriesKind::FastLine);
    int before = f->chWave->SeriesCount();
    f->EnsureSeries();
    f->FSeriesReady = false;
    f->chT->AdoptSeries(f->FSerWaveRef);  // a moved series is brought back, not duplicated
    f->EnsureSeries();
    EXPECT_EQ(f->chWave->SeriesCount(), before);
    EXPECT_EQ(f->FSerWaveRef->ParentChart(), f->chWave);
}

TEST_F(StartedWindow, TimeAxisLabelsAddTheWindowBase) {
    ScopedDecimalSeparator comma(',');
    auto label = [&](std::string text) {
        f->chTotal->BottomAxis().OnGetLabel(0, text);
        return text;
    };
    EXPECT_EQ(label("15"), "15");
    f->FWindowBaseSec = 120.4;
    EXPECT_EQ(label("15"), "135");
    EXPECT_EQ(label("2.5"), "123");  // 122.9 rounded to whole seconds
    EXPECT_EQ(label("x"), "120");
}

TEST_F(StartedWindow, InterpolationCheckBoxRenamesItself) {
    f->chkInterp->UserClick();
    EXPECT_EQ(f->chkInterp->Caption(), "Linear");
    f->chkInterp->UserClick();
    EXPECT_EQ(f->chkInterp->Caption(), "ZOH");
}

TEST_F(StartedWindow, F1OpensTheHelpFileOrSaysItIsMissing) {
    host.ProgDir = "/nonexistent-wqsim-dir";
    EXPECT_TRUE(f->FormKeyDown(VK_F1, 0));
    EXPECT_EQ(host.LastMessage(), "Help file not found:\r\n/nonexistent-wqsim-dir/WQSim_Help.html");
    EXPECT_FALSE(f->FormKeyDown('B', ssCtrl));
}

TEST_F(StartedWindow, F1FindsTheInstalledHelpAndNamesItWhenTheDesktopCannotOpenIt) {
    // tmp/prog stands for an installed P/bin; the page lies in P/share/wqsim.
    const std::string page = (tmp / "share" / "wqsim" / "WQSim_Help.html").string();
    std::filesystem::create_directories(tmp / "share" / "wqsim");
    WriteBytes(page, "<html></html>");
    const std::string notOpened = "Help file could not be opened:\r\n" + page + "\r\nOpen it in a web browser.";
    struct Case {
        bool starts, failsLater;
        std::string message;
    } cases[] = {
        {true, false, ""},          // opened: nothing to say
        {false, false, notOpened},  // no handler on this desktop
        {true, true, notOpened},    // the handler ran and gave up
    };
    for (const Case& c : cases) {
        host.Messages.clear();
        host.OpenedWithDesktop.clear();
        host.DesktopStarts = c.starts;
        host.DesktopFailsLater = c.failsLater;
        EXPECT_TRUE(f->FormKeyDown(VK_F1, 0));
        EXPECT_EQ(host.OpenedWithDesktop, c.starts ? std::vector<std::string>{page} : std::vector<std::string>{});
        EXPECT_EQ(host.LastMessage(), c.message);
        EXPECT_LE(host.Messages.size(), 1u);
    }
}

TEST(Layout, EveryValueChangeMovesTheSettingsVersion) {
    TFormPreview f;
    uint64_t v = f.UiVersion();
    f.EdSineF->SetText("7");
    EXPECT_GT(f.UiVersion(), v);
    v = f.UiVersion();
    f.CbTriMode->SetItemIndex(2);  // silent for handlers, but still a new setting
    EXPECT_GT(f.UiVersion(), v);
    v = f.UiVersion();
    f.PcParams->SetActivePage(f.TsSine);
    f.cbPS2Enable->SetChecked(true);
    EXPECT_GT(f.UiVersion(), v + 1);
    v = f.UiVersion();
    f.lblDbg->SetCaption("x");  // captions are not settings
    EXPECT_EQ(f.UiVersion(), v);
}
