// The power-source panel: the run's source configurations, the current-limit edits and the
// styling of the live charts.
#include "app/TFormPreview.h"
#include "ui/EditValues.h"
#include "common/Fixed4.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "power/LiveChartStyle.h"

namespace {
void StyleLiveChart(TChart* ch, TColor currentColor, double vNom) {
    if (!ch) return;
    StyleDarkChart(*ch, true);
    TChartAxis& l = ch->LeftAxis();
    l.Title = "I (A)";
    l.SetColors(currentColor);
    l.Automatic = true;
    TChartAxis& r = ch->RightAxis();
    r.Visible = true;
    r.Title = "V (V)";
    r.SetColors(clYellow);
    // Above 10 V the fixed span around nominal is used; a smaller figure leaves the voltage axis
    // to scale itself.
    if (vNom > 10) SetVoltageAxisSpan(r, vNom);
    else r.Automatic = true;
    TChartAxis& b = ch->BottomAxis();
    b.Title = "t (s)";
    b.SetColors(clSilver);
}

void StyleSeries(TChartSeries* s, TColor color, int width, TAxisKind axis) {
    if (!s) return;
    s->Color = color;
    s->PenWidth = width;
    s->VertAxis = axis;
    // Restyling also empties the series.
    s->Clear();
}
}  // namespace

// Every source comes back Enabled; one that is not active only gets IDLE_SHARE in place of its
// share edit, keeping its phase and limits.
std::array<TPSConfig, MAX_PS> TFormPreview::ReadPSConfigFromUI() const {
    std::array<TPSConfig, MAX_PS> cfg{};
    bool active[MAX_PS];
    bool anyActive = false;
    for (int i = 0; i < MAX_PS; ++i) {
        active[i] = cbPSEnable[i] && cbPSEnable[i]->Checked();
        anyActive = anyActive || active[i];
    }
    // With no source enabled every source counts as active.
    if (!anyActive)
        for (bool& a : active) a = true;

    static constexpr double kPhaseDefault[MAX_PS] = {0, 25, 50, 75};
    for (int i = 0; i < MAX_PS; ++i) {
        TPSConfig& c = cfg[size_t(i)];
        c.Enabled = true;
        c.PhasePct = EditF(edPSPhase[i], kPhaseDefault[i]);
        c.SharePct = active[i] ? EditF(edPSShare[i], 25) : IDLE_SHARE;
        // With a pack loaded the pack's nominal voltage caps every source and the VMax edits are
        // ignored.
        c.VmaxV = FPackLoaded ? FActivePack.NominalV : EditF(edPSVMax[i], 400);
        c.RespMs = EditF(edPSResp[i], 1);
        // A run minimum at or below 1e-9 A goes to the source as 0.
        c.IminA = IminLim > 1e-9 ? IminLim : 0;
        // Held with four decimals: an edit below 1 A hands the source the run limit.
        Fixed4 imax = EditF(edPSIMax[i], 0);
        // Edit 0.5 with ImaxLim 150 gives 150; edit 200 with ImaxLim 150 is capped to 150; edit 0
        // with no run limit gives 100 A.
        if (imax < Fixed4(1)) imax = ImaxLim > 1 ? Fixed4(ImaxLim) : Fixed4(100);
        if (ImaxLim > 1 && imax > Fixed4(ImaxLim)) imax = Fixed4(ImaxLim);
        c.ImaxA = imax.ToDouble();
        c.R0_Ohm = 0.01;
    }
    return cfg;
}

void TFormPreview::EdClampMaxChange() {
    // The label keeps the one name the limit goes by (the edit beside it shows the value).
    LblI_Limit_Max->SetCaption("I Limit Max (A)");
    // Text that does not parse leaves the previous limit in force.
    ImaxLim = SafeStrToF(EdClampMax->Text(), ImaxLim);
    InvalidateCharts();
    ApplyFixedAxes();
}

// Zero means there is no pack figure. The template's limit wins over the pack's peak split over
// the active sources, and the aggressive mode scales it by its C-rate: 120 A at 1.6 gives 192 A.
double TFormPreview::PackClampMaxA() const {
    if (!FPackLoaded || !(FChemILimitMaxA > 0 || FActivePack.EstMaxKW > 0)) return 0;
    double a = FChemILimitMaxA > 0 ? FChemILimitMaxA : PackPeakCurrentPerSourceA(FActivePack, ActivePSCount());
    if (cbWQCMode && cbWQCMode->ItemIndex() == 2) a *= FMegaCRate;
    return a;
}

