// Top panel: document panel, export buttons and the two statistics memos.
#include "app/TFormPreview.h"

void TFormPreview::CreateTopPanel(TWinControl* parent) {
    auto* docs = Make<TPanel>(parent, "pnJson");
    docs->Layout = TLayoutKind::Grid;
    docs->Columns = 3;
    docs->Width = 330;
    cbJsonType = Make<TComboBox>(docs, "cbJsonType");
    cbJsonType->Style = TComboStyle::DropDownList;
    cbJsonType->Items().Assign({"Session (.wqsim)", "Pattern (.wqpat)", "Chem (.wqchem)", "Defaults (.wqdef)",
                                "Cal (.wqcal)", "Dist Session (.wqdist)"});
    cbJsonType->SetItemIndex(0);
    cbJsonType->ColumnSpan = 3;
    btnJsonNew = Make<TButton>(docs, "btnJsonNew");
    btnJsonNew->SetCaption("New Json");
    btnJsonLoad = Make<TButton>(docs, "btnJsonLoad");
    btnJsonLoad->SetCaption("Load Json");
    btnJsonSave = Make<TButton>(docs, "btnJsonSave");
    btnJsonSave->SetCaption("Save Json");
    btnExportPDF = Make<TButton>(docs, "btnExportPDF");
    btnExportPDF->SetCaption("Export PDF");
    btnExport = Make<TButton>(docs, "btnExport");
    btnExport->SetCaption("Export CSV");

    const TFont mono{"Consolas", 12, clDefault, false};
    MemoSimStats1 = Make<TMemo>(parent, "MemoSimStats1");
    MemoSimStats1->SetFont(mono);
    MemoSimStats2 = Make<TMemo>(parent, "MemoSimStats2");
    MemoSimStats2->SetFont(mono);

    odJson = Make<TOpenDialog>("odJson");
    sdJson = Make<TSaveDialog>("sdJson");
}
