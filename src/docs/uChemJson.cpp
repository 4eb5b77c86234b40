#include "docs/uChemJson.h"

std::unique_ptr<TChemRoot> TChemRoot::CreateDefaultLFP() {
    auto c = std::make_unique<TChemRoot>();
    c->FChemistry = "LFP_21700";
    TCellParams& cell = *c->FCell;
    cell.FNominalV = 3.2;
    cell.FCapacityAh = 5.0;
    cell.FRInternal_mOhm = 18.0;
    cell.FMass_g = 70.0;
    cell.FHeatCap_J_per_gK = 0.9;
    TSeiModel& sei = *c->FSeiModel;
    sei.FRateBase = 1E-11;
    sei.FActivationEnergy_eV = 0.45;
    sei.FScaleToNm = 22.0;
    sei.FAlphaOver = 0.1;
    sei.FGammaCurrent = 1.0;
    sei.FRefArea_cm2 = 5.0;
    sei.FPlatingThresh_V = 3.0;
    c->FThermal->FMaxTemp_C = 55.0;
    c->FThermal->FAmbient_C = 25.0;
    c->FThermal->FHConv_W_per_K = 2.2;
    c->FLimits->FVMin_V = 1.0;
    c->FLimits->FVMax_V = 4.3;
    c->FLimits->FIMax_A = 10.0;
    return c;
}
