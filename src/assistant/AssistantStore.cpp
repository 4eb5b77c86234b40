#include "assistant/AssistantStore.h"

#include <charconv>

#include "assistant/uClaudeAPI.h"
#include "common/StrUtil.h"

int ParseTimeoutSec(const std::string& text) {
    const std::string t = Trim(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return 0;
    return v >= 1 && v <= kAssistantMaxTimeoutSec ? v : 0;
}

std::string CheckModelName(const std::string& model) {
    // The name goes into every request as it is; blanks or control characters in it are a
    // typing slip that the service would only answer with an error.
    for (unsigned char c : model)
        if (c <= ' ' || c == 0x7F) return "Model: a model name has no blanks, e.g. " + std::string(CLAUDE_DEFAULT_MODEL) + ".";
    if (model.size() > 200) return "Model: a model name is at most 200 characters long.";
    return std::string();
}

std::string CheckAssistantSettings(const std::string& relayURL, const std::string& model, const std::string& timeout) {
    if (!relayURL.empty()) {
        const std::string why = CheckEndpointURL(relayURL);
        if (!why.empty()) return "Relay URL: " + why + ".";
    }
    if (std::string why = CheckModelName(model); !why.empty()) return why;
    if (ParseTimeoutSec(timeout) == 0)
        return "Time-out: a whole number of seconds from 1 to " + std::to_string(kAssistantMaxTimeoutSec) + ".";
    return std::string();
}
