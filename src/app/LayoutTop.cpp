// Top panel: document panel, export buttons and the two statistics memos.
#include "app/TFormPreview.h"

void TFormPreview::CreateTopPanel(TWinControl* parent) {
    auto* docs = Make<TPanel>(parent, "pnJson");
    docs->Layout = TLayoutKind::Grid;
    // Two buttons a row: narrow enough to leave the statistics memos their width beside it
    // on a small screen.
    docs->Columns = 2;
    docs->Width = 330;
    cbJsonType = Make<TComboBox>(docs, "cbJsonType");
    cbJsonType->Style = TComboStyle::DropDownList;
    cbJsonType->Items().Assign({"Session (.wqsim)", "Pattern (.wqpat)", "Chem (.wqchem)", "Defaults (.wqdef)",
                                "Cal (.wqcal)", "Dist Session (.wqdist)"});
    cbJsonType->SetItemIndex(0);
    cbJsonType->ColumnSpan = 2;
    btnJsonNew = MakeButton(docs, "btnJsonNew", "New Json");
    btnJsonLoad = MakeButton(docs, "btnJsonLoad", "Load Json");
    btnJsonSave = MakeButton(docs, "btnJsonSave", "Save Json");
    btnExportPDF = MakeButton(docs, "btnExportPDF", "Export PDF");
    btnExport = MakeButton(docs, "btnExport", "Export CSV");
    btnExportRunCsv = MakeButton(docs, "btnExportRunCsv", "Export Run CSV");
    btnExportRunCsv->SetHint("The last run's trace as a table: time, current, voltage, SOC, temperature,\r\n"
                             "each source's current and the current's min/max per interval.\r\n"
                             "Available once a run has started.");
    btnExportRunCsv->ShowHint = true;
    btnExportRunCsv->SetEnabled(false);  // nothing to export before the first run

    const TFont mono{"Consolas", 12, clDefault, false};
    MemoSimStats1 = Make<TMemo>(parent, "MemoSimStats1");
    MemoSimStats1->SetFont(mono);
    MemoSimStats2 = Make<TMemo>(parent, "MemoSimStats2");
    MemoSimStats2->SetFont(mono);
    // Column tables: a narrow box scrolls them sideways rather than breaking every line.
    MemoSimStats1->WordWrap = false;
    MemoSimStats2->WordWrap = false;

    odJson = Make<TOpenDialog>("odJson");
    sdJson = Make<TSaveDialog>("sdJson");
}
