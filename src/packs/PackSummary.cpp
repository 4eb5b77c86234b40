#include "packs/PackSummary.h"

#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "power/uWQCStation.h"

double SlotVoltage(double slotKW) { return slotKW >= 87.5 ? 800 : 400; }

std::vector<std::string> PackFirstSummary(const TVehiclePack& p, double slotKW) {
    return {"Pack: " + p.Make + " " + p.ModelName, "EstMaxKW=" + FormatFloat("0", p.EstMaxKW) + " kW",
            "NominalV=" + FormatFloat("0", p.NominalV) + " V", "SlotKW=" + FormatFloat("0.#", slotKW) + " kW each",
            "Share=25% each (all 4 PS active)"};
}

std::vector<std::string> PackSlotSummary(const TVehiclePack& p, double slotKW,
                                         const std::array<std::string, 4>& sourceNames, int nSlots) {
    static const char* const phaseLabels[4] = {"0%", "25%", "50%", "75%"};
    std::vector<std::string> lines = {"=== Active Pack ===",
                                      p.Make + " " + p.ModelName,
                                      p.Trim + "  (" + p.Years + ")",
                                      FormatFloat("0", p.UsableKWh) + " kWh  [" + p.ChemHint + "]",
                                      "",
                                      "Est. max: " + FormatFloat("0", p.EstMaxKW) + " kW",
                                      "PS slots: 4 (all active)",
                                      "Per slot:   " + FormatFloat("0.#", slotKW) + " kW  (25% share)",
                                      "",
                                      "PS  Src    Phase  Status"};
    for (int i = 0; i < 4; ++i) {
        const char* status = (i == 0 || i < nSlots) ? "ON" : "off";
        lines.push_back(Format("PS%d %-6s %s  %s", i + 1, sourceNames[size_t(i)], phaseLabels[i], status));
    }
    return lines;
}

std::vector<std::string> PackGridMetrics(const TVehiclePack& p, double slotKW) {
    const double vmx = SlotVoltage(slotKW);
    const double bessKWh = 0.75 * p.UsableKWh;
    std::vector<std::string> lines = {"=== WQC Metrics ===", "Grid draw:    100 kVA (fixed)",
                                      "Vehicle rcv:  " + FormatFloat("0", p.EstMaxKW) + " kW"};
    if (p.EstMaxKW > 0) lines.push_back("Grid saving:  " + Format("%.1f", (1 - 100 / p.EstMaxKW) * 100) + "%");
    lines.insert(lines.end(),
                 {"", "Nom. voltage: " + FormatFloat("0", vmx) + " V",
                  "I per slot:   " + Format("%.1f", slotKW * 1000 / vmx) + " A", "",
                  "=== Overnight Recharge ===", "BESS cap:     " + Format("%.1f", bessKWh) + " kWh",
                  "Recharge:     " + Format("%.2f", WQCOvernightRechargeHours(bessKWh, 100, 0.92)) + " h", "",
                  "Pack ID: " + p.PackID, "Confidence: " + p.Confidence});
    return lines;
}
