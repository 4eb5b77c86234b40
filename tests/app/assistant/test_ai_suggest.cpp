// "AI Suggest Pattern" end to end against the loopback stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/assistant/AssistantWindow.h"
#include "support/TestPaths.h"

namespace {

// Compared byte for byte with the first request's system text. It must stay plain ASCII, since the
// body check below rejects any other byte.
const char* const kSystemPrompt =
    "You are a Ondrix Charging (WQC) system engineer. WQC uses multiple Power Sources (PS) with phase-shifted pulsed patterns.\n"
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

// 152 kW at 400 V is 380 A; a quarter of it times the mode's C-rate 1.6 is 152 A per source.
const char* const kUserPromptMega =
    "Vehicle: Nova Lumen LR | 77 kWh | NMC chemistry\n"
    "Max charge: 152 kW at 400 V  (I_max=380 A total)\n"
    "SoC window: 20% -> 80%\n"
    "WQC Mode: Mega Charge Aggressive (High C-rate)\n"
    "PS Power shares: PS1=40% PS2=30% PS3=20% PS4=10%\n"
    "Per-PS current limit: 152 A  (C-rate=1.6)\n"
    "\n"
    "RULES (follow exactly, no creativity):\n"
    "Task 1 -- Pattern selection by chemistry (pattern shape never changes for Mega Charge):\n"
    "  LFP/LFP-BL -> Superpulse, 20Hz, iMin=12% of per-PS-limit, iMax=95% of per-PS-limit\n"
    "  NCA/NCMA   -> Sinusoidal, 2Hz,  iMin=64% of per-PS-limit, iMax=100% of per-PS-limit\n"
    "  NMC/NMC811 -> Trapezoid,  10Hz, iMin=10% of per-PS-limit, iMax=88% of per-PS-limit\n"
    "  LTO/LMO    -> Superpulse, 50Hz, iMin=8%  of per-PS-limit, iMax=100% of per-PS-limit\n"
    "  Other      -> Trapezoid,  8Hz,  iMin=10% of per-PS-limit, iMax=85% of per-PS-limit\n"
    "  NOTE: For Mega Charge mode, same pattern type but iMax = per-PS-limit (152A)\n"
    "\n"
    "Task 2 -- Phase offsets (PERCENT). Current WQC Mode: Mega Charge Aggressive (High C-rate)\n"
    "  Use EXACTLY: Grid Decoupling->0/25/50/75 | WQC Pulsed->0/5/10/15 | Mega Charge->0/0/0/0\n"
    "\n"
    "Task 3 -- IStep: \"0,0; 0.3,152\"  (per-PS limit, no CV phase)\n"
    "\n"
    "Reply ONLY with JSON:\n"
    "{\"pattern\":\"<type>\",\n"
    "\"params\":{\"i_min_a\":<n>,\"i_max_a\":<n>,\"freq_hz\":<n>,\"rise_ms\":<n>,\"top_ms\":<n>,\"fall_ms\":<n>,\"base_ms\":<n>},\n"
    "\"phase_pct\":{\"ps1\":0,\"ps2\":<n>,\"ps3\":<n>,\"ps4\":<n>},\n"
    "\"i_step\":\"0,0; 0.3,152\",\n"
    "\"reason\":\"<one sentence>\"}";

// Returns the four phase edits in PS order, so a whole set can be compared in one check.
std::vector<std::string> Phases(const TFormPreview& f) {
    return {f.edPS1Phase->Text(), f.edPS2Phase->Text(), f.edPS3Phase->Text(), f.edPS4Phase->Text()};
}

}  // namespace

class AISuggest : public AssistantWindow {};

