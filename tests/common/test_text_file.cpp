#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/TempDir.h"
#include "common/TextFile.h"

namespace {
std::string B(const char* s, size_t n) { return std::string(s, n); }
}  // namespace

TEST(TextFile, DecodesByByteOrderMark) {
    const std::string clef = "\xF0\x9D\x84\x9E", fffd = "\xEF\xBF\xBD";
    struct Case { std::string bytes; std::string text; } cases[] = {
        {"plain \xC2\xB0", "plain \xC2\xB0"},
        {"\xEF\xBB\xBF" "bom \xC2\xB0", "bom \xC2\xB0"},
        {B("\xFF\xFE" "a\0\xB0\0", 6), "a\xC2\xB0"},
        {B("\xFE\xFF\0a\0\xB0", 6), "a\xC2\xB0"},
        {B("\xFF\xFE\x34\xD8\x1E\xDD", 6), clef},             // surrogate pair, LE
        {B("\xFE\xFF\xD8\x34\xDD\x1E", 6), clef},             // surrogate pair, BE
        {B("\xFF\xFE\x34\xD8" "a\0", 6), fffd + "a"},         // lone high surrogate
        {B("\xFF\xFE\x1E\xDD", 4), fffd},                     // lone low surrogate
        {B("\xFF\xFE" "a\0b", 5), "a" + fffd},                // torn last unit
        {"bad \xFF\xC0\xAF end", "bad " + fffd + fffd + fffd + " end"},  // invalid and overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},                  // encoded surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.bytes), c.text);
}

TEST(TextFile, WritesWithOrWithoutMarkAndReadsBack) {
    TTempDir tmp;
    WriteTextFile(tmp.Path("a.txt"), "x\xC2\xB0", true);
    EXPECT_EQ(ReadBytes(tmp.Path("a.txt")), "\xEF\xBB\xBFx\xC2\xB0");
    EXPECT_EQ(ReadTextFile(tmp.Path("a.txt")), "x\xC2\xB0");
    WriteTextFile(tmp.Path("a.txt"), "y", false);
    EXPECT_EQ(ReadBytes(tmp.Path("a.txt")), "y");
    WriteFileAtomic(tmp.Path("empty"), "");
    EXPECT_TRUE(FileExists(tmp.Path("empty")));
    EXPECT_EQ(ReadFileBytes(tmp.Path("empty")), "");
}

TEST(TextFile, ReplaceKeepsPermissionsAndFollowsLinks) {
    TTempDir tmp;
    std::string target = tmp.Path("real.txt");
    WriteBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink("real.txt", tmp.Path("link.txt"));
    WriteTextFile(tmp.Path("link.txt"), "new", false);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.Path("link.txt")));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(TextFile, ReadOnlyFileIsNotReplacedAndOwnerIsKept) {
    TTempDir tmp;
    const std::string ro = tmp.Path("locked.wqsim");
    WriteBytes(ro, "old");
    ::chmod(ro.c_str(), 0444);
    try {
        WriteTextFile(ro, "new", true);
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(ro), "old");
    struct stat st {};
    ASSERT_EQ(::stat(ro.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Root()), {}), 1) << "temporary file left";

    if (::geteuid() != 0) return;  // only root can hand a file to another owner
    const std::string owned = tmp.Path("owned.txt");
    WriteBytes(owned, "old");
    ASSERT_EQ(::chown(owned.c_str(), 12345, 23456), 0);
    WriteFileAtomic(owned, "new");
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    EXPECT_EQ(ReadBytes(owned), "new");
}

TEST(TextFile, WriteBeyondTheFileSizeLimitFailsInsteadOfKillingTheProcess) {
    TTempDir tmp;
    const std::string name = tmp.Path("doc.json");
    WriteBytes(name, "old content");
    // In a child, with the program's start-up disposition of SIGXFSZ and a tiny limit.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        IgnoreFileSizeSignal();
        rlimit tiny{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        int code = 3;
        try {
            WriteFileAtomic(name, std::string(4096, 'x'));
            code = 1;
        } catch (const EFileError&) {
            code = 0;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(name), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Root()), {}), 1) << "temporary file left";
}

