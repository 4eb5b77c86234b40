// "AI Analyze Results" end to end against the loopback stand-in, and the measured profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/assistant/AssistantWindow.h"
#include "assistant/RunProfile.h"

namespace {

// Compared byte for byte with the system text of the first request, so any change to the window's
// wording has to be made here too.
const char* const kSystemPrompt =
    "You are an expert in Ondrix Charging (WQC) technology for electric vehicles. Your task is POST-RUN analysis of "
    "actual simulation results. Evaluate the measured current profile, crest factor, ripple, and PS configuration. "
    "Do NOT suggest new patterns -- analyze what already ran and give numeric feedback.";

// Ten samples of 100 A at 400 V; a planned session of 1800 s.
const char* const kUserPromptConstant =
    "=== Ondrix WQC Simulation Results -- POST-RUN ANALYSIS ===\n"
    "Vehicle: Nova Lumen | 77 kWh | NMC | 400 V nominal\n"
    "WQC Mode: WQC Pulsed - Mega Charge | Pattern: Superpulse\n"
    "SOC: 20% -> 80% | Session: 1800 s (30.0 min)\n"
    "\n"
    "--- Measured Current Profile ---\n"
    "I_avg  = 100.0 A\n"
    "I_peak = 100.0 A\n"
    "I_min  = 100.0 A\n"
    "I_rms  = 100.0 A\n"
    "Crest factor = 1.00  (1.0=DC, 1.41=sine, >2=aggressive)\n"
    "Ripple = 0%\n"
    "\n"
    "--- Energy ---\n"
    "V_avg  = 400.0 V\n"
    "Est. energy delivered = 20.00 kWh\n"
    "\n"
    "--- PS Configuration Used ---\n"
    "PS1: share=40% shift=0ms | PS2: share=30% shift=25ms | PS3: share=20% shift=50ms | PS4: share=10% shift=75ms | \n"
    "I Step profile: 0,0; 0.3,95\n"
    "\n"
    "Please provide POST-RUN analysis (NOT pattern suggestions):\n"
    "1. Evaluate the crest factor and ripple -- is this profile safe for this chemistry?\n"
    "2. Estimate SEI growth impact vs conventional CC/CV based on the measured I profile.\n"
    "3. Was the time-shift configuration effective? Any phase overlap issues?\n"
    "4. Grid impact: peak demand, BESS utilization efficiency.\n"
    "5. One specific numeric recommendation to improve the next run.\n"
    "\n"
    "Be concise, data-driven, and specific to these measured values.";

// Splits on '\n' only, keeping empty lines and any '\r'. Text ending in '\n' gives a last empty
// element, and empty text gives one element. Prompt lines are checked by index, so blank lines
// must not be dropped.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t b = 0;
    for (size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(text.substr(b, e - b));
    out.push_back(text.substr(b));
    return out;
}

}  // namespace

// Plants a finished run straight into the window's session fields, so the analysis can be tested
// without running the simulation.
class AIAnalyze : public AssistantWindow {
protected:
    // A finished run of these samples, as the run controller leaves it.
    void RecordRun(const std::vector<double>& I, double volts) {
        // Both traces are padded with zeros to the fixed trace length, and FSessionCount marks how
        // many samples are real. The measured figures below (I_min 100.0 for the constant run)
        // show the padding is left out.
        f->FSessionI = I;
        f->FSessionV.assign(I.size(), volts);
        f->FSessionI.resize(TFormPreview::SESSION_TRACE_LEN, 0.0);
        f->FSessionV.resize(TFormPreview::SESSION_TRACE_LEN, 0.0);
        f->FSessionCount = int(I.size());
        // The prompt's session line, 1800 s (30.0 min), comes from this planned length. FSimT is
        // given a different value to show it is not used.
        f->FTotalSecs = 1800;
        f->FSimT = 65;  // reached; the prompt uses the planned length
    }
};

