// The INI settings file: reading rules, in-place rewriting, owner-only atomic save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/IniFile.h"
#include "common/TextFile.h"
#include "support/TempDir.h"

TEST(IniFile, ReadingRules) {
    const std::string longValue(1 << 20, 'k');
    const TIniFile ini = TIniFile::Parse(
        "\xEF\xBB\xBFkey=before any section\r\n"
        "; comment=ignored\r\n"
        "[Claude]\r\n"
        "  APIKey =  sk-one  \r\n"
        "just a line without equals\r\n"
        "# ProxyURL=commented\r\n"
        "Empty=\r\n"
        "Odd=a=b ;not a comment\n"
        "[LastFiles]\n"
        "PatPath=" + longValue + "\n"
        "[claude]\n"
        "APIKey=second\n"
        "ProxyURL=https://relay.example/v1\n"
        "[broken\n"
        "Model=x\n");
    struct Case {
        const char *section, *key;
        std::string value;
    } cases[] = {
        {"Claude", "APIKey", "sk-one"},           // blanks trimmed, first occurrence wins
        {"CLAUDE", "apikey", "sk-one"},           // names ignore case
        {"Claude", "ProxyURL", "https://relay.example/v1"},  // from the repeated section
        {"Claude", "Empty", ""},
        {"Claude", "Odd", "a=b ;not a comment"},  // split at the first '=', no inline comments
        {"LastFiles", "PatPath", longValue},      // a 1 MB line is read whole
        {"Claude", "Model", "x"},                 // "[broken" is no header
        {"Claude", "# ProxyURL", "<none>"},
        {"Claude", "just a line without equals", "<none>"},
        {"Missing", "APIKey", "<none>"},
        {"", "key", "before any section"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.value) << c.section << "/" << c.key;

    // A doubled byte-order mark: both go, so the first key is read and a rewrite is stable.
    const TIniFile twice = TIniFile::Parse("\xEF\xBB\xBF\xEF\xBB\xBFkey=v\n");
    EXPECT_EQ(twice.ReadString("", "key"), "v");
    EXPECT_EQ(TIniFile::Parse(twice.Text()).Text(), twice.Text());
}

TEST(IniFile, WritingChangesOnlyItsLine) {
    TIniFile ini = TIniFile::Parse(
        "; my settings\n"
        "[Claude]\n"
        "APIKey=old\n"
        "Other=keep me\n"
        "\n"
        "[Extra]\n"
        "x=1\n"
        "[claude]\n"
        "ProxyURL=http://127.0.0.1:1/\n");
    ini.WriteString("Claude", "APIKey", "new");
    ini.WriteString("Claude", "ProxyURL", "");               // its first occurrence, in the repeated section
    ini.WriteString("Claude", "Model", "m");                 // added to the first block of the section
    ini.WriteString("LastFiles", "PatPath", "/a b/c.wqpat");  // a new section at the end
    ini.WriteString("LastFiles", "ChemPath", "line\r\nbreak");
    EXPECT_EQ(ini.Text(),
              "; my settings\n"
              "[Claude]\n"
              "APIKey=new\n"
              "Other=keep me\n"
              "Model=m\n"
              "\n"
              "[Extra]\n"
              "x=1\n"
              "[claude]\n"
              "ProxyURL=\n"
              "\n"
              "[LastFiles]\n"
              "PatPath=/a b/c.wqpat\n"
              "ChemPath=line  break\n");
    // What was written reads back.
    const TIniFile back = TIniFile::Parse(ini.Text());
    EXPECT_EQ(back.ReadString("Claude", "APIKey"), "new");
    EXPECT_EQ(back.ReadString("Claude", "ProxyURL", "<none>"), "");
    EXPECT_EQ(back.ReadString("LastFiles", "PatPath"), "/a b/c.wqpat");
}

TEST(IniFile, SaveIsAtomicAndOwnerOnly) {
    TTempDir dir;
    const std::string path = dir.Path("s.ini");
    {
        std::ofstream(path) << "[Claude]\nAPIKey=old\n";
    }
    ::chmod(path.c_str(), 0644);
    TIniFile ini = TIniFile::Load(path);
    ini.WriteString("Claude", "APIKey", "sk-secret");
    ini.Save(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadTextFile(path), "[Claude]\nAPIKey=sk-secret\n");
    // Only the file itself: no temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1);
    // A missing file is an empty document; a file beyond the limit is refused.
    EXPECT_EQ(TIniFile::Load(dir.Path("none.ini")).Text(), "");
    {
        std::ofstream(path) << std::string(TIniFile::kMaxBytes + 1, 'x');
    }
    EXPECT_THROW(TIniFile::Load(path), EFileError);
}

TEST(IniSync, WritesOnlyWhatTheProgramChangedSinceItRead) {
    TTempDir dir;
    const std::string path = dir.Write("s.ini", "[Claude]\nAPIKey=k1\nProxyURL=https://a.example/v1\n; mine\n");
    TIniSync sync;
    sync.Loaded(path, {{"Claude", "APIKey", "k1"}, {"Claude", "ProxyURL", "https://a.example/v1"}});
    // Meanwhile the user edits the relay by hand.
    WriteBytes(path, "[Claude]\nAPIKey=k1\nProxyURL=https://hand.example/v1\n; mine\n");

    // Nothing the program holds changed: the file is not even rewritten.
    const auto before = std::filesystem::last_write_time(path);
    sync.Write(path, {{"Claude", "APIKey", "k1"}, {"Claude", "ProxyURL", "https://a.example/v1"}});
    EXPECT_EQ(ReadBytes(path), "[Claude]\nAPIKey=k1\nProxyURL=https://hand.example/v1\n; mine\n");
    EXPECT_EQ(std::filesystem::last_write_time(path), before);

    // The key changed in the program: only its line is written, the hand edit stays.
    sync.Write(path, {{"Claude", "APIKey", "k2"}, {"Claude", "ProxyURL", "https://a.example/v1"}});
    EXPECT_EQ(ReadBytes(path), "[Claude]\nAPIKey=k2\nProxyURL=https://hand.example/v1\n; mine\n");

    // Forced: written even though the program's value did not change.
    sync.Write(path, {{"Claude", "ProxyURL", "https://a.example/v1"}}, /*force=*/true);
    EXPECT_EQ(ReadBytes(path), "[Claude]\nAPIKey=k2\nProxyURL=https://a.example/v1\n; mine\n");
}

TEST(IniSync, AnotherFileGetsEveryEntry) {
    TTempDir dir;
    const std::string first = dir.Write("a.ini", "[Claude]\nAPIKey=k\n");
    const std::string second = dir.Path("sub/b.ini");
    std::filesystem::create_directories(dir.Path("sub"));
    TIniSync sync;
    sync.Loaded(first, {{"Claude", "APIKey", "k"}, {"Claude", "ProxyURL", ""}});
    sync.Write(second, {{"Claude", "APIKey", "k"}, {"Claude", "ProxyURL", ""}});
    EXPECT_EQ(ReadBytes(second), "[Claude]\nAPIKey=k\nProxyURL=\n");
    EXPECT_EQ(sync.Path(), second);
    EXPECT_EQ(ReadBytes(first), "[Claude]\nAPIKey=k\n");
    // A file that has never been read is new to the program too.
    TIniSync fresh;
    const std::string third = dir.Path("c.ini");
    fresh.Write(third, {{"Claude", "APIKey", ""}});
    EXPECT_EQ(ReadBytes(third), "[Claude]\nAPIKey=\n");
    // A write that fails says so and leaves the remembered file as it was.
    EXPECT_THROW(sync.Write(dir.Path("missing/d.ini"), {{"Claude", "APIKey", "x"}}), EFileError);
    EXPECT_EQ(sync.Path(), second);
}