TEST(TextFile, ReadErrorsAndSizeLimit) {
    TTempDir tmp;
    EXPECT_THROW(ReadFileBytes(tmp.Path("missing")), EFileError);
    EXPECT_THROW(ReadFileBytes(tmp.Root()), EFileError);  // a folder
    WriteBytes(tmp.Path("big"), std::string(100, 'x'));
    EXPECT_EQ(ReadFileBytes(tmp.Path("big"), 100).size(), 100u);
    EXPECT_THROW(ReadFileBytes(tmp.Path("big"), 99), EFileError);
    try {
        ReadFileBytes(tmp.Path("missing"));
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(tmp.Path("missing")), std::string::npos);
    }
}

TEST(TextFile, FoldersAndExistence) {
    TTempDir tmp;
    ForceDirectories(tmp.Path("x/y/z"));
    EXPECT_TRUE(DirectoryExists(tmp.Path("x/y/z")));
    ForceDirectories(tmp.Path("x/y/z"));  // already there
    EXPECT_FALSE(FileExists(tmp.Path("x/y")));
    WriteBytes(tmp.Path("file"), "f");
    EXPECT_TRUE(FileExists(tmp.Path("file")));
    EXPECT_FALSE(DirectoryExists(tmp.Path("file")));
    EXPECT_THROW(ForceDirectories(tmp.Path("file/sub")), EFileError);  // a file is in the way
    EXPECT_THROW(WriteTextFile(tmp.Path("nowhere/f.txt"), "x", true), EFileError);
    EXPECT_FALSE(FileExists(""));
    EXPECT_THROW(WriteTextFile("", "x", true), EFileError);
    EXPECT_THROW(WriteTextFile(tmp.Path("x/"), "x", true), EFileError);

    struct Case { const char* path; const char* dir; } cases[] = {
        {"/a/b/c.txt", "/a/b"}, {"c.txt", ""}, {"/c.txt", "/"}, {"a//c.txt", "a"}, {"a/b/", "a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
}

TEST(TextFile, AFileThatAlreadyHoldsTheBytesIsNotWrittenAgain) {
    TTempDir dir;
    const std::string p = dir.Path("settings.ini");
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_ino;
    };
    EXPECT_TRUE(WriteFileAtomicIfChanged(p, "a=1\n", true));
    const auto first = inode();
    struct Case {
        const char* name;
        std::string bytes;
        bool ownerOnly;
        mode_t modeBefore;
        bool written;
    } cases[] = {
        {"same bytes", "a=1\n", true, 0600, false},
        {"same bytes, file readable by others but must be private", "a=1\n", true, 0644, true},
        {"same bytes, privacy not asked", "a=1\n", false, 0644, false},
        {"other bytes of the same length", "a=2\n", true, 0600, true},
        {"longer", "a=22\n", true, 0600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(p.c_str(), c.modeBefore);
        const auto before = inode();
        EXPECT_EQ(WriteFileAtomicIfChanged(p, c.bytes, c.ownerOnly), c.written);
        EXPECT_EQ(ReadBytes(p), c.bytes);
        EXPECT_EQ(inode() != before, c.written);  // a write replaces the file
        if (c.ownerOnly) {
            struct stat st {};
            ::stat(p.c_str(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_NE(inode(), first);
    // Text with a byte order mark compares with the mark.
    const std::string t = dir.Path("d.wqdist");
    EXPECT_TRUE(WriteTextFileIfChanged(t, "{}", true));
    EXPECT_FALSE(WriteTextFileIfChanged(t, "{}", true));
    EXPECT_TRUE(WriteTextFileIfChanged(t, "{}", false));
    EXPECT_EQ(ReadBytes(t), "{}");
}