void TFormPreview::ShowPackClampMax() {
    // A limit the user typed (1 A or more) is never overwritten by pack, mode or source changes.
    if (FClampMaxTyped || !EdClampMax) return;
    const double a = PackClampMaxA();
    if (a > 0) EdClampMax->SetText(FormatFloat("0.#", a));
}

void TFormPreview::EdClampMaxTyped() {
    // A typed value the range check refused leaves the one in force, typed or not, as it was.
    if (EdClampMax->Held()) return;
    // Below 1 A Start uses the pack's figure anyway; the next pack, mode or source change
    // writes it back into the edit.
    FClampMaxTyped = SafeStrToF(EdClampMax->Text(), 0) >= 1;
}

void TFormPreview::EdClampMinChange() {
    // The caption shows the trimmed text as typed, even when it does not parse.
    lblI_Limit_min->SetCaption(Format("I-min: %sA", Trim(EdClampMin->Text())));
    IminLim = SafeStrToF(EdClampMin->Text(), IminLim);
    InvalidateCharts();
}

double TFormPreview::ChartNominalV() const {
    return FPackLoaded && FActivePack.NominalV > 0 ? FActivePack.NominalV : 400;
}

// Copies the designed series into the arrays the live updates index by source; InitPSCharts calls
// this before styling them.
void TFormPreview::BindLiveSeries() {
    TChartSeries* const iSeries[MAX_PS] = {serPS1_I, serPS2_I, serPS3_I, serPS4_I};
    TChartSeries* const vSeries[MAX_PS] = {serPS1_V, serPS2_V, serPS3_V, serPS4_V};
    for (int i = 0; i < MAX_PS; ++i) {
        FSerPS_I[i] = iSeries[i];
        FSerPS_V[i] = vSeries[i];
    }
    FSerTotal_I = serTotal_I;
    FSerTotal_V = serTotal_V;
}

void TFormPreview::InitPSCharts() {
    const double vNom = ChartNominalV();

    TChart* const charts[MAX_PS] = {chPS1, chPS2, chPS3, chPS4};
    BindLiveSeries();
    for (int i = 0; i < MAX_PS; ++i) {
        StyleSeries(FSerPS_I[i], kSourceColor[i], 2, TAxisKind::Left);
        StyleSeries(FSerPS_V[i], clYellow, 2, TAxisKind::Right);
        StyleLiveChart(charts[i], kSourceColor[i], vNom);
    }
    StyleSeries(FSerTotal_I, clWhite, 2, TAxisKind::Left);
    StyleSeries(FSerTotal_V, clYellow, 2, TAxisKind::Right);
    StyleLiveChart(chTotal, clWhite, vNom);

    if (chSim) {
        StyleDarkChart(*chSim, false);
        chSim->RightAxis().Visible = false;
        TChartAxis& l = chSim->LeftAxis();
        l.Title = "I (A)";
        l.SetColors(clAqua);
        l.Automatic = true;
        chSim->BottomAxis().Title = "t (s)";
        chSim->BottomAxis().SetColors(clSilver);
        StyleSeries(serSimI, clAqua, 1, TAxisKind::Left);
    }
    if (chT) {
        StyleDarkChart(*chT, false);
        chT->LeftAxis().Title = "T (C)";
        chT->LeftAxis().SetColors(clAzure);
        chT->BottomAxis().SetColors(clSilver);
        StyleSeries(serTemp, clAzure, 2, TAxisKind::Left);
    }
    if (chOCV) {
        StyleDarkChart(*chOCV, false);
        chOCV->LeftAxis().Title = "V (V)";
        chOCV->LeftAxis().SetColors(clYellow);
        chOCV->BottomAxis().Title = "SOC (%)";
        chOCV->BottomAxis().SetColors(clSilver);
    }
    if (chTotal) {
        chTotal->LeftAxis().Automatic = true;
        const Fixed4 v(vNom);
        // The right axis spans the kVoltAxisLo and kVoltAxisHi fractions of nominal, multiplied at
        // four decimals.
        chTotal->RightAxis().SetMinMax((Fixed4(kVoltAxisLo) * v).ToDouble(), (Fixed4(kVoltAxisHi) * v).ToDouble());
    }
}
