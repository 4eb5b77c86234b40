// Target current of the window: the active tab's shape through the schedule, ramp, lag,
// rescaling and clamp stages. The settings are parsed once and re-read only when a control
// changes (UiVersion moves); the run engine takes its copy from here.
#include "app/TFormPreview.h"
#include "common/NumParse.h"
#include "ui/EditValues.h"

void TFormPreview::RefreshTargetCache() {
    TTargetCache& c = FTargetCache;
    if (c.UiVersion != FUiVersion) {
        c.UiVersion = FUiVersion;
        ++c.Generation;
        c.Source.Pattern = ReadPatternSettings(false);
        c.NoPage = !PcParams || !PcParams->ActivePage();
        // The chemistry kind of the document panel plays the template on every tab.
        c.ForceChemLut = CurrentJsonKind() == jkChem;

        TTargetSettings& s = c.Source.Settings;
        if (!edtIStep || !ParseISteps(edtIStep->Text(), s.Steps)) s.Steps.clear();
        const double ru = EditF(edtRU, 60);
        const double rd = EditF(edtRD, 60);
        s.StepTauUpS = StepRampTauS(ru);
        s.StepTauDnS = StepRampTauS(rd);
        s.RampUpS = ru;
        s.RampDnS = rd;
        TCheckBox* ramp = GetIRampCheck();
        s.RampOn = ramp && ramp->Checked();
        s.ActiveSources = ActivePSCount();
        s.RespMs = EditF(edtFs, 0);
        c.MeanValid = false;
    }
    // The template's scale, cycle and table and the run's limits live outside the controls.
    // The version covers replaced or edited tables; the other keys catch plain assignments.
    if (!c.MeanValid || c.ChemVersion != FChemVersion || c.ChemValid != FChemValid || c.LutData != FChemLUT.data() ||
        c.LutSize != FChemLUT.size() || c.ChemImin != FChemImin || c.ChemImax != FChemImax ||
        c.ChemCycleMs != FChemCycleMs || c.Imax != ImaxLim || c.RefAvg != FrefAvgA) {
        ++c.Generation;
        TChemLutParams& lut = c.Source.Pattern.ChemLut;
        // The edits' defaults come from the template, so re-read them with its current values.
        lut.Lo = EditF(EdLUTMin, FChemImin);
        lut.Hi = EditF(EdLUTMax, FChemImax);
        lut.CycleMs = ResolveLutCycleMs(FChemCycleMs, EditF(EdLUTDur, FChemCycleMs));
        c.Source.Settings.MeanA = RescaleMeanA(FChemValid, FChemLUT, lut.Lo, lut.Hi, ImaxLim, FrefAvgA).ToDouble();
        c.ChemVersion = FChemVersion;
        c.ChemValid = FChemValid;
        c.LutData = FChemLUT.data();
        c.LutSize = FChemLUT.size();
        c.ChemImin = FChemImin;
        c.ChemImax = FChemImax;
        c.ChemCycleMs = FChemCycleMs;
        c.Imax = ImaxLim;
        c.RefAvg = FrefAvgA;
        c.MeanValid = true;
    }
    c.Source.Pattern.ChemLut.Valid = FChemValid;
    c.Source.Pattern.ChemLut.Table = FChemLUT;
    c.Source.Settings.TotalSecs = FTotalSecs;
    c.Source.Settings.IminLim = IminLim;
    c.Source.Settings.ImaxLim = ImaxLim;
    c.Source.NoShape = c.NoPage && !(c.ForceChemLut && FChemValid);
    c.Source.UseChemLut = !c.Source.NoShape && c.ForceChemLut && FChemValid;
}

double TFormPreview::CurrentAtTime(double tSec) {
    RefreshTargetCache();
    return FTargetCache.Source.At(tSec, FCmdLag);
}

double TFormPreview::ChemLutAtTime(double tSec) {
    RefreshTargetCache();
    return ::ChemLutAtTime(FTargetCache.Source.Pattern.ChemLut, tSec);
}
