#pragma once
// The chemistry document (.wqchem, schema "wq-chem-1.0"). Its numbers are stored and
// edited only; all default to 0 and CreateDefaultLFP gives the LFP 21700 preset.
#include <memory>
#include <string>

#include "docs/uJsonBase.h"

class TCellParams {
public:
    double FNominalV = 0.0;           // V
    double FCapacityAh = 0.0;         // Ah
    double FRInternal_mOhm = 0.0;     // mOhm
    double FMass_g = 0.0;             // g
    double FHeatCap_J_per_gK = 0.0;   // J/(g K)
    double FNmPerAh = 0.0;            // nm/Ah
    double FRateBase = 0.0;
    // Copies of the SEI model's values; the preset leaves them at 0.
    double FActivationEnergy_eV = 0.0;
    double FScaleToNm = 0.0;
    double FPlatingThresh_V = 0.0;
    double FAlphaOver = 0.0;
    double FGammaCurrent = 0.0;
    double FRefArea_cm2 = 0.0;
    double FTargetSeiNmRef = 0.0;     // nm

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FNominalV", s.FNominalV);
        v("FCapacityAh", s.FCapacityAh);
        v("FRInternal_mOhm", s.FRInternal_mOhm);
        v("FMass_g", s.FMass_g);
        v("FHeatCap_J_per_gK", s.FHeatCap_J_per_gK);
        v("FNmPerAh", s.FNmPerAh);
        v("FRateBase", s.FRateBase);
        v("FActivationEnergy_eV", s.FActivationEnergy_eV);
        v("FScaleToNm", s.FScaleToNm);
        v("FPlatingThresh_V", s.FPlatingThresh_V);
        v("FAlphaOver", s.FAlphaOver);
        v("FGammaCurrent", s.FGammaCurrent);
        v("FRefArea_cm2", s.FRefArea_cm2);
        v("FTargetSeiNmRef", s.FTargetSeiNmRef);
    }
    JSON_PROPERTY(nominal_v, FNominalV)
    JSON_PROPERTY(capacity_ah, FCapacityAh)
    JSON_PROPERTY(r_internal_mohm, FRInternal_mOhm)
    JSON_PROPERTY(mass_g, FMass_g)
    JSON_PROPERTY(heat_capacity_j_per_gk, FHeatCap_J_per_gK)
    JSON_PROPERTY(nm_per_ah, FNmPerAh)
    JSON_PROPERTY(rate_base, FRateBase)
    JSON_PROPERTY(target_sei_nm_ref, FTargetSeiNmRef)
};

class TSeiModel {
public:
    double FRateBase = 0.0;
    double FActivationEnergy_eV = 0.0;  // eV
    double FScaleToNm = 0.0;
    double FAlphaOver = 0.0;
    double FGammaCurrent = 0.0;
    double FRefArea_cm2 = 0.0;          // cm²
    double FPlatingThresh_V = 0.0;      // V

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FRateBase", s.FRateBase);
        v("FActivationEnergy_eV", s.FActivationEnergy_eV);
        v("FScaleToNm", s.FScaleToNm);
        v("FAlphaOver", s.FAlphaOver);
        v("FGammaCurrent", s.FGammaCurrent);
        v("FRefArea_cm2", s.FRefArea_cm2);
        v("FPlatingThresh_V", s.FPlatingThresh_V);
    }
    JSON_PROPERTY(rate_base, FRateBase)
    JSON_PROPERTY(activation_energy_ev, FActivationEnergy_eV)
    JSON_PROPERTY(scale_to_nm, FScaleToNm)
    JSON_PROPERTY(alpha_over, FAlphaOver)
    JSON_PROPERTY(gamma_current, FGammaCurrent)
    JSON_PROPERTY(ref_area_cm2, FRefArea_cm2)
    JSON_PROPERTY(plating_thresh_v, FPlatingThresh_V)
};

class TThermalParams {
public:
    double FMaxTemp_C = 0.0;      // °C
    double FAmbient_C = 0.0;      // °C
    double FHConv_W_per_K = 0.0;  // W/K

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FMaxTemp_C", s.FMaxTemp_C);
        v("FAmbient_C", s.FAmbient_C);
        v("FHConv_W_per_K", s.FHConv_W_per_K);
    }
    JSON_PROPERTY(max_temp_c, FMaxTemp_C)
    JSON_PROPERTY(ambient_c, FAmbient_C)
    JSON_PROPERTY(h_conv_w_per_k, FHConv_W_per_K)
};

class TLimits {
public:
    double FVMin_V = 0.0;  // V
    double FVMax_V = 0.0;  // V
    double FIMax_A = 0.0;  // A

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FVMin_V", s.FVMin_V);
        v("FVMax_V", s.FVMax_V);
        v("FIMax_A", s.FIMax_A);
    }
    JSON_PROPERTY(v_min_v, FVMin_V)
    JSON_PROPERTY(v_max_v, FVMax_V)
    JSON_PROPERTY(i_max_a, FIMax_A)
};

inline constexpr const char* CHEM_SCHEMA = "wq-chem-1.0";
inline constexpr const char* CHEM_VERSION = "1.0.0";

class TChemRoot {
public:
    std::string FSchema = CHEM_SCHEMA;
    std::string FVersion = CHEM_VERSION;
    std::string FChemistry;  // chemistry label
    std::unique_ptr<TCellParams> FCell = std::make_unique<TCellParams>();
    std::unique_ptr<TSeiModel> FSeiModel = std::make_unique<TSeiModel>();
    std::unique_ptr<TThermalParams> FThermal = std::make_unique<TThermalParams>();
    std::unique_ptr<TLimits> FLimits = std::make_unique<TLimits>();

    static std::unique_ptr<TChemRoot> CreateDefaultLFP();

    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FVersion", s.FVersion);
        v("FChemistry", s.FChemistry);
        v("FCell", s.FCell);
        v("FSeiModel", s.FSeiModel);
        v("FThermal", s.FThermal);
        v("FLimits", s.FLimits);
    }
    JSON_PROPERTY(schema, FSchema)
    JSON_PROPERTY(version, FVersion)
    JSON_PROPERTY(chemistry, FChemistry)
    JSON_PROPERTY(cell, FCell)
    JSON_PROPERTY(sei_model, FSeiModel)
    JSON_PROPERTY(thermal, FThermal)
    JSON_PROPERTY(limits, FLimits)
};
