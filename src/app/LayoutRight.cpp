// Right panel: charging mode, power-source tabs, pack and charge tabs, temperature panel,
// OCV chart.
#include "app/TFormPreview.h"

void TFormPreview::CreateRightPanel(TWinControl* parent) {
    CreateModePanel(parent);

    PageControlPS = Make<TPageControl>(parent, "PageControlPS");
    for (int n = 1; n <= 4; ++n) CreatePSTab(n);
    TabPS1 = PageControlPS->Pages(0);
    TabPS2 = PageControlPS->Pages(1);
    TabPS3 = PageControlPS->Pages(2);
    TabPS4 = PageControlPS->Pages(3);

    pcPack = Make<TPageControl>(parent, "pcPack");
    CreatePackTab();
    CreateChargeTab();
    pcPack->SetActivePage(TapCharge);

    CreateTempPanel(parent);
    CreatePackCharts(parent);
}

void TFormPreview::CreateModePanel(TWinControl* parent) {
    pnWQCMode = Make<TPanel>(parent, "pnWQCMode");
    pnWQCMode->Layout = TLayoutKind::Grid;
    pnWQCMode->Columns = 2;
    cbWQCMode = MakeChoice(pnWQCMode, "cbWQCMode", "WQC Mode:", &lblWQCMode, "lblWQCMode");
    cbWQCMode->Style = TComboStyle::DropDownList;
    cbWQCMode->Items().Assign(
        {"WQC Pulsed - Mega Charge", "WQC Grid Decoupling - Grid flat", "Mega Charge Aggressive (High C-rate)"});
    // The mode names are long: the list takes a row of its own so the chosen one reads whole.
    lblWQCMode->ColumnSpan = 2;
    cbWQCMode->ColumnSpan = 2;
    lblMegaC = Make<TLabel>(pnWQCMode, "lblMegaC");
    lblMegaC->SetCaption("C-Rate");
    lblMegaC->SetVisible(false);
    edtMegaC = Make<TEdit>(pnWQCMode, "edtMegaC");
    edtMegaC->SetText("1.6");
    edtMegaC->SetVisible(false);
    edtMegaC->Numeric = true;
    lblMegaC->FocusControl = edtMegaC;
}

void TFormPreview::CreatePackTab() {
    TapPack = Make<TTabSheet>(pcPack, "TapPack", "Pack");
    TapPack->Layout = TLayoutKind::Grid;
    TapPack->Columns = 2;
    cbMake = MakeChoice(TapPack, "cbMake", "Make", &lblMake, "lblMake");
    cbModel = MakeChoice(TapPack, "cbModel", "Model", &lblModel, "lblModel");
    cbVariant = MakeChoice(TapPack, "cbVariant", "Variant", &lblVariant, "lblVariant");
    TLabel* lblPackId = Make<TLabel>(TapPack, "lbl_edPackId");
    lblPackId->SetCaption("Pack ID");
    edPackId = Make<TEdit>(TapPack, "edPackId");
    lblPackId->FocusControl = edPackId;
    // The catalogue lists are long: typing offers the matching entries.
    for (TComboBox* cb : {cbMake, cbModel, cbVariant}) cb->AutoComplete = true;
    btnApplyPack = MakeButton(TapPack, "btnApplyPack", "Apply Pack");
    btnApplyPack->ColumnSpan = 2;
    // Under "Apply Pack", where a user picking another pack looks, and in the page's free
    // room, so the charts below keep their place while a template is loaded.
    CreateTemplateIndicator(TapPack);
    pnTemplate->ColumnSpan = 2;
}

