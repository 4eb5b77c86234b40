#include "power/uWQCStation.h"

double WQCOvernightRechargeHours(double DepletedKWh, double GridKVA, double EtaRT) {
    if (GridKVA <= 0 || EtaRT <= 0) return 0;
    return DepletedKWh / (GridKVA * EtaRT);
}

double WQCGridReductionPct(int NActiveEpumps) {
    if (NActiveEpumps <= 0) return 0;
    return (1 - 100.0 / (NActiveEpumps * 400.0)) * 100;
}
