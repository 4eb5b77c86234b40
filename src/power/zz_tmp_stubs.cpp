// Placeholder so the run controller links while the live-chart refresh is being finished;
// replaced by its real implementation.
#include "app/TFormPreview.h"
void TFormPreview::UpdatePSCharts() {}
