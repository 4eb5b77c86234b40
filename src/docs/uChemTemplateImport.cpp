#include "docs/uChemTemplateImport.h"

#include <algorithm>
#include <limits>

#include "common/Clamp.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "docs/uJsonBase.h"

using wqjson::TJsonNode;

bool TryParseFloatAny(std::string_view text, double& out) {
    return TryStrToFloat(ReplaceAll(Trim(text), ",", "."), out, '.');
}

namespace {

// A number node or a numeric string; false for anything else.
bool NodeFloat(const TJsonNode& v, double& out) {
    std::string text;
    if (v.kind == TJsonNode::Object || v.kind == TJsonNode::Array || !wqjson::ScalarText(v, text)) return false;
    return TryParseFloatAny(text, out);
}

// Counts are whole numbers; huge values stop at the int32 range instead of wrapping.
int32_t RoundCount(double v) {
    const double r = RoundHalfEvenD(v);
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

bool SchemaMatches(const TJsonNode& root) { return SameText(JStr(&root, "schema", ""), CHEM_TEMPLATE_SCHEMA); }

// The root object of a template text; nothing for text that is not a JSON object
// (including text that breaks the parser's depth or size limits).
std::optional<TJsonNode> ParseRoot(std::string_view text) {
    try {
        TJsonNode root = wqjson::ParseValue(text);
        if (root.kind == TJsonNode::Object) return root;
    } catch (const EConvertError&) {
    }
    return std::nullopt;
}

// The parts both readers share; T is TChemTemplateExtras or TChemTemplateState.
template <class T>
void ReadNames(const TJsonNode& root, T& r) {
    r.DomainId = JStr(&root, "domain_id", "");
    r.SubDomain = JStr(&root, "sub_domain", "");
    r.ProfileName = JStr(&root, "profile_name", "");
}
template <class T>
void ReadPackPart(const TJsonNode* pack, T& r) {
    if (!pack) return;
    r.PackVoltV = JNum(pack, "pack_voltage_v", 0);
    r.PackKWh = JNum(pack, "pack_energy_kwh", 0);
    r.PackCapAh = JNum(pack, "pack_capacity_ah", 0);
    r.SeriesCount = RoundCount(JNum(pack, "series_count", 0));
    r.ParallelCnt = RoundCount(JNum(pack, "parallel_count", 1));
}
template <class T>
void ReadSimPart(const TJsonNode* sim, T& r) {
    if (!sim) return;
    r.ILimitMinA = JNum(sim, "i_limit_min_a", 0);
    r.ILimitMaxA = JNum(sim, "i_limit_max_a", 0);
    r.RampProfile = JStr(sim, "ramp_profile", "Linear");
    r.RampUpS = JNum(sim, "ramp_up_s", 0);
    r.RampDownS = JNum(sim, "ramp_down_s", 0);
    r.EstDurS = JNum(sim, "est_duration_s", 0);
}

}  // namespace

double JNum(const TJsonNode* obj, std::string_view key, double def) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    double d = 0;
    return v && NodeFloat(*v, d) ? d : def;
}

std::string JStr(const TJsonNode* obj, std::string_view key, const std::string& def) {
    const TJsonNode* v = wqjson::FindMember(obj, key);
    std::string text;
    return v && wqjson::ScalarText(*v, text) ? text : def;
}

TChemTemplateExtras ParseChemTemplateV0(std::string_view text) {
    TChemTemplateExtras r;
    const std::optional<TJsonNode> root = ParseRoot(text);
    if (!root) {
        r.Err = "JSON parse failed";
        return r;
    }
    if (!SchemaMatches(*root)) {
        r.Err = "schema mismatch";
        return r;
    }
    const TJsonNode* rec = wqjson::FindObject(&*root, "recommended");
    const TJsonNode* cell = wqjson::FindObject(&*root, "cell");
    const TJsonNode* lut = wqjson::FindObject(&*root, "lut");

    r.IminA = JNum(rec, "imin_a", 0);
    r.ImaxA = JNum(rec, "imax_a", 0);
    r.FreqHz = JNum(rec, "f_hz", 0);
    r.NominalV = JNum(cell, "nominal_voltage_v", 0);
    r.CapacityAh = JNum(cell, "nominal_capacity_ah", 0);
    r.ElectrodeAreaCm2 = JNum(cell, "electrode_area_cm2", 0);
    ReadNames(*root, r);
    ReadPackPart(wqjson::FindObject(&*root, "pack"), r);
    ReadSimPart(wqjson::FindObject(&*root, "wqsim"), r);
    const TJsonNode* values = wqjson::FindMember(lut, "values");
    r.HasLUT = values && values->kind == TJsonNode::Array;
    if (r.HasLUT) {
        r.LUT.reserve(values->items.size());
        for (const TJsonNode& item : values->items) {
            if (item.kind != TJsonNode::Number) wqjson::WrongType("lut.values", "a number");
            r.LUT.push_back(wqjson::ReadDouble(item, "lut.values"));
        }
    }
    r.Ok = true;
    return r;
}

TChemTemplateExtras LoadChemTemplateV0FromFile(const std::string& FileName) {
    return ParseChemTemplateV0(ReadTextFile(FileName));
}

std::optional<TChemTemplateState> ReadChemTemplateState(const std::string& FileName) {
    std::string text;
    try {
        if (!FileExists(FileName)) return std::nullopt;
        text = ReadTextFile(FileName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return ParseChemTemplateState(text);
}

std::optional<TChemTemplateState> ParseChemTemplateState(std::string_view text) {
    const std::optional<TJsonNode> root = ParseRoot(text);
    if (!root || !SchemaMatches(*root)) return std::nullopt;
    const TJsonNode* rec = wqjson::FindObject(&*root, "recommended");
    if (!rec) return std::nullopt;
    const double cycleMs = JNum(rec, "cycle_period_ms", 0);
    if (!(cycleMs > 0)) return std::nullopt;
    const TJsonNode* values = wqjson::FindMember(wqjson::FindObject(&*root, "lut"), "values");
    if (!values || values->kind != TJsonNode::Array || values->items.size() < 2) return std::nullopt;

    TChemTemplateState s;
    s.Imin = JNum(rec, "imin_a", 0);
    s.Imax = JNum(rec, "imax_a", 1);
    s.CycleMs = cycleMs;
    s.LUT.reserve(values->items.size());
    for (const TJsonNode& item : values->items) {
        double v = 0;
        if (!NodeFloat(item, v)) v = 0;
        s.LUT.push_back(Clamp01(v));
    }
    ReadNames(*root, s);
    ReadPackPart(wqjson::FindObject(&*root, "pack"), s);
    if (const TJsonNode* cell = wqjson::FindObject(&*root, "cell")) {
        s.CellVNom = JNum(cell, "nominal_voltage_v", 0);
        s.CellCapAh = JNum(cell, "nominal_capacity_ah", 0);
    }
    ReadSimPart(wqjson::FindObject(&*root, "wqsim"), s);
    return s;
}
