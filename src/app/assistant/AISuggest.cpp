// "AI Suggest Pattern": asks the language model for a pattern for the applied pack, the
// charging mode and the source shares, and applies its JSON answer to the window.
#include <nlohmann/json.hpp>

#include <cmath>

#include "app/TFormPreview.h"
#include "assistant/uClaudeAPI.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/Application.h"

namespace {

constexpr const char* kSuggestSystemPrompt =
    "You are a Ondrix Charging (WQC) system engineer. WQC uses multiple Power Sources (PS) with phase-shifted "
    "pulsed patterns.\n"
    "\n"
    "CRITICAL RULES -- follow EXACTLY, no exceptions:\n"
    "1. i_step: per-PS current in MINUTES. Format: \"0,0; 0.3,<cc_A>\" -- 2 points only, NO CV.\n"
    "2. cc_A = total_pack_max / num_active_ps. Do NOT reduce.\n"
    "3. i_max_a in params must equal cc_A.\n"
    "4. PHASE OFFSETS -- use EXACTLY these values based on WQC Mode in the prompt:\n"
    "   \"Grid Decoupling\" -> ps1=0, ps2=25, ps3=50, ps4=75\n"
    "   \"WQC Pulsed\"      -> ps1=0, ps2=5,  ps3=10, ps4=15\n"
    "   \"Mega Charge\"     -> ps1=0, ps2=0,  ps3=0,  ps4=0\n"
    "   NEVER use 0/25/50/75 for WQC Pulsed or Mega Charge modes.\n"
    "5. Return ONLY valid JSON. No markdown. No text outside the reason field.";

constexpr const char* kSuggestUserFormat =
    "Vehicle: %s %s %s | %.0f kWh | %s chemistry\n"
    "Max charge: %.0f kW at %.0f V  (I_max=%.0f A total)\n"
    "SoC window: %.0f%% -> %.0f%%\n"
    "WQC Mode: %s\n"
    "PS Power shares: PS1=%.0f%% PS2=%.0f%% PS3=%.0f%% PS4=%.0f%%\n"
    "Per-PS current limit: %.0f A  (C-rate=%.1f)\n"
    "\n"
    "RULES (follow exactly, no creativity):\n"
    "Task 1 -- Pattern selection by chemistry (pattern shape never changes for Mega Charge):\n"
    "  LFP/LFP-BL -> Superpulse, 20Hz, iMin=12%% of per-PS-limit, iMax=95%% of per-PS-limit\n"
    "  NCA/NCMA   -> Sinusoidal, 2Hz,  iMin=64%% of per-PS-limit, iMax=100%% of per-PS-limit\n"
    "  NMC/NMC811 -> Trapezoid,  10Hz, iMin=10%% of per-PS-limit, iMax=88%% of per-PS-limit\n"
    "  LTO/LMO    -> Superpulse, 50Hz, iMin=8%%  of per-PS-limit, iMax=100%% of per-PS-limit\n"
    "  Other      -> Trapezoid,  8Hz,  iMin=10%% of per-PS-limit, iMax=85%% of per-PS-limit\n"
    "  NOTE: For Mega Charge mode, same pattern type but iMax = per-PS-limit (%.0fA)\n"
    "\n"
    "Task 2 -- Phase offsets (PERCENT). Current WQC Mode: %s\n"
    "  Use EXACTLY: Grid Decoupling->0/25/50/75 | WQC Pulsed->0/5/10/15 | Mega Charge->0/0/0/0\n"
    "\n"
    "Task 3 -- IStep: \"0,0; 0.3,%.0f\"  (per-PS limit, no CV phase)\n"
    "\n"
    "Reply ONLY with JSON:\n"
    "{\"pattern\":\"<type>\",\n"
    "\"params\":{\"i_min_a\":<n>,\"i_max_a\":<n>,\"freq_hz\":<n>,\"rise_ms\":<n>,\"top_ms\":<n>,\"fall_ms\":<n>,"
    "\"base_ms\":<n>},\n"
    "\"phase_pct\":{\"ps1\":0,\"ps2\":<n>,\"ps3\":<n>,\"ps4\":<n>},\n"
    "\"i_step\":\"0,0; 0.3,%.0f\",\n"
    "\"reason\":\"<one sentence>\"}";

// A member of the answer: absent, null or of another type gives the default.
double Num(const nlohmann::json& obj, const char* key, double def) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return def;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : def;
}

