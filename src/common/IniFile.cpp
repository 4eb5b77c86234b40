#include "common/IniFile.h"

#include "common/StrUtil.h"
#include "common/TextFile.h"

namespace {

bool IsComment(std::string_view t) { return !t.empty() && (t[0] == ';' || t[0] == '#'); }

std::string ValueOf(const std::string& raw) { return Trim(std::string_view(raw).substr(raw.find('=') + 1)); }

}  // namespace

TIniFile TIniFile::Parse(std::string_view text) {
    // Every leading byte-order mark goes (an editor may have added one to a file that had
    // one): a mark left at the start of the first line would be dropped by the next read.
    while (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    TIniFile ini;
    std::string section;
    for (std::string& raw : SplitLines(text)) {
        TLine line;
        const std::string t = Trim(raw);
        const size_t close = t.find(']');
        if (!t.empty() && t[0] == '[' && close != std::string::npos) {
            section = Trim(std::string_view(t).substr(1, close - 1));
            line.Header = true;
        } else if (!IsComment(t)) {
            const size_t eq = raw.find('=');
            if (eq != std::string::npos) line.Key = Trim(std::string_view(raw).substr(0, eq));
        }
        line.Section = section;
        line.Raw = std::move(raw);
        ini.FLines.push_back(std::move(line));
    }
    return ini;
}

TIniFile TIniFile::Load(const std::string& path) {
    if (!FileExists(path)) return TIniFile();
    return Parse(ReadTextFile(path, kMaxBytes));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    for (const TLine& l : FLines)
        if (!l.Key.empty() && SameText(l.Section, section) && SameText(l.Key, key)) return ValueOf(l.Raw);
    return def;
}

bool TIniFile::HasKey(std::string_view section, std::string_view key) const {
    for (const TLine& l : FLines)
        if (!l.Key.empty() && SameText(l.Section, section) && SameText(l.Key, key)) return true;
    return false;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string raw = std::string(key) + "=" + std::string(value);
    for (char& c : raw)
        if (c == '\r' || c == '\n') c = ' ';

    for (TLine& l : FLines)
        if (!l.Key.empty() && SameText(l.Section, section) && SameText(l.Key, key)) {
            l.Raw = std::move(raw);
            return;
        }

    TLine line{raw, std::string(section), false, std::string(key)};
    for (size_t h = 0; h < FLines.size(); ++h) {
        if (!FLines[h].Header || !SameText(FLines[h].Section, section)) continue;
        // After the last non-blank line of the section's first block.
        size_t at = h + 1;
        for (size_t j = h + 1; j < FLines.size() && !FLines[j].Header; ++j)
            if (!Trim(FLines[j].Raw).empty()) at = j + 1;
        line.Section = FLines[h].Section;
        FLines.insert(FLines.begin() + std::ptrdiff_t(at), std::move(line));
        return;
    }

    if (!FLines.empty() && !Trim(FLines.back().Raw).empty()) FLines.push_back({"", FLines.back().Section, false, ""});
    FLines.push_back({"[" + std::string(section) + "]", std::string(section), true, ""});
    FLines.push_back(std::move(line));
}

std::string TIniFile::Text() const {
    std::string out;
    for (const TLine& l : FLines) out.append(l.Raw).append("\n");
    return out;
}

void TIniFile::Save(const std::string& path) const { WriteFileAtomicIfChanged(path, Text(), /*ownerOnly=*/true); }

std::string TIniSync::Id(const TIniEntry& e) { return LowerCase(e.Section) + '\n' + LowerCase(e.Key); }

void TIniSync::Loaded(const std::string& path, const std::vector<TIniEntry>& values) {
    FPath = path;
    FKnown.clear();
    for (const TIniEntry& e : values) FKnown[Id(e)] = e.Value;
}

void TIniSync::Write(const std::string& path, const std::vector<TIniEntry>& entries, bool force) {
    const bool sameFile = !FPath.empty() && path == FPath;
    TIniFile ini = TIniFile::Load(path);
    bool changed = !FileExists(path);
    for (const TIniEntry& e : entries) {
        const auto known = FKnown.find(Id(e));
        const bool programChanged = force || !sameFile || known == FKnown.end() || known->second != e.Value;
        if (!programChanged) continue;
        if (ini.HasKey(e.Section, e.Key) && ini.ReadString(e.Section, e.Key) == e.Value) continue;
        ini.WriteString(e.Section, e.Key, e.Value);
        changed = true;
    }
    if (changed) ini.Save(path);
    if (!sameFile) FKnown.clear();
    FPath = path;
    for (const TIniEntry& e : entries) FKnown[Id(e)] = e.Value;
}
