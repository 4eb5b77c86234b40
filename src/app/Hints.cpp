// Tool tips of the main window (shown after 400 ms, hidden after 4 s).
#include "app/TFormPreview.h"

void TFormPreview::ApplyHints() {
    struct Hint { TControl* control; const char* text; };
    const Hint hints[] = {
        {EdLUTDur, "Cycle period (ms). Controls frequency: Freq = 1000/Duration.\r\nDoes NOT change amplitude. "
                   "Example: 1000ms=1Hz, 250ms=4Hz"},
        {EdLUTMax, "Scale Max (A): LUT peak output per PS.\r\nSets waveform amplitude. Auto-set by WQC Mode (imax x "
                   "C-rate).\r\nChanging this updates I Step automatically on exit."},
        {EdLUTMin, "Scale Min (A): LUT baseline current per PS.\r\nBattery never drops below this. Default: "
                   "recommended.imin from .wqchem."},
        {EdClampMax, "I Limit Max (A): Hard hardware safety limit per PS.\r\nOutput NEVER exceeds this. From "
                     "wqsim.i_limit_max_a in .wqchem.\r\nIndependent of Scale Max.\r\nApply Pack sets the pack's "
                     "maximum per PS; a value you type stays until you clear it."},
        {EdClampMin, "I min clamp (A): Hard lower safety limit per PS.\r\nFrom wqsim.i_limit_min_a in .wqchem file."},
        {edtIStep, "Total average current target across ALL active PS (A).\r\nFormat: t(min),I(A); t2,I2  Example: "
                   "0,0; 0.3,162\r\nAuto-calculated from Scale Max/Min. Per-PS = I Step / nPS."},
        {chkFollowCurve, "Each step caps the total current at the applied pack's charge curve:\r\nkW(SOC) x 1000 / "
                         "nominal V. The published curve where the catalogue has one, else the model's."},
        {edtRU, "Ramp Up time (s). S-curve profile. 0 = instant step."},
        {edtRD, "Ramp Down time (s). 0 = instant stop."},
        {cbMake, "Vehicle manufacturer."},
        {cbModel, "Vehicle model."},
        {cbVariant, "Variant with pack data: kWh, voltage, max rate, BMS parameters."},
        {edPackId, "Pack ID. Used to look up pack specs directly from library."},
        {edTempC, "Ambient temperature (C). Affects thermal simulation."},
        {edInitSOC, "Initial SOC (%). Simulation starts here."},
        {edTargetSOC, "Target SOC (%). Simulation stops when reached."},
        {cbWQCMode, "WQC Mode:\r\n  Grid Decoupling: BESS buffer, smooth grid draw\r\n  Mega Charge Balanced: moderate "
                    "C-rate, BMS safe\r\n  Mega Charge Aggressive: high C-rate, maximum speed"},
        {edtMegaC, "C-rate multiplier on recommended.imax_a from .wqchem.\r\nScale Max = imax x C-rate. Example: 1.6 = "
                   "peak 1.6x iCC.\r\nCheck BMS WARNING for pack compatibility."},
    };
    for (const Hint& h : hints) {
        h.control->SetHint(h.text);
        h.control->ShowHint = true;
    }
}
