#include "common/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string HomeDirectory() { return EnvOr("HOME", "/tmp"); }

std::string XdgDataHome() { return EnvOr("XDG_DATA_HOME", PathCombine(HomeDirectory(), ".local/share")); }

std::string XdgConfigHome() { return EnvOr("XDG_CONFIG_HOME", PathCombine(HomeDirectory(), ".config")); }

std::string XdgDocumentsDir() { return EnvOr("XDG_DOCUMENTS_DIR", PathCombine(HomeDirectory(), "Documents")); }

std::string ExecutableDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return p.parent_path().string();
}

std::string PathCombine(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::vector<std::string> InstallDataDirs(const std::string& programDir) {
    if (programDir.empty()) return {};
    const std::filesystem::path prog(programDir);
    // lexically_normal folds "bin/.." so a message shows /usr/share/wqsim, not /usr/bin/../share/wqsim.
    return {programDir, (prog / ".." / "share" / "wqsim").lexically_normal().string()};
}

std::string FindInstallFile(const std::string& programDir, const std::string& name) {
    std::error_code ec;
    for (const std::string& dir : InstallDataDirs(programDir)) {
        const std::string path = PathCombine(dir, name);
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return PathCombine(programDir, name);
}

bool CanWriteInto(const std::string& dir) { return !dir.empty() && ::access(dir.c_str(), W_OK | X_OK) == 0; }
