// "Export PDF": asks for a file name, computes the report's figures from the window and
// writes the three-page session report.
#include "app/TFormPreview.h"
#include "reports/ReportMetrics.h"
#include "reports/uPdfExportDist.h"
#include "ui/Application.h"
#include "ui/EditValues.h"

TReportInputs TFormPreview::GatherReportInputs() {
    TReportInputs in;
    in.PackLoaded = FPackLoaded;
    in.Pack = FActivePack;
    in.InitSOC = EditF(edInitSOC, 20);
    in.TargetSOC = EditF(edTargetSOC, 80);
    in.WQCMode = cbWQCMode ? cbWQCMode->ItemIndex() : 0;
    in.WQCModeName = cbWQCMode ? cbWQCMode->Text() : "WQC Pulsed";
    TTabSheet* page = PcParams ? PcParams->ActivePage() : nullptr;
    in.PatternType = page ? page->Caption() : "Sinusoidal";
    in.MegaCRate = FMegaCRate;
    in.FreqHz = GetPatternFreqHzFromUI();
    in.IminLim = IminLim;
    in.ImaxLim = ImaxLim;
    in.LUTMin = EditF(EdLUTMin, FChemImin);
    in.LUTMax = EditF(EdLUTMax, FChemImax);
    in.LUTDur = EditF(EdLUTDur, FChemCycleMs);
    // The default phases put the four sources a quarter apart (0, 25, 50, 75), and the default
    // share of 25 for each splits the output evenly across four.
    const double phaseDefaults[4] = {0, 25, 50, 75};
    for (int i = 0; i < 4; ++i) {
        in.Phases[i] = EditF(edPSPhase[i], phaseDefaults[i]);
        in.Shares[i] = EditF(edPSShare[i], 25);
    }
    in.NActive = ActivePSCount();
    // A run made with another pack is not reported as this pack's.
    if (!FRunScope.Recorded || RunOfPack(FRunScope, FActivePack)) {
        in.SimT = FSimT;
        in.SimSOC = FSimSOC;
        in.SessionCount = FSessionCount;
        in.SessionT = FSessionT;
        in.SessionI = FSessionI;
    }
    // The run scope is passed on even when the session figures above were withheld.
    in.Run = FRunScope;
    in.ChemValid = FChemValid;
    in.ChemLUT = FChemLUT;
    in.ChemImin = FChemImin;
    in.ChemImax = FChemImax;
    in.ChemCycleMs = FChemCycleMs;
    in.IStepText = edtIStep ? edtIStep->Text() : "0,0; 0.3,156";
    in.Now = TReportDateTime::Now();
    return in;
}

void TFormPreview::btnExportPDFClick() {
    Host& host = TheHost();
    // The report needs an applied pack, so nothing is asked or computed without one.
    if (!FPackLoaded) {
        host.ShowMessage("Please apply a pack first.");
        return;
    }
    TSaveDialog dlg("sdExportPDF");
    dlg.Title = "Export WQC Report PDF";
    dlg.Filter = "PDF Files (*.pdf)|*.pdf";
    dlg.DefaultExt = "pdf";
    dlg.FileName = "WQSim_RizadiRero_" + TReportDateTime::Now().Stamp() + ".pdf";
    // If the chosen name already exists, the file is replaced without a confirmation prompt.
    dlg.OverwritePrompt = false;
    if (!host.ExecuteSaveDialog(dlg)) return;

    // The figures are gathered only after a file name is confirmed, so a cancelled dialog computes
    // nothing.
    const TDistPdfMetrics m = ComputeReportMetrics(GatherReportInputs());
    TReportCharts charts;
    charts.Total = chTotal;
    const TChart* ps[4] = {chPS1, chPS2, chPS3, chPS4};
    for (int i = 0; i < 4; ++i) charts.PS[i] = ps[i];
    charts.OCV = chOCV;
    charts.Temp = chT;
    bool ok = false;
    {
        TBusyCursor busy(host);  // back to normal also when the writer raises
        ok = TDistPdfExporter::ExportToPdf(host, dlg.FileName, m, charts, "", "");
    }
    host.ShowMessage(ok ? "PDF report saved to:\r\n" + dlg.FileName : "PDF export failed.");
}

// btnExport, btnExportPDF and btnExportRunCsv must all exist before this runs, since each is
// dereferenced without a check.
void TFormPreview::BindReportHandlers() {
    btnExport->OnClick = [this] { btnExportClick(); };
    btnExportPDF->OnClick = [this] { btnExportPDFClick(); };
    btnExportRunCsv->OnClick = [this] { btnExportRunCsvClick(); };
}
