// "AI Analyze Results": sends the measured profile of the last run to the language model
// and shows its post-run analysis.
#include <algorithm>
#include <span>

#include "app/TFormPreview.h"
#include "assistant/RunProfile.h"
#include "assistant/uClaudeAPI.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "ui/Application.h"

namespace {

constexpr const char* kAnalyzeSystemPrompt =
    "You are an expert in Ondrix Charging (WQC) technology for electric vehicles. Your task is POST-RUN analysis of "
    "actual simulation results. Evaluate the measured current profile, crest factor, ripple, and PS configuration. "
    "Do NOT suggest new patterns -- analyze what already ran and give numeric feedback.";

constexpr const char* kAnalyzeUserFormat =
    "=== Ondrix WQC Simulation Results -- POST-RUN ANALYSIS ===\n"
    "Vehicle: %s %s | %.0f kWh | %s | %.0f V nominal\n"
    "WQC Mode: %s | Pattern: %s\n"
    "SOC: %.0f%% -> %.0f%% | Session: %.0f s (%.1f min)\n"
    "\n"
    "--- Measured Current Profile ---\n"
    "I_avg  = %.1f A\n"
    "I_peak = %.1f A\n"
    "I_min  = %.1f A\n"
    "I_rms  = %.1f A\n"
    "Crest factor = %.2f  (1.0=DC, 1.41=sine, >2=aggressive)\n"
    "Ripple = %.0f%%\n"
    "\n"
    "--- Energy ---\n"
    "V_avg  = %.1f V\n"
    "Est. energy delivered = %.2f kWh\n"
    "\n"
    "--- PS Configuration Used ---\n"
    "%s\n"
    "I Step profile: %s\n"
    "\n"
    "Please provide POST-RUN analysis (NOT pattern suggestions):\n"
    "1. Evaluate the crest factor and ripple -- is this profile safe for this chemistry?\n"
    "2. Estimate SEI growth impact vs conventional CC/CV based on the measured I profile.\n"
    "3. Was the time-shift configuration effective? Any phase overlap issues?\n"
    "4. Grid impact: peak demand, BESS utilization efficiency.\n"
    "5. One specific numeric recommendation to improve the next run.\n"
    "\n"
    "Be concise, data-driven, and specific to these measured values.";

}  // namespace

void TFormPreview::btnAnalyzeResultsClick() {
    if (!FPackLoaded) {
        MemoAIStatus->SetText("! Run a simulation first.");
        return;
    }
    if (FSessionCount < 10) {
        MemoAIStatus->SetText("! No simulation data. Press Start first.");
        return;
    }
    if (!BeginAssistantRequest(btnAnalyzeResults, "Analyzing...")) return;

    // The planned session length, not the simulated time reached.
    const double sessionSec = FTotalSecs;
    const std::string pattern = (PcParams && PcParams->ActivePage()) ? PcParams->ActivePage()->Caption() : "Unknown";
    const std::string mode = cbWQCMode ? cbWQCMode->Text() : "WQC Pulsed";

    const size_t n = std::min({size_t(FSessionCount), FSessionI.size(), FSessionV.size()});
    const TRunProfile p = MeasureRunProfile(std::span(FSessionI).first(n), std::span(FSessionV).first(n));
    // The run is analysed with the pack it ran with, whatever is applied now.
    const TVehiclePack& pack = FRunScope.Recorded ? FRunScope.Pack : FActivePack;
    const double energy = p.IAvg * pack.NominalV * sessionSec / 3600000.0;

    // "shift" is the phase offset in percent of the period, labelled "ms" in the prompt.
    std::string config;
    if (FPSEngine)
        for (int i = 0; i < 4; ++i) {
            const TPSConfig c = FPSEngine->GetConfig(i);
            config += Format("PS%d: share=%.0f%% shift=%.0fms | ", i + 1, c.SharePct, c.PhasePct);
        }

    const double initSOC = SafeStrToF(edInitSOC->Text(), 20);
    const double targetSOC = SafeStrToF(edTargetSOC->Text(), 80);
    const std::string step = edtIStep ? edtIStep->Text() : "N/A";

    std::string user = Format(kAnalyzeUserFormat, pack.Make, pack.ModelName, pack.UsableKWh, pack.ChemHint,
                              pack.NominalV, mode, pattern, initSOC, targetSOC, sessionSec, sessionSec / 60, p.IAvg,
                              p.IPeak, p.IMin, p.IRms, p.Crest, p.Ripple, p.VAvg, energy, config, step);
    // A run that did not charge the window it names says so, so the comparison with CC/CV
    // is not read from a window it never covered.
    const std::string reason = RunScopeReason(FRunScope, pack, initSOC, targetSOC, FSimSOC * 100);
    if (!reason.empty()) user = InsertRunScopeLine(user, reason);

    TClaudeAPI api(FClaudeConfig, FAssistantGate.Get());
    api.AskAsync(kAnalyzeSystemPrompt, user, [this](const std::string& answer, const std::string& error) {
        Application().Dispatch([&] { AIAnalyzeAnswer(answer, error); });
    });
}

void TFormPreview::AIAnalyzeAnswer(const std::string& answer, const std::string& error) {
    btnAnalyzeResults->SetEnabled(true);
    if (!error.empty()) {
        MemoAIStatus->SetText("Error: " + error);
        return;
    }
    MemoAIStatus->Lines().Clear();
    MemoAIStatus->SetText(answer);
}
