// Placeholders so the run controller links while the live-chart refresh and the step-schedule
// total are being finished; both are replaced by their real implementations.
#include "app/TFormPreview.h"
void TFormPreview::UpdatePSCharts() {}
double TFormPreview::CalcIStepTotal(int) { return 0; }
