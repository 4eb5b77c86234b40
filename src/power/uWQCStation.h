#pragma once
// Station formulas of the WQC method.

// Hours the grid needs to refill DepletedKWh of storage at GridKVA with round-trip
// efficiency EtaRT; 0 when either is not positive.
double WQCOvernightRechargeHours(double DepletedKWh, double GridKVA, double EtaRT);

// Percent by which one 100 kVA grid connection undercuts NActiveEpumps conventional 400 kVA
// chargers; 0 for no Epump.
double WQCGridReductionPct(int NActiveEpumps);
