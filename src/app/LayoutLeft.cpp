// Left panel: the pattern tabs with their settings, the session settings, the run buttons,
// the speed bar and the business-case memo.
#include "app/TFormPreview.h"

namespace {
TLabel* MakeAvgLabel(TLabel* l, const std::string& caption) {
    l->SetCaption(caption);
    l->SetFontColor(clHotLight);
    l->ColumnSpan = 4;  // a row of its own: the Min | Avg | Max caption reads on one line
    return l;
}
}  // namespace

void TFormPreview::CreateLeftPanel(TWinControl* parent) {
    GroupBox2 = Make<TGroupBox>(parent, "GroupBox2");
    GroupBox2->SetCaption("Target Current Pattern");
    CreatePatternTabs(GroupBox2);
    chWave = Make<TChart>(GroupBox2, "chWave");
    chWave->Height = 150;
    chWave->SetTitle("Reference Wave (short preview)");
    serWave = MakeSeries(chWave, "serWave", "Wave", clDefault);

    CreateSessionSettings(parent);

    MemoChargeGain = Make<TMemo>(parent, "MemoChargeGain");
    MemoChargeGain->SetColor(1710618);
    MemoChargeGain->SetFont(TFont{"Consolas", 11, clLime, false});
    MemoChargeGain->Height = 160;
    MemoChargeGain->WordWrap = false;
}

