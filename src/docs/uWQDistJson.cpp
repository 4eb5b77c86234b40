#include "docs/uWQDistJson.h"

#include <filesystem>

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

// ---------------------------------------------------------------- members

namespace {

// The file's members in order. The writer and the reader both walk this one list, so a
// key is spelled once. Cfg is const for the writer.
template <class Cfg, class V>
void DistMembers(Cfg& c, V& v) {
    v.Str("schema", c.Schema);
    v.Int("wqc_mode", c.WQCMode);
    v.ModeNameDefault(c);
    v.Str("wqc_mode_name", c.WQCModeName);
    v.Object("pack", [&] {
        v.Str("make", c.PackMake);
        v.Str("model", c.PackModel);
        v.Str("variant", c.PackVariant);
    });
    v.Object("soc", [&] {
        v.Num("init_pct", c.InitSOC);
        v.Num("target_pct", c.TargetSOC);
    });
    v.Object("pattern", [&] {
        v.Str("type", c.Pattern.PatType);
        v.Num("freq_hz", c.Pattern.FreqHz);
        v.Num("i_min_a", c.Pattern.IMinA);
        v.Num("i_max_a", c.Pattern.IMaxA);
        v.Num("rise_ms", c.Pattern.RiseMs);
        v.Num("top_ms", c.Pattern.TopMs);
        v.Num("fall_ms", c.Pattern.FallMs);
        v.Num("base_ms", c.Pattern.BaseMs);
    });
    // An object with named members, not an array: an array here is ignored on reading.
    v.Object("power_sources", [&] {
        for (size_t i = 0; i < 4; ++i) {
            auto& ps = c.PS[i];
            v.Object(kPSKeys[i], [&] {
                v.Bool("enabled", ps.Enabled);
                v.Num("share_pct", ps.SharePct);
                v.Num("phase_ms", ps.PhaseMs);
                v.Str("source", ps.Source);
            });
        }
    });
    v.Object("sim", [&] {
        v.Num("duration_min", c.DurationMin);
        v.Int("speed_factor", c.SpeedFactor);
    });
}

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
    template <class Fn>
    void Object(const char* key, Fn&& members) {
        Key(key);
        Open();
        members();
        Close();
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
    void ModeNameDefault(const TWQDistConfig&) {}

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

// Reads the members of the current object; a member that is missing or of another kind
// keeps the field's value (its default). Keys are matched exactly.
class TMemberReader {
public:
    explicit TMemberReader(const TJsonNode* root) : FObj(root) {}

    template <class Fn>
    void Object(const char* key, Fn&& members) {
        const TJsonNode* outer = FObj;
        FObj = wqjson::FindObject(outer, key);  // null: every member below keeps its default
        members();
        FObj = outer;
    }
    void Str(const char* key, std::string& field) {
        const TJsonNode* v = wqjson::FindMember(FObj, key);
        std::string text;
        if (v && wqjson::ScalarText(*v, text)) field = text;
    }
    void Num(const char* key, double& field) {
        const TJsonNode* v = wqjson::FindMember(FObj, key);
        if (v && v->kind == TJsonNode::Number) field = wqjson::ReadDouble(*v, key);
    }
    // A number with a fraction raises (ReadInteger); any other kind keeps the default.
    void Int(const char* key, int32_t& field) {
        const TJsonNode* v = wqjson::FindMember(FObj, key);
        if (v && v->kind == TJsonNode::Number) field = wqjson::ReadInteger(*v, key);
    }
    void Bool(const char* key, bool& field) {
        const TJsonNode* v = wqjson::FindMember(FObj, key);
        if (v && (v->kind == TJsonNode::True || v->kind == TJsonNode::False)) field = v->kind == TJsonNode::True;
    }
    // Without a name of its own, the file's mode is named after its index.
    void ModeNameDefault(TWQDistConfig& c) { c.WQCModeName = TWQDistJson::WQCModeName(c.WQCMode); }

private:
    const TJsonNode* FObj;
};

}  // namespace

// ---------------------------------------------------------------- writing

std::string TWQDistJson::ToText(const TWQDistConfig& c) {
    TPrettyWriter w;
    w.Open();
    DistMembers(c, w);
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

bool TWQDistJson::LoadFromFile(const std::string& FileName, TWQDistConfig& Config) {
    Config = DefaultConfig();
    if (!FileExists(FileName)) return false;
    return FromText(ReadTextFile(FileName), Config);
}

bool TWQDistJson::FromText(std::string_view text, TWQDistConfig& Config) {
    Config = DefaultConfig();
    TJsonNode root;
    try {
        root = wqjson::ParseValue(text);
    } catch (const EConvertError&) {
        return false;  // not JSON (also text too deep or too large to be a dist session)
    }
    if (root.kind != TJsonNode::Object)
        throw EConvertError("Invalid .wqdist file: the top level is not a JSON object");

    TWQDistConfig c = DefaultConfig();
    TMemberReader reader(&root);
    DistMembers(c, reader);
    Config = std::move(c);
    return true;
}
