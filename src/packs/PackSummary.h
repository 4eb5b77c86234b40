#pragma once
// The texts "Apply Pack" shows for the pack it applies: built from the pack and the slot
// layout alone, so they read the same wherever they are shown.
#include <array>
#include <string>
#include <vector>

#include "packs/uVehiclePackJson.h"

// Above 87.5 kW per slot the source runs on the 800 V bus.
double SlotVoltage(double slotKW);

// The first, short summary: pack, peak power, nominal voltage, power per slot.
std::vector<std::string> PackFirstSummary(const TVehiclePack& p, double slotKW);

// "=== Active Pack ===" with the slot table; sourceNames are the four sources' types and
// nSlots how many slots the pack uses (source 1 is always on).
std::vector<std::string> PackSlotSummary(const TVehiclePack& p, double slotKW,
                                         const std::array<std::string, 4>& sourceNames, int nSlots);

// "=== WQC Metrics ===": grid draw and saving, slot voltage and current, overnight recharge
// of the storage, the pack's identity.
std::vector<std::string> PackGridMetrics(const TVehiclePack& p, double slotKW);