void TFormPreview::CreatePatternTabs(TWinControl* parent) {
    PcParams = Make<TPageControl>(parent, "PcParams");
    auto tab = [&](const char* name, const char* caption) {
        TTabSheet* t = Make<TTabSheet>(PcParams, name, caption);
        t->Layout = TLayoutKind::Grid;
        t->Columns = 4;
        return t;
    };
    TsSine = tab("TsSine", "Sinisoidal");
    TsSuper = tab("TsSuper", "Superpulse");
    TsTang = tab("TsTang", "Tangential");
    TsParab = tab("TsParab", "Parabola");
    TsBezier = tab("TsBezier", "Bezier");
    TsTri = tab("TsTri", "Triangle");
    TsTrap = tab("TsTrap", "Trapezoid");
    TsSigmoid = tab("TsSigmoid", "Sigmoid");
    TsGaussian = tab("TsGaussian", "Gaussian");
    TsDamped = tab("TsDamped", "Damped Sine");
    TsExp = tab("TsExp", "Exponential");
    TsCustom = tab("TsCustom", "Custom LUT");
    CC_CV = tab("CC_CV", "CC_CV");

    // Sinusoidal
    EdSineMin = MakeSetting(TsSine, "EdSineMin", "Min (A)", "0.4");
    EdSineMax = MakeSetting(TsSine, "EdSineMax", "Max (A)", "2.0");
    EdSineF = MakeSetting(TsSine, "EdSineF", "Freq (Hz)", "5");
    EdSinePhase = MakeSetting(TsSine, "EdSinePhase", "Phase (deg)", "0");
    lblsineavg = MakeAvgLabel(Make<TLabel>(TsSine, "lblsineavg"), "Avarage Current: 1.2");

    // Superpulse
    EdBaseA = MakeSetting(TsSuper, "EdBaseA", "Base A", "1");
    EdTopA = MakeSetting(TsSuper, "EdTopA", "Top A", "3");
    edSprTopA = MakeSetting(TsSuper, "edSprTopA", "Super Top A", "4");
    EdBase = MakeSetting(TsSuper, "EdBase", "Base (ms)", "50");
    EdRise = MakeSetting(TsSuper, "EdRise", "Rise (ms)", "10");
    EdTop = MakeSetting(TsSuper, "EdTop", "Top (ms)", "150");
    EdFall = MakeSetting(TsSuper, "EdFall", "Fall (ms)", "10");
    EdGap = MakeSetting(TsSuper, "EdGap", "Gap (ms)", "0");
    edSprTop = MakeSetting(TsSuper, "edSprTop", "Spr Top (ms)", "20");
    EdRepeat = MakeSetting(TsSuper, "EdRepeat", "Repeat", "1");
    chkSuperSoft = Make<TCheckBox>(TsSuper, "chkSuperSoft");
    chkSuperSoft->SetCaption("Soft edges");
    chkSuperSoft->SetChecked(true);
    chkSuperSoft->ColumnSpan = 2;
    lblSuperAvgI = MakeAvgLabel(Make<TLabel>(TsSuper, "lblSuperAvgI"), "Average Current:");

    // Tangential
    EdTanBase = MakeSetting(TsTang, "EdTanBase", "Base A", "1");
    EdTanPeak = MakeSetting(TsTang, "EdTanPeak", "Peak A", "3");
    EdTanRise = MakeSetting(TsTang, "EdTanRise", "Rise (ms)", "40");
    EdTanHold = MakeSetting(TsTang, "EdTanHold", "Hold (ms)", "60");
    EdTanFall = MakeSetting(TsTang, "EdTanFall", "Fall (ms)", "40");
    Make<TLabel>(TsTang, "lbl_CbTanProfile")->SetCaption("Profile/K");
    CbTanProfile = Make<TComboBox>(TsTang, "CbTanProfile");
    CbTanProfile->Items().Assign({"linear", "smoothstep", "exp(K)", "sigmoid(K)"});
    CbTanProfile->SetText("linear");
    Make<TLabel>(TsTang, "lbl_CbTanK")->SetCaption("K");
    CbTanK = Make<TComboBox>(TsTang, "CbTanK");
    CbTanK->Items().Assign({"1.5", "2.0", "3.0", "5.0"});
    lblTangAvgI = MakeAvgLabel(Make<TLabel>(TsTang, "lblTangAvgI"), "Average Current:");

    // Parabola
    EdParaI0 = MakeSetting(TsParab, "EdParaI0", "I0 (A)", "2");
    EdParaI1 = MakeSetting(TsParab, "EdParaI1", "I1 (A)", "3");
    EdParaDur = MakeSetting(TsParab, "EdParaDur", "Duration (ms)", "200");
    EdParaCurv = MakeSetting(TsParab, "EdParaCurv", "Curvature (K)", "0.7");
    lblParapAvgI = MakeAvgLabel(Make<TLabel>(TsParab, "lblParapAvgI"), "Average Current:");

    // Bezier
    EdBezDur = MakeSetting(TsBezier, "EdBezDur", "Duration (ms)", "200");
    EdBezScaleMin = MakeSetting(TsBezier, "EdBezScaleMin", "Scale Min (A)", "2");
    EdBezScaleMax = MakeSetting(TsBezier, "EdBezScaleMax", "Scale Max (A)", "5");
    EdBezPoints = MakeSetting(TsBezier, "EdBezPoints", "Points [[x,y],...]",
                              "[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]");
    EdBezPoints->ColumnSpan = 3;
    EdBezPoints->Numeric = false;
    lblBezierAvgI = MakeAvgLabel(Make<TLabel>(TsBezier, "lblBezierAvgI"), "Average Current:");

    // Triangle
    Make<TLabel>(TsTri, "lbl_CbTriMode")->SetCaption("Mode");
    CbTriMode = Make<TComboBox>(TsTri, "CbTriMode");
    CbTriMode->Style = TComboStyle::DropDownList;
    CbTriMode->Items().Assign({"up", "down", "updown", "downup"});
    CbTriMode->SetItemIndex(0);
    EdTriMin = MakeSetting(TsTri, "EdTriMin", "Min (A)", "2");
    EdTriMax = MakeSetting(TsTri, "EdTriMax", "Max (A)", "5");
    EdTriRiseMs = MakeSetting(TsTri, "EdTriRiseMs", "Rise (ms)", "100");
    EdTriFallMs = MakeSetting(TsTri, "EdTriFallMs", "Fall (ms)", "100");
    lblTriangleAvgI = MakeAvgLabel(Make<TLabel>(TsTri, "lblTriangleAvgI"), "Average Current:");

    // Trapezoid
    EdTrapBaseA = MakeSetting(TsTrap, "EdTrapBaseA", "Base A", "3");
    EdTrapTopA = MakeSetting(TsTrap, "EdTrapTopA", "Top A", "5");
    EdTrapRise = MakeSetting(TsTrap, "EdTrapRise", "Rise (ms)", "10");
    EdTrapTopMs = MakeSetting(TsTrap, "EdTrapTopMs", "Top (ms)", "150");
    EdTrapFall = MakeSetting(TsTrap, "EdTrapFall", "Fall (ms)", "10");
    EdTrapBottomMs = MakeSetting(TsTrap, "EdTrapBottomMs", "Bottom (ms)", "50");
    EdTrapCorner = MakeSetting(TsTrap, "EdTrapCorner", "Corner (ms)", "0");
    lblTrapAvgI = MakeAvgLabel(Make<TLabel>(TsTrap, "lblTrapAvgI"), "Average Current:");

    // Sigmoid
    EdSigDur = MakeSetting(TsSigmoid, "EdSigDur", "Duration (ms)", "200");
    EdSigI0 = MakeSetting(TsSigmoid, "EdSigI0", "I0 (A)", "2");
    EdSigI1 = MakeSetting(TsSigmoid, "EdSigI1", "I1 (A)", "5");
    EdSigK = MakeSetting(TsSigmoid, "EdSigK", "K (steepness)", "8");
    lblSigmoidAvgI = MakeAvgLabel(Make<TLabel>(TsSigmoid, "lblSigmoidAvgI"), "Average Current:");

    // Gaussian
    EdGauDur = MakeSetting(TsGaussian, "EdGauDur", "Duration (ms)", "200");
    EdGauMin = MakeSetting(TsGaussian, "EdGauMin", "Scale Min (A)", "2");
    EdGauMax = MakeSetting(TsGaussian, "EdGauMax", "Scale Max (A)", "5");
    EdGauMu = MakeSetting(TsGaussian, "EdGauMu", "Center (0..1)", "0.5");
    EdGauSigma = MakeSetting(TsGaussian, "EdGauSigma", "Sigma (0..0.5)", "0.18");
    lblGaussianAvgI = MakeAvgLabel(Make<TLabel>(TsGaussian, "lblGaussianAvgI"), "Average Current:");

    // Damped sine
    EdDampMin = MakeSetting(TsDamped, "EdDampMin", "Imin (A)", "2");
    EdDampMax = MakeSetting(TsDamped, "EdDampMax", "Imax (A)", "5");
    EdDampF = MakeSetting(TsDamped, "EdDampF", "Freq (Hz)", "5");
    EdDampPhase = MakeSetting(TsDamped, "EdDampPhase", "Phase (deg)", "0");
    EdDampTau = MakeSetting(TsDamped, "EdDampTau", "Tau (ms)", "300");
    lblDampedAvgI = MakeAvgLabel(Make<TLabel>(TsDamped, "lblDampedAvgI"), "Average Current:");

    // Exponential
    EdExpDur = MakeSetting(TsExp, "EdExpDur", "Duration (ms)", "200");
    EdExpI0 = MakeSetting(TsExp, "EdExpI0", "I0 (A)", "2");
    EdExpI1 = MakeSetting(TsExp, "EdExpI1", "I1 (A)", "5");
    EdExpK = MakeSetting(TsExp, "EdExpK", "K (power)", "2");
    lblExpAvgI = MakeAvgLabel(Make<TLabel>(TsExp, "lblExpAvgI"), "Average Current:");

    // Custom LUT
    EdLUTDur = MakeSetting(TsCustom, "EdLUTDur", "Duration (ms)", "200");
    EdLUTMin = MakeSetting(TsCustom, "EdLUTMin", "Scale Min (A)", "2");
    EdLUTMax = MakeSetting(TsCustom, "EdLUTMax", "Scale Max (A)", "5");
    EdLUTPoints = MakeSetting(TsCustom, "EdLUTPoints", "Points (0..1)", LUT_POINTS_START);
    EdLUTPoints->Numeric = false;
    chkInterp = Make<TCheckBox>(TsCustom, "chkInterp");
    chkInterp->SetCaption("ZOH");
    chkInterp->ColumnSpan = 2;
    lblCustomAvgI = MakeAvgLabel(Make<TLabel>(TsCustom, "lblCustomAvgI"), "Average Current:");

    // CC_CV
    edtCC_A = MakeSetting(CC_CV, "edtCC_A", "Current Set Point", "5.0");

    PcParams->SetActivePage(TsSigmoid);
}

