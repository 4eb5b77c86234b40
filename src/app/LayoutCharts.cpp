// The stacked live charts of the middle area.
#include "app/TFormPreview.h"

void TFormPreview::CreateChartStack(TWinControl* parent) {
    chSim = Make<TChart>(parent, "chSim");
    chSim->Height = 200;
    chSim->SetTitle("Session Overview (Full)");
    serSimI = MakeSeries(chSim, "serSimI", "I (session)", clBlue);
    // The envelope of the trace: the band between the smallest and largest current of the
    // steps behind each point (peak detect), so pulses faster than the trace spacing show as
    // a band. It covers the trace, which alone would draw them as false beats; the voltage
    // comes after it and stays on top.
    serSimIMin = MakeSeries(chSim, "serSimIMin", "I min (session)", clAqua);
    serSimIMax = MakeSeries(chSim, "serSimIMax", "I max (session)", clAqua);
    serSimIMax->FillTo = serSimIMin;
    serSimIMax->FillAlpha = 255;
    for (TChartSeries* s : {serSimIMin, serSimIMax}) s->ShowInLegend = false;
    serSimV = MakeSeries(chSim, "serSimV", "V (session)", clDarkSalmon);
    serSimV->VertAxis = TAxisKind::Right;

    TChart** charts[4] = {&chPS1, &chPS2, &chPS3, &chPS4};
    TChartSeries** iSeries[4] = {&serPS1_I, &serPS2_I, &serPS3_I, &serPS4_I};
    TChartSeries** vSeries[4] = {&serPS1_V, &serPS2_V, &serPS3_V, &serPS4_V};
    const TColor iColors[4] = {clRed, clLime, clAqua, clFuchsia};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        TChart* ch = Make<TChart>(parent, "chPS" + n);
        ch->Height = 130;
        ch->SetTitle("PS" + n + " Output (I,V)");
        *charts[i] = ch;
        *iSeries[i] = MakeSeries(ch, "serPS" + n + "_I", "I", iColors[i]);
        *vSeries[i] = MakeSeries(ch, "serPS" + n + "_V", "V", clDarkSalmon);
        (*vSeries[i])->VertAxis = TAxisKind::Right;
    }

    chTotal = Make<TChart>(parent, "chTotal");
    chTotal->Height = 200;
    chTotal->SetTitle("TOTAL Output (Sum vs Target)");
    serTotal_I = MakeSeries(chTotal, "serTotal_I", "I_sum", clKhaki);
    serTotal_V = MakeSeries(chTotal, "serTotal_V", "V_pack", clDarkSalmon);
    serTotal_V->VertAxis = TAxisKind::Right;
    serTarget_I = MakeSeries(chTotal, "serTarget_I", "I_target", clDefault);
}
