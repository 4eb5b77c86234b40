// "Export CSV": the reference wave as a table and the two preview charts as bitmaps in a
// fixed folder under the user's documents, overwriting the previous export.
#include <algorithm>

#include "app/TFormPreview.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "reports/ChartImages.h"
#include "reports/CsvExport.h"
#include "ui/Application.h"

void TFormPreview::btnExportClick() {
    Host& host = TheHost();
    const std::string dir = PathCombine(host.DocumentsDir(), "wq_preview_export");
    // File errors are not caught here: the window's error display shows their message, and
    // every file is replaced atomically, so a failure leaves the previous export intact.
    ForceDirectories(dir);
    if (chWave) SaveChartBitmapFile(host, *chWave, PathCombine(dir, "wave.bmp"));
    if (chTotal) SaveChartBitmapFile(host, *chTotal, PathCombine(dir, "I.bmp"));
    WriteFileAtomic(PathCombine(dir, "preview.csv"), BuildPreviewCsv(FWave, std::max(FFs, 1.0)));
    host.ShowMessage("Export ok: " + dir);
}