// Every input the prompt reads is set: pack, mode index 0, the Superpulse tab, the IStep text and
// a four-source engine. This lets the whole user prompt be compared with kUserPromptConstant.
TEST_F(AIAnalyze, ConstantCurrentRunAndTheExactPrompt) {
    ConfigureAssistant();
    ApplyTestPack();
    // Ten samples of 100 A give a mean, peak, min and rms of 100, a crest of 100 / 100 = 1.00 and
    // a ripple of (100 - 100) / 100 = 0%. The energy, 100 A x 400 V x 0.5 h = 20.00 kWh, uses the
    // planned 1800 s.
    RecordRun(std::vector<double>(10, 100.0), 400);
    f->cbWQCMode->SetItemIndex(0);
    f->PcParams->SetActivePage(f->TsSuper);
    f->edtIStep->SetText("0,0; 0.3,95");
    f->FPSEngine = std::make_unique<TPSEngine>();
    std::vector<TPSConfig> cfg(4);
    const double share[4] = {40, 30, 20, 10}, phase[4] = {0, 25, 50, 75};
    for (int i = 0; i < 4; ++i) {
        cfg[size_t(i)].Enabled = true;
        cfg[size_t(i)].SharePct = share[i];
        cfg[size_t(i)].PhasePct = phase[i];
    }
    // The prompt's PS line is built from this engine's configuration: shares 40/30/20/10 and
    // phases 0/25/50/75 appear as shift=0ms through shift=75ms.
    f->FPSEngine->Init(1, 0.01, cfg, 1);
    // The reply mixes '\n' and '\r\n' and holds a blank line; the memo check below expects one
    // line per break, with the blank kept.
    server->Answer(200, LoopbackServer::TextReply("Crest 1.00 is DC.\nRipple 0% is safe.\r\n\nRaise I by 5%."));

    // Click only starts the request: right after it the memo shows the waiting text, and the
    // button stays disabled until the answer has been handled.
    f->btnAnalyzeResults->Click();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"Analyzing..."});
    EXPECT_FALSE(f->btnAnalyzeResults->Enabled());
    ASSERT_TRUE(PumpUntil(host, [&] { return f->btnAnalyzeResults->Enabled(); }));

    // The answer as it came, one memo line per line.
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"Crest 1.00 is DC.", "Ripple 0% is safe.", "", "Raise I by 5%."}));
    const auto [system, user] = Prompts(0);
    EXPECT_EQ(system, kSystemPrompt);
    EXPECT_EQ(user, kUserPromptConstant);
}

TEST_F(AIAnalyze, SquareWaveProfileWithoutEngine) {
    ConfigureAssistant();
    ApplyTestPack();
    std::vector<double> square;
    for (int i = 0; i < 20; ++i) square.push_back(i % 2 ? 200.0 : 0.0);
    RecordRun(square, 410);
    f->FPSEngine.reset();
    f->PcParams->SetActivePage(f->TsCustom);
    ASSERT_TRUE(ClickAndWait(f->btnAnalyzeResults));

    const std::vector<std::string> lines = LinesOf(Prompts(0).second);
    const std::vector<std::string> expected = {
        "I_avg  = 100.0 A", "I_peak = 200.0 A", "I_min  = 0.0 A", "I_rms  = 141.4 A",
        "Crest factor = 2.00  (1.0=DC, 1.41=sine, >2=aggressive)", "Ripple = 200%"};
    // Profile lines begin at index 6, after the header, vehicle, mode, SOC, blank and section
    // title lines; std::equal reads six lines from there.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin() + 6));
    EXPECT_EQ(lines[2].substr(lines[2].find("Pattern:")), "Pattern: Custom LUT");
    // Index 14 is the V_avg line and index 18 the PS configuration line, as laid out in
    // kUserPromptConstant.
    EXPECT_EQ(lines[14], "V_avg  = 410.0 V");
    EXPECT_EQ(lines[18], "");  // no engine: no configuration text
}

