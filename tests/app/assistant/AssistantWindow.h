#pragma once
// A started window with a 152 kW / 400 V NMC pack in its catalogue and a Messages-API
// stand-in on the loopback address that the assistant's relay URL points at.
#include <fstream>
#include <memory>

#include "assistant/LoopbackServer.h"
#include "support/PackWindowFixture.h"

class AssistantWindow : public PackWindow {
protected:
    std::string Catalogue() override { return "assistant_packs.json"; }

    void SetUp() override {
        PackWindow::SetUp();
        server = std::make_unique<LoopbackServer>();
    }
    void TearDown() override {
        if (f) f->FormDestroy();
        f.reset();
        server.reset();
        PackWindow::TearDown();
    }

    // Key and relay as the settings file beside the program gives them.
    void ConfigureAssistant(const std::string& key = "sk-test-123") {
        std::ofstream(tmp / "prog" / "WQSimRizadiRero.ini")
            << "[Claude]\nAPIKey=" << key << "\nProxyURL=" << server->Url() << "\n";
        f->LoadClaudeConfig();
    }
    void ApplyTestPack() { ApplyById("nova_lumen_lr"); }

    // Clicks and waits until the button is usable again (the answer routine has run).
    bool ClickAndWait(TButton* b) {
        b->Click();
        return PumpUntil(host, [&] { return b->Enabled(); });
    }
    // The system prompt and the user message of request i.
    std::pair<std::string, std::string> Prompts(size_t i) const {
        const auto body = nlohmann::json::parse(server->Requests().at(i).Body);
        return {body.value("system", std::string("<none>")), body["messages"][0]["content"].get<std::string>()};
    }

    std::unique_ptr<LoopbackServer> server;
};