// Two settings a row and the buttons in pairs: the panel keeps its charts in view.
void TFormPreview::CreateChargeTab() {
    TapCharge = Make<TTabSheet>(pcPack, "TapCharge", "Charge");
    TapCharge->Layout = TLayoutKind::Grid;
    TapCharge->Columns = 4;
    edInitSOC = MakeSetting(TapCharge, "edInitSOC", "Init SOC (%)", "20", &lblInitSOC, "lblInitSOC");
    edTargetSOC = MakeSetting(TapCharge, "edTargetSOC", "Target SOC (%)", "80", &lblTargetSOC, "lblTargetSOC");
    edTempC = MakeSetting(TapCharge, "edTempC", "Amb.Temp", "24", &lblTempC, "lblTempC");
    edTempC->ColumnSpan = 3;
    btnCalcCharge = MakeButton(TapCharge, "btnCalcCharge", "Calc Charge Time");
    btnCalcPattern = MakeButton(TapCharge, "btnCalcPattern", "Calc Pattern");
    btnAISuggest = MakeButton(TapCharge, "btnAISuggest", "AI Suggest Pattern");
    btnAnalyzeResults = MakeButton(TapCharge, "btnAnalyzeResults", "AI Analyze Results");
    for (TButton* b : {btnCalcCharge, btnCalcPattern, btnAISuggest, btnAnalyzeResults}) b->ColumnSpan = 2;
    lblChargeResult = Make<TLabel>(TapCharge, "lblChargeResult");
    lblChargeResult->ColumnSpan = 4;
    const TFont mono{"Consolas", 11, clDefault, false};
    MemoChargeCalc = Make<TMemo>(TapCharge, "MemoChargeCalc");
    MemoChargeCalc->SetFont(mono);
    MemoChargeCalc->ColumnSpan = 4;
    MemoChargeCalc->Height = 156;  // ten lines and the sideways scroll bar
    MemoChargeCalc->WordWrap = false;
    MemoAIStatus = Make<TMemo>(TapCharge, "MemoAIStatus");
    MemoAIStatus->SetFont(mono);
    MemoAIStatus->VerticalScrollBar = false;
    MemoAIStatus->ColumnSpan = 4;
    MemoAIStatus->Height = 50;
}

void TFormPreview::CreateTempPanel(TWinControl* parent) {
    pnTemp = Make<TPanel>(parent, "pnTemp");
    pnTemp->Layout = TLayoutKind::Grid;
    pnTemp->Columns = 4;
    edtTemp = MakeSetting(pnTemp, "edtTemp", "h_conv [W/K]", "1.8", &lblTemp, "lblTemp");
    edTempmax = MakeSetting(pnTemp, "edTempmax", "Max Temp (C):", "55", &lblTempMax, "lblTempMax");
    chT = Make<TChart>(pnTemp, "chT");
    chT->Height = 150;
    chT->ColumnSpan = 4;
    serTemp = MakeSeries(chT, "serTemp", "serTemp", clDefault);
}

// The pack's two curves side by side: open-circuit voltage and charge power.
void TFormPreview::CreatePackCharts(TWinControl* parent) {
    pnPackCharts = Make<TPanel>(parent, "pnPackCharts");
    pnPackCharts->Layout = TLayoutKind::Horizontal;
    chOCV = Make<TChart>(pnPackCharts, "chOCV");
    chOCV->Height = 150;
    chOCV->SetTitle("OCV vs SOC");
    serOCVLine = MakeSeries(chOCV, "serOCVLine", "OCV", clYellow);
    serOCVLine->PenWidth = 2;
    serOCVLine->Pointer.Visible = true;
    serOCVLine->Pointer.Style = TPointerStyle::SmallDot;

    chChargeCurve = Make<TChart>(pnPackCharts, "chChargeCurve");
    chChargeCurve->Height = 150;
    chChargeCurve->SetTitle("Charge curve");
    // The window's band first: the curve and the run's point are drawn over it.
    serCurveWindowBase = MakeSeries(chChargeCurve, "serCurveWindowBase", "SOC window (0 kW)", clDefault);
    serCurveWindow = MakeSeries(chChargeCurve, "serCurveWindow", "SOC window", clDefault);
    serCurveKW = MakeSeries(chChargeCurve, "serCurveKW", "kW", clDefault);
    serCurveLive = MakeSeries(chChargeCurve, "serCurveLive", "Run", clDefault, TSeriesKind::Point);
    lblChargeCurve = Make<TLabel>(parent, "lblChargeCurve");
    lblChargeCurve->ShowHint = true;
}

