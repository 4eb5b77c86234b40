#pragma once
// The charge-time calculator's inputs as the window holds them; shared by "Calc Charge Time"
// and by tools that want the result record of a finished run rather than the memo text.
#include "packs/uChargeCalc.h"

class TFormPreview;

TChargeCalcInput ChargeCalcInputOf(const TFormPreview& f);