// Both refusals happen before anything is sent: first with no pack, then with a pack and only nine
// samples. Ten samples are enough to reach the server, whose 500 answer is shown together with its
// body.
TEST_F(AIAnalyze, RefusalsAndErrors) {
    ConfigureAssistant();
    f->btnAnalyzeResults->Click();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"! Run a simulation first."});

    ApplyTestPack();
    RecordRun(std::vector<double>(9, 50.0), 400);
    f->btnAnalyzeResults->Click();
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"! No simulation data. Press Start first."});
    EXPECT_TRUE(server->Requests().empty());

    RecordRun(std::vector<double>(10, 50.0), 400);
    server->Answer(500, "boom");
    ASSERT_TRUE(ClickAndWait(f->btnAnalyzeResults));
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(), std::vector<std::string>{"Error: HTTP 500: boom"});
}

// FRunScope holds the pack and SOC window the run started with. The prompt must take the vehicle
// from it, not from FActivePack, which is changed afterwards.
TEST_F(AIAnalyze, ARunThatStoppedShortIsAnalysedAsSuchWithItsOwnPack) {
    ConfigureAssistant();
    ApplyTestPack();
    const TVehiclePack ran = f->FActivePack;
    RecordRun(std::vector<double>(10, 100.0), 400);
    // With the target not reached and FSimSOC at 0.26, the prompt gets the 'ended at 26% SOC'
    // line.
    f->FRunScope = TRunScope{true, ran, 20, 80, false};
    f->FSimSOC = 0.26;
    // Another pack applied since (a template, say): the run is still the first pack's.
    f->FActivePack.Make = "Other";
    ASSERT_TRUE(ClickAndWait(f->btnAnalyzeResults));
    const std::vector<std::string> lines = LinesOf(Prompts(0).second);
    EXPECT_EQ(lines[1].rfind("Vehicle: " + ran.Make + " ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3], "SOC: 20% -> 80% | Session: 1800 s (30.0 min)");
    // The warning fills index 4, which is blank in a complete run, so the profile title moves from
    // index 5 to 6.
    EXPECT_EQ(lines[4], "Run: ended at 26% SOC, short of 80% -- the SOC window above was not charged; treat any "
                        "comparison with CC/CV as an estimate");
    EXPECT_EQ(lines[6], "--- Measured Current Profile ---");

    // A run that reached its target over that window adds nothing.
    f->FRunScope.ReachedTarget = true;
    f->FSimSOC = 0.8;
    ASSERT_TRUE(ClickAndWait(f->btnAnalyzeResults));
    EXPECT_EQ(LinesOf(Prompts(1).second)[4], "");
}

// Worked: the mean is (10 + 20 + 30 - 5) / 4 = 13.75. The squares sum to 100 + 400 + 900 + 25 =
// 1425, so rms is sqrt(356.25). Crest is peak / mean, and ripple is (peak - min) / mean x 100 = 35
// / 13.75 x 100. The V mean is 13.31 / 4 = 3.3275. Rms and V mean are compared through Fixed4, not
// as exact doubles.
TEST(RunProfile, MeasuredFigures) {
    const std::vector<double> I = {10, 20, 30, -5}, V = {3.3, 3.3, 3.4, 3.31};
    const TRunProfile p = MeasureRunProfile(I, V);
    EXPECT_DOUBLE_EQ(p.IAvg, 13.75);
    EXPECT_DOUBLE_EQ(p.IPeak, 30);
    EXPECT_DOUBLE_EQ(p.IMin, -5);
    EXPECT_EQ(p.IRms, Fixed4(18.8746));  // sqrt(1425 / 4)
    EXPECT_DOUBLE_EQ(p.Crest, 30 / 13.75);
    EXPECT_DOUBLE_EQ(p.Ripple, 35 / 13.75 * 100);
    EXPECT_EQ(p.VAvg, Fixed4(3.3275));
    // No positive mean: crest and ripple are 0 instead of a division by zero.
    const std::vector<double> zero(10, 0.0);
    const TRunProfile z = MeasureRunProfile(zero, zero);
    EXPECT_EQ(z.Crest, 0);
    EXPECT_EQ(z.Ripple, 0);
}