// Mode index 2, FMegaCRate 1.6 and shares 40/30/20/10 produce the Mega Charge lines of
// kUserPromptMega. Phases start at 7, so every value the answer writes or defaults becomes
// visible.
TEST_F(AISuggest, FencedAnswerIsAppliedAndThePromptsAreExact) {
    ConfigureAssistant();
    ApplyTestPack();
    f->cbWQCMode->SetItemIndex(2);
    f->FMegaCRate = 1.6;
    const char* shares[4] = {"40", "30", "20", "10"};
    for (int i = 0; i < 4; ++i) f->edPSShare[i]->SetText(shares[i]);
    for (TEdit* e : f->edPSPhase) e->SetText("7");
    // The JSON follows leading blanks inside a lowercase ```json fence, which must be stripped
    // before parsing; phase_pct holds only ps2.
    server->Answer(200, LoopbackServer::TextReply(
                            "  ```json\n{\"pattern\":\"Trapezoid\",\"params\":{\"i_min_a\":9.5,\"i_max_a\":93.75,"
                            "\"freq_hz\":10,\"rise_ms\":5,\"top_ms\":120,\"fall_ms\":6,\"base_ms\":34},"
                            "\"phase_pct\":{\"ps2\":10},\"i_step\":\"0,0; 0.3,95\",\"reason\":\"NMC rule\"}\n```\n"));

    // Click shows the waiting text and disables the button; nothing is applied until the host loop
    // delivers the answer.
    f->btnAISuggest->Click();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"... AI thinking..."});
    EXPECT_FALSE(f->btnAISuggest->Enabled());
    ASSERT_TRUE(PumpUntil(host, [&] { return f->btnAISuggest->Enabled(); }));

    // A Trapezoid answer selects the trapezoid tab and writes i_min_a, i_max_a and the four times
    // there in shortest form (9.5, 93.75). freq_hz has no field on that tab.
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsTrap);
    EXPECT_EQ(f->EdTrapBaseA->Text(), "9.5");
    EXPECT_EQ(f->EdTrapTopA->Text(), "93.75");
    EXPECT_EQ(f->EdTrapRise->Text(), "5");
    EXPECT_EQ(f->EdTrapTopMs->Text(), "120");
    EXPECT_EQ(f->EdTrapFall->Text(), "6");
    EXPECT_EQ(f->EdTrapBottomMs->Text(), "34");
    // Only "ps2" given: the others take 0, 50 and 75.
    EXPECT_EQ(Phases(*f), (std::vector<std::string>{"0", "10", "50", "75"}));
    EXPECT_EQ(f->edtIStep->Text(), "0,0; 0.3,95");
    // The status lists the pattern and reason, then the phases as written, then the IStep text.
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"OK AI: Trapezoid | NMC rule", "Phase: PS1=0% PS2=10% PS3=50% PS4=75%",
                                        "IStep: 0,0; 0.3,95"}));

    // Exactly one request is sent; its x-api-key header carries the key from the settings file.
    ASSERT_EQ(server->Requests().size(), 1u);
    const auto q = server->Requests()[0];
    EXPECT_EQ(q.Header("x-api-key"), "sk-test-123");
    // The prompts contain newlines, so this check also requires them to be escaped inside the JSON
    // body rather than sent raw.
    for (char c : q.Body) ASSERT_TRUE(c >= 32 && c < 127) << "the body is plain ASCII";
    const auto [system, user] = Prompts(0);
    EXPECT_EQ(system, kSystemPrompt);
    EXPECT_EQ(user, kUserPromptMega);
}

// With an empty key, the click opens the settings form instead of sending. Cancelling the form
// leaves the memo, the button and the server untouched.
TEST_F(AISuggest, WithoutKeyTheKeyDialogComesFirst) {
    // The relay is in the file already; only the key is missing.
    ConfigureAssistant("");
    ApplyTestPack();
    f->MemoAIStatus->SetText("before");

    // Cancelled: nothing happens, the button stays usable.
    f->btnAISuggest->Click();
    // host.Forms records each form shown. No reply is queued here, so this form is cancelled.
    ASSERT_EQ(host.Forms.size(), 1u);
    EXPECT_EQ(host.Forms[0].Caption, "Claude AI Settings");
    EXPECT_EQ(host.Forms[0].Prompt, "Enter your Anthropic API Key:\r\n(Get a key at console.anthropic.com)");
    EXPECT_TRUE(host.Forms[0].Fields.at(0).Password);
    EXPECT_EQ(f->MemoAIStatus->Text(), "before\r\n");
    EXPECT_TRUE(f->btnAISuggest->Enabled());
    EXPECT_TRUE(server->Requests().empty());

    // A key entered: saved, and the request goes out with it.
    host.FormReplies.push_back({"  sk-typed  "});
    // This answer has empty params and phase_pct, so each value falls back to its default.
    server->Answer(200, LoopbackServer::TextReply(R"({"pattern":"Sinusoidal","params":{},"phase_pct":{}})"));
    ASSERT_TRUE(ClickAndWait(f->btnAISuggest));
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    // The stored key is the typed one, trimmed of its surrounding blanks.
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-typed");
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].Header("x-api-key"), "sk-typed");
    // Missing params take their defaults: 0 .. 380 A (the pack's total), 5 Hz.
    EXPECT_EQ(f->EdSineMin->Text(), "0");
    EXPECT_EQ(f->EdSineMax->Text(), "380");
    EXPECT_EQ(f->EdSineF->Text(), "5");
    // An absent reason leaves nothing after ' | ', absent phases give 0/25/50/75, and an absent
    // i_step prints '(not provided)'.
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"OK AI: Sinusoidal | ", "Phase: PS1=0% PS2=25% PS3=50% PS4=75%",
                                        "IStep: (not provided)"}));
}

