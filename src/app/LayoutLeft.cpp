// Left panel: the pattern tabs with their settings, the session settings, the run buttons,
// the speed bar and the business-case memo.
#include "app/TFormPreview.h"
#include "common/StrUtil.h"

namespace {
TLabel* MakeAvgLabel(TLabel* l, const std::string& caption) {
    l->SetCaption(caption);
    l->SetFontColor(clHotLight);
    l->ColumnSpan = 4;  // a row of its own: the Min | Avg | Max caption reads on one line
    return l;
}

// The window's fields of the controls the pattern registry makes, found by name once the
// tabs are built.
template <class T>
struct TField {
    const char* Name;
    T* TFormPreview::*Member;
};
#define WQ_FIELD(m) {#m, &TFormPreview::m}
const TField<TTabSheet> kTabFields[] = {
    WQ_FIELD(TsSine), WQ_FIELD(TsSuper), WQ_FIELD(TsTang), WQ_FIELD(TsParab), WQ_FIELD(TsBezier),
    WQ_FIELD(TsTri), WQ_FIELD(TsTrap), WQ_FIELD(TsSigmoid), WQ_FIELD(TsGaussian), WQ_FIELD(TsDamped),
    WQ_FIELD(TsExp), WQ_FIELD(TsCustom), WQ_FIELD(CC_CV)};
const TField<TEdit> kEditFields[] = {
    WQ_FIELD(EdSineMin), WQ_FIELD(EdSineMax), WQ_FIELD(EdSineF), WQ_FIELD(EdSinePhase),
    WQ_FIELD(EdBaseA), WQ_FIELD(EdTopA), WQ_FIELD(edSprTopA), WQ_FIELD(EdBase), WQ_FIELD(EdRise),
    WQ_FIELD(EdTop), WQ_FIELD(EdFall), WQ_FIELD(EdGap), WQ_FIELD(edSprTop), WQ_FIELD(EdRepeat),
    WQ_FIELD(EdTanBase), WQ_FIELD(EdTanPeak), WQ_FIELD(EdTanRise), WQ_FIELD(EdTanHold), WQ_FIELD(EdTanFall),
    WQ_FIELD(EdParaI0), WQ_FIELD(EdParaI1), WQ_FIELD(EdParaDur), WQ_FIELD(EdParaCurv),
    WQ_FIELD(EdBezDur), WQ_FIELD(EdBezScaleMin), WQ_FIELD(EdBezScaleMax), WQ_FIELD(EdBezPoints),
    WQ_FIELD(EdTriMin), WQ_FIELD(EdTriMax), WQ_FIELD(EdTriRiseMs), WQ_FIELD(EdTriFallMs),
    WQ_FIELD(EdTrapBaseA), WQ_FIELD(EdTrapTopA), WQ_FIELD(EdTrapRise), WQ_FIELD(EdTrapTopMs),
    WQ_FIELD(EdTrapFall), WQ_FIELD(EdTrapBottomMs), WQ_FIELD(EdTrapCorner),
    WQ_FIELD(EdSigDur), WQ_FIELD(EdSigI0), WQ_FIELD(EdSigI1), WQ_FIELD(EdSigK),
    WQ_FIELD(EdGauDur), WQ_FIELD(EdGauMin), WQ_FIELD(EdGauMax), WQ_FIELD(EdGauMu), WQ_FIELD(EdGauSigma),
    WQ_FIELD(EdDampMin), WQ_FIELD(EdDampMax), WQ_FIELD(EdDampF), WQ_FIELD(EdDampPhase), WQ_FIELD(EdDampTau),
    WQ_FIELD(EdExpDur), WQ_FIELD(EdExpI0), WQ_FIELD(EdExpI1), WQ_FIELD(EdExpK),
    WQ_FIELD(EdLUTDur), WQ_FIELD(EdLUTMin), WQ_FIELD(EdLUTMax), WQ_FIELD(EdLUTPoints), WQ_FIELD(edtCC_A)};
const TField<TComboBox> kComboFields[] = {WQ_FIELD(CbTanProfile), WQ_FIELD(CbTanK), WQ_FIELD(CbTriMode)};
const TField<TCheckBox> kCheckFields[] = {WQ_FIELD(chkSuperSoft), WQ_FIELD(chkInterp)};
const TField<TLabel> kLabelFields[] = {
    WQ_FIELD(lblsineavg), WQ_FIELD(lblSuperAvgI), WQ_FIELD(lblTangAvgI), WQ_FIELD(lblParapAvgI),
    WQ_FIELD(lblBezierAvgI), WQ_FIELD(lblTriangleAvgI), WQ_FIELD(lblTrapAvgI), WQ_FIELD(lblSigmoidAvgI),
    WQ_FIELD(lblGaussianAvgI), WQ_FIELD(lblDampedAvgI), WQ_FIELD(lblExpAvgI), WQ_FIELD(lblCustomAvgI)};
#undef WQ_FIELD

// A field without its control is a registry and a window that disagree: no window then.
template <class T, size_t N>
void Bind(TFormPreview& f, const TField<T> (&fields)[N]) {
    for (const TField<T>& fd : fields) {
        f.*fd.Member = f.Find<T>(fd.Name);
        if (!(f.*fd.Member)) throw std::logic_error(std::string("no pattern control ") + fd.Name);
    }
}

void BindPatternFields(TFormPreview& f) {
    Bind(f, kTabFields);
    Bind(f, kEditFields);
    Bind(f, kComboFields);
    Bind(f, kCheckFields);
    Bind(f, kLabelFields);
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
    std::vector<TTabSheet*> tabs;
    for (const TPatternKindInfo& k : PatternKinds()) {
        TTabSheet* t = Make<TTabSheet>(PcParams, k.Tab, k.Caption);
        t->Layout = TLayoutKind::Grid;
        t->Columns = 4;
        tabs.push_back(t);
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TPatternKindInfo& k = PatternKinds()[i];
        for (const TPatternSetting& s : k.Settings) MakePatternSetting(tabs[i], s);
        if (k.AvgCaption) MakeAvgLabel(Make<TLabel>(tabs[i], k.AvgLabel), k.AvgCaption);
    }
    BindPatternFields(*this);
    PcParams->SetActivePage(TsSigmoid);
}

void TFormPreview::MakePatternSetting(TTabSheet* tab, const TPatternSetting& s) {
    using enum TPatternControlType;
    const std::string start = s.Start ? s.Start : "";
    if (s.Type == Number || s.Type == Text) {
        TEdit* e = MakeSetting(tab, s.Control, s.Caption, start);
        e->Numeric = s.Type == Number;
        e->ColumnSpan = s.ColumnSpan;
    } else if (s.Type == Combo || s.Type == List) {
        Make<TLabel>(tab, std::string("lbl_") + s.Control)->SetCaption(s.Caption);
        auto* c = Make<TComboBox>(tab, s.Control);
        if (s.Type == List) c->Style = TComboStyle::DropDownList;
        c->Items().Assign(SplitString(s.Items, "|"));
        if (s.Type == List) c->SetItemIndex(std::stoi(start));
        else if (s.Start) c->SetText(start);
    } else {
        auto* c = Make<TCheckBox>(tab, s.Control);
        c->SetCaption(s.Caption);
        if (start == "1") c->SetChecked(true);
        c->ColumnSpan = s.ColumnSpan;
    }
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
