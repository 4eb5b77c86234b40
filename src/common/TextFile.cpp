#include "common/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) { return std::generic_category().message(err); }

[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& reason) {
    throw EFileError(std::string(what) + " \"" + path + "\". " + reason);
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

std::string SanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            AppendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

std::string DecodeUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    const size_t units = s.size() / 2;
    auto unit = [&](size_t k) -> char32_t {
        auto lo = static_cast<unsigned char>(s[2 * k + (bigEndian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(s[2 * k + (bigEndian ? 0 : 1)]);
        return char32_t(hi) << 8 | lo;
    };
    for (size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            char32_t v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++k;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    if (s.size() % 2 != 0) AppendUtf8(out, kReplacement);  // a torn last unit
    return out;
}

std::string FollowLinks(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    for (int hop = 0; hop < 40 && fs::is_symlink(p, ec); ++hop) {
        fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p.string();
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::atomic<unsigned> gTempCounter{0};

}  // namespace

std::string ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file", path, Reason(errno));
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            Fail("Cannot read file", path, Reason(err));
        }
        if (n == 0) break;
        if (data.size() + size_t(n) > maxBytes) {
            ::close(fd);
            Fail("Cannot read file", path, "The file is larger than " + std::to_string(maxBytes) + " bytes");
        }
        data.append(buf, size_t(n));
    }
    ::close(fd);
    return data;
}

std::string DecodeTextBytes(std::string_view bytes) {
    auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    if (starts(kUtf8Bom)) return SanitizeUtf8(bytes.substr(3));
    if (starts("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
    if (starts("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
    return SanitizeUtf8(bytes);
}

std::string ReadTextFile(const std::string& path, std::size_t maxBytes) {
    return DecodeTextBytes(ReadFileBytes(path, maxBytes));
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, bool ownerOnly) {
    if (path.empty() || path.back() == '/') Fail("Cannot create file", path, Reason(EISDIR));
    const std::string target = FollowLinks(path);
    std::string dir = ExtractFileDir(target);
    const std::string prefix = (dir.empty() ? std::string() : dir + "/") + "." + BaseName(target) + ".";

    // A file the user has made read-only is not replaced behind their back, even though
    // the folder would allow the rename (and even for root, who passes every access check).
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (replacing) {
        if (::access(target.c_str(), W_OK) != 0) Fail("Cannot write file", path, Reason(errno));
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) Fail("Cannot write file", path, Reason(EACCES));
    }

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) Fail("Cannot create file", path, Reason(errno));

    auto abandon = [&](int err, const char* what) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        Fail(what, path, Reason(err));
    };

    if (replacing) {
        // The new file takes the place of the old one with its owner and permission bits.
        // Only root may give a file away; for anyone else the owner is already right.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* keep our own ownership */ }
    }
    if (ownerOnly) ::fchmod(fd, 0600);
    else if (replacing) ::fchmod(fd, st.st_mode & 07777);

    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno, "Cannot write file");
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) abandon(errno, "Cannot write file");
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) abandon(errno, "Cannot write file");
    if (::rename(temp.c_str(), target.c_str()) != 0) abandon(errno, "Cannot write file");

    // Make the rename itself durable; a failure here no longer risks the data.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void WriteTextFile(const std::string& path, std::string_view utf8, bool withBom) {
    if (!withBom) return WriteFileAtomic(path, utf8);
    std::string bytes;
    bytes.reserve(kUtf8Bom.size() + utf8.size());
    bytes.append(kUtf8Bom).append(utf8);
    WriteFileAtomic(path, bytes);
}

bool WriteFileAtomicIfChanged(const std::string& path, std::string_view bytes, bool ownerOnly) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) == bytes.size() &&
        (!ownerOnly || (st.st_mode & 077) == 0)) {
        try {
            if (ReadFileBytes(path, bytes.size()) == bytes) return false;
        } catch (const EFileError&) {
            // Unreadable: written as if it were different.
        }
    }
    WriteFileAtomic(path, bytes, ownerOnly);
    return true;
}

bool WriteTextFileIfChanged(const std::string& path, std::string_view utf8, bool withBom) {
    if (!withBom) return WriteFileAtomicIfChanged(path, utf8);
    std::string bytes;
    bytes.reserve(kUtf8Bom.size() + utf8.size());
    bytes.append(kUtf8Bom).append(utf8);
    return WriteFileAtomicIfChanged(path, bytes);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

void ForceDirectories(const std::string& dir) {
    if (dir.empty() || DirectoryExists(dir)) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!DirectoryExists(dir))
        Fail("Unable to create directory", dir, ec ? ec.message() : Reason(ENOTDIR));
}

std::string ExtractFileDir(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    size_t end = slash;
    while (end > 0 && path[end - 1] == '/') --end;  // "a//b" has the folder "a"
    return end == 0 ? std::string("/") : path.substr(0, end);
}