void TFormPreview::CreatePSTab(int n) {
    const std::string s = std::to_string(n);
    const int i = n - 1;
    TTabSheet* tab = Make<TTabSheet>(PageControlPS, "TabPS" + s, "PS" + s);
    tab->Layout = TLayoutKind::Grid;
    tab->Columns = 2;

    cbPSEnable[i] = Make<TCheckBox>(tab, "cbPS" + s + "Enable");
    cbPSEnable[i]->SetCaption("Enable");
    cbPSEnable[i]->ColumnSpan = 2;

    static const char* const sourceNames[4] = {"ComboBox1", "ComboBox2", "cbPS3Source", "cbPS4Source"};
    cbPSSource[i] = MakeChoice(tab, sourceNames[i], "Source Type");
    cbPSSource[i]->Items().Assign({"Grid", "BESS'", "Generator", "PV"});
    cbPSSource[i]->SetText("Grid");

    static const char* const shares[4] = {"50", "50", "0", "0"};
    edPSShare[i] = MakeSetting(tab, "edPS" + s + "Share", "Share (%)", shares[i]);
    static const char* const phaseCaptions[4] = {"Phase (%)", "Time shift (ms)", "Time shift  (ms)", "Time shift (ms)"};
    static const char* const phases[4] = {"0", "25", "50", "75"};
    edPSPhase[i] = MakeSetting(tab, "edPS" + s + "Phase", phaseCaptions[i], phases[i]);
    edPSIMax[i] = MakeSetting(tab, "edPS" + s + "IMax", "I max (clamp)", "0");
    edPSVMax[i] = MakeSetting(tab, "edPS" + s + "VMax", "V max (clamp)", "0");
    cbPSMode[i] = MakeChoice(tab, "cbPS" + s + "Mode", "Mode");
    cbPSMode[i]->Items().Assign({"Follow Target", "Base Only", "Micro Only", "Hybrid"});
    cbPSMode[i]->SetText("Follow Target");
    edPSResp[i] = MakeSetting(tab, "edPS" + s + "Resp", n == 1 ? "PS Responce Time (ms)" : "PS responce time (ms)", "0");

    TCheckBox** enable[4] = {&cbPS1Enable, &cbPS2Enable, &cbPS3Enable, &cbPS4Enable};
    TComboBox** source[4] = {&ComboBox1, &ComboBox2, &cbPS3Source, &cbPS4Source};
    TEdit** share[4] = {&edPS1Share, &edPS2Share, &edPS3Share, &edPS4Share};
    TEdit** phase[4] = {&edPS1Phase, &edPS2Phase, &edPS3Phase, &edPS4Phase};
    TEdit** imax[4] = {&edPS1IMax, &edPS2IMax, &edPS3IMax, &edPS4IMax};
    TEdit** vmax[4] = {&edPS1VMax, &edPS2VMax, &edPS3VMax, &edPS4VMax};
    TComboBox** mode[4] = {&cbPS1Mode, &cbPS2Mode, &cbPS3Mode, &cbPS4Mode};
    TEdit** resp[4] = {&edPS1Resp, &edPS2Resp, &edPS3Resp, &edPS4Resp};
    *enable[i] = cbPSEnable[i];
    *source[i] = cbPSSource[i];
    *share[i] = edPSShare[i];
    *phase[i] = edPSPhase[i];
    *imax[i] = edPSIMax[i];
    *vmax[i] = edPSVMax[i];
    *mode[i] = cbPSMode[i];
    *resp[i] = edPSResp[i];
}