// Each case starts from EdSineMax '1' and phases '7', so an empty expectation means the answer
// changed nothing there. The memo shows how far the handling got.
TEST_F(AISuggest, ErrorsAndIncompleteAnswers) {
    ConfigureAssistant();
    ApplyTestPack();
    // Prose before the JSON is not accepted; the parse error quotes the reply's first 80
    // characters.
    const std::string chatty =
        "Sure! Here is the pattern you asked for, following every rule of the prompt exactly: {\"pattern\":";
    // A 401 prints the raw body after '! HTTP 401: '. An uppercase ```JSON fence is not stripped,
    // so the whole reply lands in the parse error across three memo lines. Null params stop
    // handling with the waiting text still showing. Missing phase_pct does the same, though
    // i_max_a 77 has already been written.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::vector<std::string> memo;
        std::string sineMax;  // EdSineMax afterwards ("" = untouched)
        // An empty list means the phases stay at 7. In the last case, members of the wrong type
        // take their defaults (i_max_a 380, ps1 0, ps3 50). ps4 12.34 shows as 12.3 in the edit
        // but as 12% in the memo.
        std::vector<std::string> phases;
    } cases[] = {
        {"provider error", 401, R"({"type":"error","error":{"message":"invalid x-api-key"}})",
         {R"(! HTTP 401: {"type":"error","error":{"message":"invalid x-api-key"}})"}, "", {}},
        {"not JSON", 200, LoopbackServer::TextReply(chatty), {"! Parse error: " + chatty.substr(0, 80)}, "", {}},
        {"uppercase fence is no fence", 200, LoopbackServer::TextReply("```JSON\n{}\n```"),
         {"! Parse error: ```JSON", "{}", "```"}, "", {}},
        {"null params", 200,
         LoopbackServer::TextReply(R"({"pattern":"Sinusoidal","params":null,"phase_pct":{"ps1":1}})"),
         {"... AI thinking..."}, "", {}},
        {"no phases", 200,
         LoopbackServer::TextReply(R"({"pattern":"Sinusoidal","params":{"i_max_a":77},"i_step":"0,0; 0.3,9"})"),
         {"... AI thinking..."}, "77", {}},
        {"wrong member types", 200,
         LoopbackServer::TextReply(
             R"({"pattern":"Sinusoidal","reason":5,"params":{"i_min_a":"12","i_max_a":[1],"freq_hz":2.5},)"
             R"("phase_pct":{"ps1":"x","ps3":null,"ps4":12.34},"i_step":7})"),
         {"OK AI: Sinusoidal | ", "Phase: PS1=0% PS2=25% PS3=50% PS4=12%", "IStep: (not provided)"}, "380",
         {"0", "25", "50", "12.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before every case, so each check sees only that answer's effect.
        f->EdSineMax->SetText("1");
        for (TEdit* e : f->edPSPhase) e->SetText("7");
        server->Answer(c.status, c.body);
        ASSERT_TRUE(ClickAndWait(f->btnAISuggest));
        EXPECT_EQ(f->MemoAIStatus->Lines().Items(), c.memo);
        EXPECT_EQ(f->EdSineMax->Text(), c.sineMax.empty() ? "1" : c.sineMax);
        EXPECT_EQ(Phases(*f), c.phases.empty() ? std::vector<std::string>(4, "7") : c.phases);
    }
}

// Without an applied pack the click refuses at once: no request is sent, and the button is never
// disabled.
TEST_F(AISuggest, NeedsAPack) {
    ConfigureAssistant();
    f->btnAISuggest->Click();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"! Apply a pack first."});
    EXPECT_TRUE(f->btnAISuggest->Enabled());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(AISuggest, ClosingTheWindowWithARequestInFlight) {
    ConfigureAssistant();
    ApplyTestPack();
    // The answer is held back, so the request is still open when the window is destroyed; Release
    // at the end lets the server finish.
    server->Answer(200, LoopbackServer::TextReply(R"({"pattern":"Sinusoidal","params":{"i_max_a":5},"phase_pct":{}})"),
                   30000);
    f->btnAISuggest->Click();
    // Waiting until the server holds the request makes the destroy below happen mid-flight.
    ASSERT_TRUE(PumpUntil(host, [&] { return server->Requests().size() == 1; }));

    f->FormDestroy();
    // The request was abandoned: its worker is gone and its answer will never reach the window.
    EXPECT_EQ(f->FAssistantGate.Get()->Workers(), 0);
    host.ProcessMessages();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"... AI thinking..."});
    // The window is freed before the held answer is released, and the loop runs once more so any
    // late completion is processed with no window left.
    f.reset();
    server->Release();
    host.ProcessMessages();
}

