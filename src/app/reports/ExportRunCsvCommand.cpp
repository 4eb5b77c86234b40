// "Export Run CSV": the last run's session trace as a table, written where the user chooses.
#include "app/TFormPreview.h"
#include "common/Exceptions.h"
#include "common/NumFormat.h"
#include "common/TextFile.h"
#include "reports/RunCsvExport.h"
#include "reports/uPdfExportDist.h"
#include "ui/Application.h"

TRunCsvColumns TFormPreview::RunCsvColumns() const {
    TRunCsvColumns c;
    c.T = FSessionT;
    c.I = FSessionI;
    c.V = FSessionV;
    c.SOC = FSessionSOC;
    c.Temp = FSessionTemp;
    c.IMin = FSessionIMin;
    c.IMax = FSessionIMax;
    for (int i = 0; i < 4; ++i) c.PSI[i] = FSessionPSI[i];
    c.Count = FSessionCount;
    return c;
}

void TFormPreview::UpdateRunExportButton() {
    // A run has been started and not reset: its trace (so far) can be exported.
    if (btnExportRunCsv) btnExportRunCsv->SetEnabled(FIsRunning || FSessionCount > 0);
}

void TFormPreview::btnExportRunCsvClick() {
    Host& host = TheHost();
    const TRunCsvColumns columns = RunCsvColumns();
    const size_t rows = RunCsvRows(columns);
    if (rows == 0) {
        host.ShowMessage("No run to export yet: start a run first.");
        return;
    }
    TSaveDialog dlg("sdExportRunCsv");
    dlg.Title = "Export Run CSV";
    dlg.Filter = "CSV Files (*.csv)|*.csv";
    dlg.DefaultExt = "csv";
    dlg.FileName = "WQSim_Run_" + TReportDateTime::Now().Stamp() + ".csv";
    if (!host.ExecuteSaveDialog(dlg)) return;
    try {
        WriteFileAtomic(dlg.FileName, BuildRunCsv(columns));
    } catch (const EFileError& e) {
        // The file is replaced atomically: an existing one is left as it was.
        host.MessageDlg(std::string("Run CSV export failed:\r\n") + e.what(), TMsgDlgType::Error, mbOK);
        return;
    }
    host.ShowMessage(Format("Run exported (%d points) to:\r\n%s", int(rows), dlg.FileName));
}
