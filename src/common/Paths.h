#pragma once
// Per-user and program folders on Linux (XDG conventions), and path joining.
#include <string>
#include <vector>

std::string EnvOr(const char* name, const std::string& fallback);
std::string HomeDirectory();         // $HOME
std::string XdgDataHome();           // $XDG_DATA_HOME or ~/.local/share
std::string XdgConfigHome();         // $XDG_CONFIG_HOME or ~/.config
std::string XdgDocumentsDir();       // $XDG_DOCUMENTS_DIR or ~/Documents
std::string ExecutableDir();         // folder of /proc/self/exe
std::string PathCombine(const std::string& a, const std::string& b);
// Whether this process may create files in the folder (false for "" and a missing folder).
bool CanWriteInto(const std::string& dir);

// Where installation data (catalogue, help page, sample files) is looked for: beside the
// program, as in a build folder, then "../share/wqsim" relative to it, as after an install
// into a prefix. Empty for an unknown program folder.
std::vector<std::string> InstallDataDirs(const std::string& programDir);
// The first existing file `name` (a relative path) in InstallDataDirs; when there is none,
// the name beside the program, so a message can say where it was expected.
std::string FindInstallFile(const std::string& programDir, const std::string& name);
