#pragma once
// A small INI settings file: "[Section]" header lines followed by "Key=Value" lines.
//
// Reading: blanks around names and values are ignored, section and key names compare
// without regard to ASCII case, lines starting with ';' or '#' and lines without '=' are
// skipped, and the first occurrence of a key wins, also when a section appears twice.
// Lines of any length are read whole. Writing changes only the line of that key (or adds
// one), so comments and entries the program does not know survive a rewrite.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    // Settings files are small; anything larger is not read.
    static constexpr std::size_t kMaxBytes = 4u * 1024u * 1024u;

    static TIniFile Parse(std::string_view text);
    // The file's settings; a missing file gives an empty document. Raises EFileError when
    // the file exists but cannot be read or is larger than kMaxBytes.
    static TIniFile Load(const std::string& path);

    std::string ReadString(std::string_view section, std::string_view key, const std::string& def = "") const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // Line breaks in the value become blanks: a value is always one line.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // Atomic replace, readable and writable by the owner only (the file may hold a secret);
    // a private file that already holds this text is left alone.
    void Save(const std::string& path) const;

private:
    struct TLine {
        std::string Raw;
        std::string Section;  // the section this line belongs to ("" before the first header)
        bool Header = false;
        std::string Key;      // empty unless this is a key line
    };
    std::vector<TLine> FLines;
};

// One value of a settings file.
struct TIniEntry {
    std::string Section, Key, Value;
};

// A settings file the program shares with the user's text editor. It remembers the values it
// last read from or wrote to its file; a write reads the file again and changes only what the
// program changed since, so a hand edit made while the program runs survives.
class TIniSync {
public:
    // The file the program's values came from ("" for none) and those values.
    void Loaded(const std::string& path, const std::vector<TIniEntry>& values);

    // Writes the entries into the file at path as it is now. An entry is written when `force`
    // is set or its value differs from the one remembered for that file; every entry counts as
    // changed for a file other than the remembered one. A value the file already holds is left
    // as it is. The file is saved (atomically, owner only) only when a line changes or it does
    // not exist yet; from then on path is the remembered file. Raises EFileError on failure.
    void Write(const std::string& path, const std::vector<TIniEntry>& entries, bool force = false);

    const std::string& Path() const { return FPath; }

private:
    static std::string Id(const TIniEntry& e);
    std::string FPath;
    std::map<std::string, std::string> FKnown;  // Id -> value
};
