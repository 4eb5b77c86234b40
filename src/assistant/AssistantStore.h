#pragma once
// Where the assistant's settings live between runs: the settings file (key, relay URL, last
// files of the JSON dialog), a second file for the model and the time-out, and the desktop
// keyring, which holds the key whenever it can be reached.
#include <string>

#include "common/IniFile.h"

inline constexpr const char* kAssistantIniName = "WQSimRizadiRero.ini";
inline constexpr const char* kAssistantExtraIniName = "WQSimAssistant.ini";
// The key's name in the keyring.
inline constexpr const char* kAssistantKeySecret = "claude-api-key";
// Longest time-out the key dialog accepts, in seconds.
inline constexpr int kAssistantMaxTimeoutSec = 600;

struct TAssistantStore {
    TIniSync Ini;    // WQSimRizadiRero.ini
    TIniSync Extra;  // WQSimAssistant.ini
    bool KeyInKeyring = false;
};

// A time-out text as whole seconds from 1 to kAssistantMaxTimeoutSec; 0 for anything else.
int ParseTimeoutSec(const std::string& text);

// "" for a usable model name (empty means the default one), else what is wrong with it.
std::string CheckModelName(const std::string& model);

// The key dialog's check of what the user typed (relay URL, model, time-out, each already
// trimmed): "" when all can be used, else one line saying what is wrong. An empty relay URL
// means the provider's endpoint; an empty model the default one.
std::string CheckAssistantSettings(const std::string& relayURL, const std::string& model, const std::string& timeout);
