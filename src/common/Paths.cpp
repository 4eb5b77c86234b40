#include "common/Paths.h"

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