std::string Str(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return (it != obj.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// The first n characters (code points, so a character is never cut in half).
std::string FirstChars(const std::string& s, size_t n) {
    size_t i = 0;
    for (size_t count = 0; i < s.size() && count < n; ++count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}

}  // namespace

void TFormPreview::btnAISuggestClick() {
    if (!FPackLoaded) btnApplyPackClick();
    if (!FPackLoaded) {
        MemoAIStatus->SetText("! Apply a pack first.");
        return;
    }
    const double initSOC = SafeStrToF(edInitSOC->Text(), 20);
    const double targetSOC = SafeStrToF(edTargetSOC->Text(), 80);
    const double vNom = PackVoltageOr400(FActivePack);
    const double iPackMax = PackPeakCurrentA(FActivePack);

    if (!BeginAssistantRequest(btnAISuggest, "... AI thinking...")) return;

    double share[4];
    for (int i = 0; i < 4; ++i) share[i] = SafeStrToF(edPSShare[i] ? edPSShare[i]->Text() : "", 25);
    const std::string mode = cbWQCMode ? cbWQCMode->Text() : "WQC Pulsed";
    // Always four sources, whichever are enabled.
    double iPerPS = iPackMax / 4;
    if (cbWQCMode && cbWQCMode->ItemIndex() == 2) iPerPS *= FMegaCRate;

    const TVehiclePack& P = FActivePack;
    const std::string user =
        Format(kSuggestUserFormat, P.Make, P.ModelName, P.Trim, P.UsableKWh, P.ChemHint, P.EstMaxKW, vNom, iPackMax,
               initSOC, targetSOC, mode, share[0], share[1], share[2], share[3], iPerPS, FMegaCRate, iPerPS, mode,
               iPerPS, iPerPS);

    TClaudeAPI api(FClaudeConfig, FAssistantGate.Get());
    api.AskAsync(kSuggestSystemPrompt, user, [this, iPackMax](const std::string& answer, const std::string& error) {
        Application().Dispatch([&] { AISuggestAnswer(answer, error, iPackMax); });
    });
}

void TFormPreview::AISuggestAnswer(const std::string& answer, const std::string& error, double iPackMax) {
    btnAISuggest->SetEnabled(true);
    if (!error.empty()) {
        MemoAIStatus->SetText("! " + error);
        return;
    }

    std::string text = Trim(answer);
    if (text.starts_with("```")) {
        text = ReplaceAll(text, "```json", "");
        text = Trim(ReplaceAll(text, "```", ""));
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        MemoAIStatus->SetText("! Parse error: " + FirstChars(answer, 80));
        return;
    }
    // An answer without the members below ends here, keeping what was applied so far.
    if (!root.is_object()) return;
    const std::string pattern = Str(root, "pattern");
    const std::string reason = Str(root, "reason");
    auto params = root.find("params");
    if (params == root.end() || !params->is_object()) return;
    ApplyAIPattern(pattern, Num(*params, "i_min_a", 0), Num(*params, "i_max_a", iPackMax),
                   Num(*params, "freq_hz", 5), Num(*params, "rise_ms", 10), Num(*params, "top_ms", 150),
                   Num(*params, "fall_ms", 10), Num(*params, "base_ms", 50));
    DrawReferenceWave();
    // The suggestion went into the pattern tabs, but a loaded template still plays: say so,
    // or the suggestion seems to change nothing.
    if (TemplatePlaysOnEveryTab())
        SetStatusText("Suggestion applied to the pattern tabs; template " + TemplateName() +
                      " still plays (Unload template to play the suggestion)");
    btnCalcChargeClick();

    auto phases = root.find("phase_pct");
    if (phases == root.end() || !phases->is_object()) return;
    static const char* const keys[4] = {"ps1", "ps2", "ps3", "ps4"};
    double phase[4];
    for (int i = 0; i < 4; ++i) {
        phase[i] = Num(*phases, keys[i], PHASE_OFFSETS[size_t(i)]);
        if (edPSPhase[i]) edPSPhase[i]->SetText(FormatFloat("0.#", phase[i]));
    }

    const std::string step = Str(root, "i_step");
    if (!step.empty() && edtIStep) edtIStep->SetText(step);

    MemoAIStatus->SetText(Format("OK AI: %s | %s\r\nPhase: PS1=%.0f%% PS2=%.0f%% PS3=%.0f%% PS4=%.0f%%\r\nIStep: %s",
                                 pattern, reason, phase[0], phase[1], phase[2], phase[3],
                                 step.empty() ? std::string("(not provided)") : step));
}
