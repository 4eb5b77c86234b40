// Pattern preview of the active tab. The full preview is built on the shape engine.
#include "app/TFormPreview.h"

void TFormPreview::DrawReferenceWave() {
    if (!FSeriesReady || !FSerWaveRef || !chWave) return;
}
