#include "docs/uWQDistJson.h"

#include <filesystem>
#include <optional>

#include "common/TextFile.h"
#include "docs/uJsonBase.h"

using wqjson::TJsonNode;

std::string TWQDistJson::DefaultFilePath(const std::string& folder) {
    return (std::filesystem::path(folder) / DEFAULT_FILE_NAME).string();
}

std::string TWQDistJson::WQCModeName(int Mode) {
    switch (Mode) {
        case 1: return "Grid Decoupling";
        case 2: return "Mega Charge";
        default: return "WQC Pulsed";
    }
}

namespace {
const char* const kPSKeys[4] = {"ps1", "ps2", "ps3", "ps4"};

TWQDistPS DefaultPS(int i) { return TWQDistPS{true, 25, 5.0 * i, i == 0 ? "Grid" : "BESS"}; }
}  // namespace

TWQDistConfig TWQDistJson::DefaultConfig() {
    TWQDistConfig c;
    c.Schema = SCHEMA;
    c.WQCMode = 0;
    c.WQCModeName = WQCModeName(0);
    c.InitSOC = 20;
    c.TargetSOC = 80;
    c.Pattern = TWQDistPattern{"Sinusoidal", 5, 0, 100, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) c.PS[size_t(i)] = DefaultPS(i);
    c.DurationMin = 11;
    c.SpeedFactor = 10;
    return c;
}

// ---------------------------------------------------------------- writing

namespace {

// One member per line, two spaces per level, "," between members, CR LF line breaks.
class TPrettyWriter {
public:
    std::string out;

    void Open() {
        out += '{';
        FFirst = true;
        ++FDepth;
    }
    void Close() {
        --FDepth;
        out += "\r\n";
        Indent();
        out += '}';
        FFirst = false;
    }
    void Object(const char* key) {
        Key(key);
        Open();
    }
    void Str(const char* key, const std::string& v) {
        Key(key);
        AppendJsonString(out, v, false);
    }
    void Num(const char* key, double v) {
        Key(key);
        out += JsonFloatToStr(v);
    }
    void Int(const char* key, int32_t v) {
        Key(key);
        out += std::to_string(v);
    }
    void Bool(const char* key, bool v) {
        Key(key);
        out += v ? "true" : "false";
    }

private:
    void Indent() { out.append(size_t(2 * FDepth), ' '); }
    void Key(const char* key) {
        out += FFirst ? "\r\n" : ",\r\n";
        FFirst = false;
        Indent();
        AppendJsonString(out, key, false);
        out += ": ";
    }
    int FDepth = 0;
    bool FFirst = true;
};

}  // namespace

std::string TWQDistJson::ToText(const TWQDistConfig& c) {
    TPrettyWriter w;
    w.Open();
    w.Str("schema", c.Schema);
    w.Int("wqc_mode", c.WQCMode);
    w.Str("wqc_mode_name", c.WQCModeName);
    w.Object("pack");
    w.Str("make", c.PackMake);
    w.Str("model", c.PackModel);
    w.Str("variant", c.PackVariant);
    w.Close();
    w.Object("soc");
    w.Num("init_pct", c.InitSOC);
    w.Num("target_pct", c.TargetSOC);
    w.Close();
    w.Object("pattern");
    w.Str("type", c.Pattern.PatType);
    w.Num("freq_hz", c.Pattern.FreqHz);
    w.Num("i_min_a", c.Pattern.IMinA);
    w.Num("i_max_a", c.Pattern.IMaxA);
    w.Num("rise_ms", c.Pattern.RiseMs);
    w.Num("top_ms", c.Pattern.TopMs);
    w.Num("fall_ms", c.Pattern.FallMs);
    w.Num("base_ms", c.Pattern.BaseMs);
    w.Close();
    w.Object("power_sources");
    for (int i = 0; i < 4; ++i) {
        const TWQDistPS& ps = c.PS[size_t(i)];
        w.Object(kPSKeys[i]);
        w.Bool("enabled", ps.Enabled);
        w.Num("share_pct", ps.SharePct);
        w.Num("phase_ms", ps.PhaseMs);
        w.Str("source", ps.Source);
        w.Close();
    }
    w.Close();
    w.Object("sim");
    w.Num("duration_min", c.DurationMin);
    w.Int("speed_factor", c.SpeedFactor);
    w.Close();
    w.Close();
    return std::move(w.out);
}