// The answer routine is called directly, without the server, to check what an applied suggestion
// redraws.
TEST_F(AISuggest, AnAppliedSuggestionRedrawsThePreviewAndTheTabsCaption) {
    ApplyTestPack();
    const std::string answer =
        R"({"pattern":"Trapezoid","params":{"i_min_a":9.5,"i_max_a":93.75,"freq_hz":10,"rise_ms":5,)"
        R"("top_ms":120,"fall_ms":6,"base_ms":34},"phase_pct":{}})";
    // Returns the highest Y of the preview wave series; after applying it must equal i_max_a,
    // 93.75.
    auto previewPeak = [&] {
        const auto& y = f->FSerWaveRef->YValues();
        return *std::max_element(y.begin(), y.end());
    };
    // For each mode, the trapezoid tab first gets a stale top current of 1, and then the sine tab
    // is shown. Applying must switch tabs and redraw from the new values.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        f->cbWQCMode->UserSelect(mode);
        // The trapezoid tab last showed other values; the sine tab is the one in view.
        f->PcParams->UserSelectPage(f->TsTrap->PageIndex());
        f->EdTrapTopA->UserSetText("1");
        f->PcParams->UserSelectPage(f->TsSine->PageIndex());
        f->AISuggestAnswer(answer, "", 380);
        EXPECT_EQ(f->PcParams->ActivePage(), f->TsTrap);
        EXPECT_DOUBLE_EQ(previewPeak(), 93.75);
        // Avg 51.62 is (9.5 + 93.75) / 2 = 51.625, shown with two decimals.
        EXPECT_EQ(f->lblTrapAvgI->Caption(), "Min 9.50 A   |   Avg 51.62 A   |   Max 93.75 A");
    }
    // A loaded template keeps playing on every tab: the status line says why the preview
    // does not show the suggestion.
    f->cbJsonType->UserSelect(jkChem);
    host.OpenReplies.push_back(FixturesDir() + "/chem/template_five.wqchem");
    f->btnJsonLoad->Click();
    // The load must succeed for the status-bar case to apply.
    ASSERT_TRUE(f->FChemValid);
    f->AISuggestAnswer(answer, "", 380);
    EXPECT_EQ(f->StatusBar->SimpleText(), "Suggestion applied to the pattern tabs; template Acme_Cell5_Long still "
                                          "plays (Unload template to play the suggestion)");
    f->btnUnloadTemplate->Click();
    ApplyTestPack();  // the template's pack went with it
    // With the template gone, the suggestion drives the preview again.
    f->AISuggestAnswer(answer, "", 380);
    EXPECT_DOUBLE_EQ(previewPeak(), 93.75);
}
