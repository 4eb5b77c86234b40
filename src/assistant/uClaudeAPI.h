#pragma once
// Language-model client: posts one prompt to the Claude Messages API and returns the text of
// the answer or an error text. Stateless between calls: every call builds its own HTTP
// handle, so several calls may run at once.
//
// Safety rules of every call: the request goes only to an https URL, or to a plain http URL
// on this computer (a local relay); certificates are verified; proxies from the environment
// and redirects are not followed; a reply larger than CLAUDE_MAX_REPLY_BYTES is refused; and
// the API key never appears in an error text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/UiCallGate.h"

inline constexpr const char* CLAUDE_DEFAULT_MODEL = "claude-haiku-4-5-20251001";
inline constexpr int32_t CLAUDE_DEFAULT_MAXTOK = 4096;
inline constexpr const char* CLAUDE_API_URL = "https://api.anthropic.com/v1/messages";
inline constexpr const char* CLAUDE_API_VERSION = "2023-06-01";
// Where users obtain a key (shown in the key dialog).
inline constexpr const char* CLAUDE_CONSOLE_HOST = "console.anthropic.com";
inline constexpr int32_t CLAUDE_DEFAULT_TIMEOUT_SEC = 30;
// An answer of CLAUDE_DEFAULT_MAXTOK tokens is some tens of kilobytes; a larger reply is a
// faulty relay, and quoting megabytes of it in the status memo would stall the window.
inline constexpr std::size_t CLAUDE_MAX_REPLY_BYTES = 1024u * 1024u;

struct TClaudeAPIConfig {
    std::string APIKey;
    std::string ProxyURL;  // when set, the complete URL requests go to instead of the provider's
    std::string Model = CLAUDE_DEFAULT_MODEL;
    int32_t MaxTokens = CLAUDE_DEFAULT_MAXTOK;
    int32_t TimeoutSec = CLAUDE_DEFAULT_TIMEOUT_SEC;

    std::string Endpoint() const { return ProxyURL.empty() ? std::string(CLAUDE_API_URL) : ProxyURL; }
    void Default() { *this = TClaudeAPIConfig(); }
};

// (answer text, error text); normally exactly one is non-empty.
using TClaudeCallback = std::function<void(const std::string& Answer, const std::string& Error)>;

// Empty when url may carry the key; else why not (never echoes the URL, which may hold
// credentials).
std::string CheckEndpointURL(const std::string& url);

class TClaudeAPI {
public:
    // Copies the configuration, repairing an empty model, MaxTokens < 1 and TimeoutSec < 1.
    // With a gate, AskAsync answers on the gate's UI thread and its requests give up when the
    // gate closes; without one the callback runs on the worker (batch use).
    explicit TClaudeAPI(const TClaudeAPIConfig& Config, std::shared_ptr<TUiCallGate> Gate = nullptr);

    const TClaudeAPIConfig& Config() const { return FConfig; }

    std::string BuildRequestBody(const std::string& SystemPrompt, const std::string& UserMsg) const;
    static std::string ParseResponse(const std::string& JSON, std::string& Error);

    // Blocks until the answer, an error or the time-out.
    std::string AskSync(const std::string& SystemPrompt, const std::string& UserMessage, std::string& Error) const;
    // Returns at once; Callback runs exactly once, later, on the UI thread — unless the gate
    // closes first, in which case it never runs.
    void AskAsync(const std::string& SystemPrompt, const std::string& UserMessage, TClaudeCallback Callback) const;

private:
    std::string Ask(const std::string& SystemPrompt, const std::string& UserMessage, std::string& Error,
                    const TUiCallGate* cancel) const;
    TClaudeAPIConfig FConfig;
    std::shared_ptr<TUiCallGate> FGate;
};