void TWQDistJson::SaveToFile(const std::string& FileName, const TWQDistConfig& Config) {
    // The text is complete before the file is touched: a value that cannot be written
    // leaves the old file as it was.
    const std::string text = ToText(Config);
    const std::string dir = ExtractFileDir(FileName);
    if (!dir.empty()) ForceDirectories(dir);
    WriteTextFile(FileName, text, true);
}

// ---------------------------------------------------------------- reading

namespace {

void ReadStr(const TJsonNode* obj, const char* key, std::string& field) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    std::string text;
    if (v && wqjson::ScalarText(*v, text)) field = text;
}

void ReadNum(const TJsonNode* obj, const char* key, double& field) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    if (v && v->kind == TJsonNode::Number) field = wqjson::ReadDouble(*v, key);
}

// A number with a fraction raises (ReadInteger); any other kind keeps the default.
void ReadInt(const TJsonNode* obj, const char* key, int32_t& field) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    if (v && v->kind == TJsonNode::Number) field = wqjson::ReadInteger(*v, key);
}

void ReadBool(const TJsonNode* obj, const char* key, bool& field) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    if (v && (v->kind == TJsonNode::True || v->kind == TJsonNode::False)) field = v->kind == TJsonNode::True;
}

}  // namespace

bool TWQDistJson::LoadFromFile(const std::string& FileName, TWQDistConfig& Config) {
    Config = DefaultConfig();
    if (!FileExists(FileName)) return false;
    const std::string text = ReadTextFile(FileName);
    TJsonNode root;
    try {
        root = wqjson::ParseValue(text);
    } catch (const EConvertError&) {
        return false;  // not JSON (also text too deep or too large to be a dist session)
    }
    if (root.kind != TJsonNode::Object)
        throw EConvertError("Invalid .wqdist file: the top level is not a JSON object");

    TWQDistConfig c = DefaultConfig();
    ReadStr(&root, "schema", c.Schema);
    ReadInt(&root, "wqc_mode", c.WQCMode);
    c.WQCModeName = WQCModeName(c.WQCMode);
    ReadStr(&root, "wqc_mode_name", c.WQCModeName);

    const TJsonNode* pack = wqjson::FindObject(&root, "pack");
    ReadStr(pack, "make", c.PackMake);
    ReadStr(pack, "model", c.PackModel);
    ReadStr(pack, "variant", c.PackVariant);

    const TJsonNode* soc = wqjson::FindObject(&root, "soc");
    ReadNum(soc, "init_pct", c.InitSOC);
    ReadNum(soc, "target_pct", c.TargetSOC);

    const TJsonNode* pat = wqjson::FindObject(&root, "pattern");
    ReadStr(pat, "type", c.Pattern.PatType);
    ReadNum(pat, "freq_hz", c.Pattern.FreqHz);
    ReadNum(pat, "i_min_a", c.Pattern.IMinA);
    ReadNum(pat, "i_max_a", c.Pattern.IMaxA);
    ReadNum(pat, "rise_ms", c.Pattern.RiseMs);
    ReadNum(pat, "top_ms", c.Pattern.TopMs);
    ReadNum(pat, "fall_ms", c.Pattern.FallMs);
    ReadNum(pat, "base_ms", c.Pattern.BaseMs);

    // Sources are looked up by name, so an array here is ignored.
    const TJsonNode* sources = wqjson::FindObject(&root, "power_sources");
    for (int i = 0; i < 4; ++i) {
        const TJsonNode* ps = wqjson::FindObject(sources, kPSKeys[i]);
        TWQDistPS& p = c.PS[size_t(i)];
        ReadBool(ps, "enabled", p.Enabled);
        ReadNum(ps, "share_pct", p.SharePct);
        ReadNum(ps, "phase_ms", p.PhaseMs);
        ReadStr(ps, "source", p.Source);
    }

    const TJsonNode* sim = wqjson::FindObject(&root, "sim");
    ReadNum(sim, "duration_min", c.DurationMin);
    ReadInt(sim, "speed_factor", c.SpeedFactor);

    Config = std::move(c);
    return true;
}
