// Client configuration, request body, reply parsing and the background call.
#include "assistant/uClaudeAPI.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "common/TextFile.h"

namespace {

void AppendEscape(std::string& out, unsigned unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", unit & 0xFFFFu);
    out += buf;
}

// A JSON string in which everything outside 32..127 is a \u escape of its UTF-16 unit, so
// the request is plain ASCII whatever the prompts hold.
void AppendJsonString(std::string& out, std::string_view text) {
    const std::string s = SanitizeUtf8(text);
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp == '"') {
            out += "\\\"";
        } else if (cp == '\\') {
            out += "\\\\";
        } else if (cp < 32 || cp > 127) {
            if (cp > 0xFFFF) {
                AppendEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
                AppendEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                AppendEscape(out, cp);
            }
        } else {
            out += char(cp);
        }
    }
    out += '"';
}

}  // namespace

TClaudeAPI::TClaudeAPI(const TClaudeAPIConfig& Config, std::shared_ptr<TUiCallGate> Gate)
    : FConfig(Config), FGate(std::move(Gate)) {
    if (FConfig.Model.empty()) FConfig.Model = CLAUDE_DEFAULT_MODEL;
    if (FConfig.MaxTokens < 1) FConfig.MaxTokens = CLAUDE_DEFAULT_MAXTOK;
    if (FConfig.TimeoutSec < 1) FConfig.TimeoutSec = CLAUDE_DEFAULT_TIMEOUT_SEC;
}

std::string TClaudeAPI::BuildRequestBody(const std::string& SystemPrompt, const std::string& UserMsg) const {
    std::string out = "{\"model\":";
    AppendJsonString(out, FConfig.Model);
    out += ",\"max_tokens\":" + std::to_string(FConfig.MaxTokens) + ",\"temperature\":0.1";
    if (!SystemPrompt.empty()) {
        out += ",\"system\":";
        AppendJsonString(out, SystemPrompt);
    }
    out += ",\"messages\":[{\"role\":\"user\",\"content\":";
    AppendJsonString(out, UserMsg);
    out += "}]}";
    return out;
}

std::string TClaudeAPI::ParseResponse(const std::string& JSON, std::string& Error) {
    Error.clear();
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(JSON);
    } catch (const nlohmann::json::exception&) {
        Error = "JSON parse hatası: " + JSON;
        return "";
    }
    // Well-formed JSON of the wrong shape is a malformed reply, reported like a transport fault.
    if (!root.is_object()) {
        Error = "Connection error: the reply is not a JSON object";
        return "";
    }
    if (auto err = root.find("error"); err != root.end() && err->is_object()) {
        auto msg = err->find("message");
        Error = (msg != err->end() && msg->is_string()) ? msg->get<std::string>() : "API hatası";
        return "";
    }
    auto content = root.find("content");
    if (content == root.end() || content->is_null() || (content->is_array() && content->empty())) {
        Error = "Boş yanıt";
        return "";
    }
    if (!content->is_array()) {
        Error = "Connection error: the reply's \"content\" is not an array";
        return "";
    }
    const nlohmann::json& first = content->front();
    if (!first.is_object()) return "";
    auto text = first.find("text");
    if (text == first.end()) {
        Error = "text alanı bulunamadı";
        return "";
    }
    if (!text->is_string()) {
        Error = "Connection error: the reply's \"text\" is not a string";
        return "";
    }
    return text->get<std::string>();
}

std::string TClaudeAPI::AskSync(const std::string& SystemPrompt, const std::string& UserMessage,
                                std::string& Error) const {
    return Ask(SystemPrompt, UserMessage, Error, nullptr);
}

void TClaudeAPI::AskAsync(const std::string& SystemPrompt, const std::string& UserMessage,
                          TClaudeCallback Callback) const {
    const std::shared_ptr<TUiCallGate> gate = FGate;
    // A closed gate means the window is going away: there is nobody left to answer.
    if (gate && !gate->TryBeginWork()) return;
    auto callback = std::make_shared<TClaudeCallback>(std::move(Callback));
    auto job = [client = *this, SystemPrompt, UserMessage, callback, gate] {
        std::string answer, error;
        try {
            answer = client.Ask(SystemPrompt, UserMessage, error, gate.get());
        } catch (const std::exception& e) {
            answer.clear();
            error = std::string("Connection error: ") + e.what();
        }
        try {
            if (gate) gate->Deliver([&] { (*callback)(answer, error); });
            else (*callback)(answer, error);
        } catch (...) {
            // The callback's own failure has no caller on this thread to go to.
        }
        if (gate) gate->EndWork();
    };
    try {
        std::thread(std::move(job)).detach();
    } catch (const std::system_error& e) {
        if (gate) gate->EndWork();
        (*callback)("", std::string("Connection error: no worker thread: ") + e.what());
    }
}
