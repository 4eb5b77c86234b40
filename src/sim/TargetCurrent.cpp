// Target current of the run: the active tab's shape through the schedule, ramp, lag,
// rescaling and clamp stages. Runs up to twice per simulation step, so the settings are
// parsed once and re-read only when a control changes (UiVersion moves).
#include "app/TFormPreview.h"
#include "common/NumParse.h"

void TFormPreview::RefreshTargetCache() {
    TTargetCache& c = FTargetCache;
    if (c.UiVersion != FUiVersion) {
        c.UiVersion = FUiVersion;
        c.Pattern = ReadPatternSettings(false);
        // The chemistry kind of the document panel plays the template on every tab.
        c.ForceChemLut = cbJsonType && cbJsonType->ItemIndex() == 2;

        TTargetSettings& s = c.Settings;
        if (!edtIStep || !ParseISteps(edtIStep->Text(), s.Steps)) s.Steps.clear();
        const double ru = SafeStrToF(edtRU ? edtRU->Text() : "", 60);
        const double rd = SafeStrToF(edtRD ? edtRD->Text() : "", 60);
        s.StepTauUpS = StepRampTauS(ru);
        s.StepTauDnS = StepRampTauS(rd);
        s.RampUpS = ru;
        s.RampDnS = rd;
        TCheckBox* ramp = GetIRampCheck();
        s.RampOn = ramp && ramp->Checked();
        s.ActiveSources = ActivePSCount();
        s.RespMs = SafeStrToF(edtFs ? edtFs->Text() : "", 0);
        c.MeanValid = false;
    }
    // The rescaling mean also depends on state outside the controls.
    const auto& lut = c.Pattern.ChemLut;
    if (!c.MeanValid || c.MeanChemValid != FChemValid || c.MeanLutData != FChemLUT.data() ||
        c.MeanLutSize != FChemLUT.size() || c.MeanImax != ImaxLim || c.MeanRefAvg != FrefAvgA ||
        c.MeanChemImin != FChemImin || c.MeanChemImax != FChemImax) {
        // Scale defaults come from the template, so re-read them with the current values.
        c.Pattern.ChemLut.Lo = SafeStrToF(EdLUTMin ? EdLUTMin->Text() : "", FChemImin);
        c.Pattern.ChemLut.Hi = SafeStrToF(EdLUTMax ? EdLUTMax->Text() : "", FChemImax);
        c.Pattern.ChemLut.CycleMs =
            ResolveLutCycleMs(FChemCycleMs, SafeStrToF(EdLUTDur ? EdLUTDur->Text() : "", FChemCycleMs));
        c.Settings.MeanA = RescaleMeanA(FChemValid, FChemLUT, lut.Lo, lut.Hi, ImaxLim, FrefAvgA).ToDouble();
        c.MeanChemValid = FChemValid;
        c.MeanLutData = FChemLUT.data();
        c.MeanLutSize = FChemLUT.size();
        c.MeanImax = ImaxLim;
        c.MeanRefAvg = FrefAvgA;
        c.MeanChemImin = FChemImin;
        c.MeanChemImax = FChemImax;
        c.MeanValid = true;
    }
    c.Pattern.ChemLut.Valid = FChemValid;
    c.Pattern.ChemLut.Table = FChemLUT;
    c.Settings.TotalSecs = FTotalSecs;
    c.Settings.IminLim = IminLim;
    c.Settings.ImaxLim = ImaxLim;
}

double TFormPreview::CurrentAtTime(double tSec) {
    RefreshTargetCache();
    const TTargetCache& c = FTargetCache;
    double raw;
    if (c.Pattern.Kind == TPatternKind::ChemLut || (c.ForceChemLut && FChemValid))
        raw = ::ChemLutAtTime(c.Pattern.ChemLut, tSec);
    else
        raw = RawPatternAt(c.Pattern, tSec);
    return TargetFromRaw(raw, tSec, c.Settings, FCmdLag);
}

double TFormPreview::ChemLutAtTime(double tSec) {
    RefreshTargetCache();
    return ::ChemLutAtTime(FTargetCache.Pattern.ChemLut, tSec);
}

double TFormPreview::CalcCC_CV_Current(double tSec) {
    return ::CalcCC_CV_Current(TCcCvParams{SafeStrToF(edtCC_A ? edtCC_A->Text() : "", 1)}, tSec);
}