void TFormPreview::CreateSessionSettings(TWinControl* parent) {
    GroupBox4 = Make<TGroupBox>(parent, "GroupBox4");
    GroupBox4->SetCaption("Target Power Steps");
    GroupBox4->Layout = TLayoutKind::Grid;
    GroupBox4->Columns = 2;
    EdTotalMs = MakeSetting(GroupBox4, "EdTotalMs", "Max Session Time (min)", "60", &lblTotalMs, "lblTotalMs");
    edtFs = MakeSetting(GroupBox4, "edtFs", "Output Tick / PS Update (ms)", "1000", &lblFs, "lblFs");
    lblFs->SetFontColor(clRed);
    EdClampMin = MakeSetting(GroupBox4, "EdClampMin", "I Limit Min (A)", "0", &lblI_Limit_min, "lblI_Limit_min");
    EdClampMax = MakeSetting(GroupBox4, "EdClampMax", "I Limit Max (A)", "10", &LblI_Limit_Max, "LblI_Limit_Max");
    edtIStep = MakeSetting(GroupBox4, "edtIStep", "I Step (min,A;....)", "0,1.2; 5,2; 15,2.6; 30,3.2;", &lblIStep, "lblIStep");
    edtIStep->Numeric = false;
    chkIRamp = Make<TCheckBox>(GroupBox4, "chkIRamp");
    chkIRamp->SetCaption("Use Global Current Ramp");
    chkIRamp->SetChecked(true);
    chkIRamp->ColumnSpan = 2;
    chkFollowCurve = Make<TCheckBox>(GroupBox4, "chkFollowCurve");
    chkFollowCurve->SetCaption("Follow the vehicle's charge curve");
    chkFollowCurve->ColumnSpan = 2;

    GroupBox5 = Make<TGroupBox>(parent, "GroupBox5");
    GroupBox5->SetCaption("Target Power Ramp");
    GroupBox5->Layout = TLayoutKind::Grid;
    GroupBox5->Columns = 2;
    lblIRShape = Make<TLabel>(GroupBox5, "lblIRShape");
    lblIRShape->SetCaption("Ramp Profile");
    cbIShape = Make<TComboBox>(GroupBox5, "cbIShape");
    cbIShape->Items().Assign({"Linear", "S-curve", "Parapolik", "Logaritmic"});
    cbIShape->SetText("S-curve");
    edtRU = MakeSetting(GroupBox5, "edtRU", "Ramp Up (s)", "240", &lblRU, "lblRU");
    edtRD = MakeSetting(GroupBox5, "edtRD", "RampDown (s)", "120", &lblRD, "lblRD");

    pnRun = Make<TPanel>(parent, "pnRun");
    pnRun->Layout = TLayoutKind::Grid;
    pnRun->Columns = 3;
    btnStart = MakeButton(pnRun, "btnStart", "Start");
    btnStop = MakeButton(pnRun, "btnStop", "Stop");
    btnReset = MakeButton(pnRun, "btnReset", "Reset");
    tbSpeed = Make<TTrackBar>(pnRun, "tbSpeed");
    tbSpeed->SetRange(0, 150);
    tbSpeed->SetPosition(100);
    tbSpeed->Frequency = 5;
    // The speed reads beside its bar.
    tbSpeed->ColumnSpan = 2;
    lblSpeed = Make<TLabel>(pnRun, "lblSpeed");
    lblSpeed->SetCaption("Speed: 10x");
    lblDbg = Make<TLabel>(pnRun, "lblDbg");
    lblDbg->SetCaption("lbldbg");
    // The debug line grows long during a run: give it a row of its own so it never widens
    // the panel.
    lblDbg->ColumnSpan = 3;
}
