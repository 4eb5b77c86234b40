#pragma once
// Per-user and program folders on Linux (XDG conventions), and path joining.
#include <string>

std::string EnvOr(const char* name, const std::string& fallback);
std::string HomeDirectory();         // $HOME
std::string XdgDataHome();           // $XDG_DATA_HOME or ~/.local/share
std::string XdgConfigHome();         // $XDG_CONFIG_HOME or ~/.config
std::string XdgDocumentsDir();       // $XDG_DOCUMENTS_DIR or ~/Documents
std::string ExecutableDir();         // folder of /proc/self/exe
std::string PathCombine(const std::string& a, const std::string& b);
