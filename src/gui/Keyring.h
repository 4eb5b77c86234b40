#pragma once
// The desktop keyring through QtKeychain (a Secret Service such as GNOME Keyring or KWallet),
// made synchronous for the Host: each call waits in a local event loop until the keyring
// answers, or gives up after a bound so a hung service cannot hold the window forever.
#include <string>

#include "ui/Host.h"

// The program's part of the keyring.
inline constexpr const char* kKeyringService = "WQSim";

TSecretStatus KeyringRead(const std::string& name, std::string& value);
TSecretStatus KeyringWrite(const std::string& name, const std::string& value);
