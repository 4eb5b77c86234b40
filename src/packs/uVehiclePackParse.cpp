// Reading the catalogue text into pack records. The file is installation data that
// anyone may have edited, so every member's kind is checked and every problem is
// reported with the file name and the place in the file.
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "common/Debug.h"
#include "common/Exceptions.h"
#include "common/JsonTree.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "packs/uVehiclePackJson.h"

namespace {

// Member order matters (year entries and trims are listed in the order the file gives),
// and one object may hold a great many trims: the plain tree keeps the order and is built
// in linear time, where an ordered map's insertion is linear per member.
using wqjson::KindName;
using wqjson::TJsonMember;
using Json = wqjson::TJsonNode;

// A real catalogue holds a few thousand values; this still admits hundreds of thousands of trims.
constexpr size_t kMaxCatalogueValues = 8'000'000;

// The members of an object with each key once, in the place of its first appearance and
// with the value of its last, as a reader that stores members by key would see them.
std::vector<const TJsonMember*> UniqueMembers(const Json& obj) {
    std::vector<const TJsonMember*> out;
    out.reserve(obj.members.size());
    if (obj.members.size() < 2) {
        for (const TJsonMember& m : obj.members) out.push_back(&m);
        return out;
    }
    std::unordered_map<std::string_view, size_t> slot;
    slot.reserve(obj.members.size());
    for (const TJsonMember& m : obj.members) {
        auto [it, fresh] = slot.try_emplace(m.key, out.size());
        if (fresh) out.push_back(&m);
        else out[it->second] = &m;
    }
    return out;
}

// A key or name from the file, made safe and short for an error message.
std::string Shown(const std::string& text) {
    constexpr size_t kMax = 40;
    std::string out;
    for (char c : text.substr(0, kMax)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > kMax) out += "...";
    return "\"" + out + "\"";
}

class TCatalogueReader {
public:
    explicit TCatalogueReader(const std::string& fileName) : FFileName(fileName) {}

    std::vector<TVehiclePack> Read(const Json& root) {
        if (root.kind != Json::Array) Fail("the root must be an array of make objects, found " + std::string(KindName(root)));
        std::vector<TVehiclePack> packs;
        for (size_t m = 0; m < root.items.size(); ++m)
            ReadMake(root.items[m], "make #" + std::to_string(m + 1), packs);
        return packs;
    }

private:
    [[noreturn]] void Fail(const std::string& problem) const {
        throw Exception("Invalid vehicle pack catalogue \"" + FFileName + "\": " + problem);
    }
    [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
        Fail(where + ": " + problem);
    }

    // The member's value, or nullptr when it is absent or JSON null (both count as absent).
    // A key given twice counts with its last value.
    static const Json* Member(const Json& obj, const char* key) {
        for (auto it = obj.members.rbegin(); it != obj.members.rend(); ++it)
            if (it->key == key) return it->value.kind == Json::Null ? nullptr : &it->value;
        return nullptr;
    }

    // A JSON number's value; the parser has already refused numbers beyond the double range.
    double NumberValue(const Json& v, const char* key, const std::string& where) const {
        double d = 0;
        if (!TryStrToFloat(v.text, d, '.')) Fail(where, "\"" + std::string(key) + "\" is not a number: " + Shown(v.text));
        return d;
    }

    const Json& Required(const Json& obj, const char* key, bool wantArray, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) Fail(where, "\"" + std::string(key) + "\" is missing");
        if (v->kind != (wantArray ? Json::Array : Json::Object))
            Fail(where, "\"" + std::string(key) + "\" must be " + (wantArray ? "an array" : "an object") +
                            ", found " + KindName(*v));
        return *v;
    }

    void RequireObject(const Json& v, const std::string& where) const {
        if (v.kind != Json::Object) Fail(where, "must be an object, found " + std::string(KindName(v)));
    }

    // A number that must be a JSON number.
    double Number(const Json& obj, const char* key, double def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (v->kind != Json::Number) Fail(where, "\"" + std::string(key) + "\" must be a number, found " + KindName(*v));
        return NumberValue(*v, key, where);
    }

    // A number that may also be written as a string in point notation.
    double NumberOrText(const Json& obj, const char* key, double def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (v->kind == Json::Number) return NumberValue(*v, key, where);
        if (v->kind == Json::String) {
            double d = 0;
            if (TryStrToFloat(v->text, d, '.')) return d;
            Fail(where, "\"" + std::string(key) + "\" is not a number: " + Shown(v->text));
        }
        Fail(where, "\"" + std::string(key) + "\" must be a number, found " + KindName(*v));
    }

    // A text that may also be written as a number (taken as its text).
    std::string Text(const Json& obj, const char* key, const std::string& def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (v->kind == Json::String || v->kind == Json::Number) return v->text;
        Fail(where, "\"" + std::string(key) + "\" must be a string, found " + KindName(*v));
    }

    void ReadMake(const Json& makeObj, const std::string& where, std::vector<TVehiclePack>& packs) const {
        RequireObject(makeObj, where);
        const std::string make = Text(makeObj, "make", "", where);
        const std::string at = where + " (" + Shown(make) + ")";
        const Json& models = Required(makeObj, "models", true, at);
        for (size_t i = 0; i < models.items.size(); ++i) {
            const Json& model = models.items[i];
            const std::string mWhere = at + ", model #" + std::to_string(i + 1);
            RequireObject(model, mWhere);
            const std::string name = Text(model, "name", "", mWhere);
            const std::string mAt = mWhere + " (" + Shown(name) + ")";
            const Json& years = Required(model, "years", false, mAt);
            for (const TJsonMember* year : UniqueMembers(years)) {
                const std::string& yearKey = year->key;
                const Json& yearObj = year->value;
                const std::string yAt = mAt + ", year " + Shown(yearKey);
                RequireObject(yearObj, yAt);
                const Json& trims = Required(yearObj, "trims", false, yAt);
                for (const TJsonMember* trim : UniqueMembers(trims)) {
                    const std::string& trimKey = trim->key;
                    const Json& trimObj = trim->value;
                    const std::string tAt = yAt + ", trim " + Shown(trimKey);
                    RequireObject(trimObj, tAt);
                    packs.push_back(ReadTrim(trimObj, make, name, yearKey, trimKey, tAt));
                }
            }
        }
    }

    TVehiclePack ReadTrim(const Json& t, const std::string& make, const std::string& model,
                          const std::string& years, const std::string& trim, const std::string& where) const {
        TVehiclePack p;
        p.UsableKWh = Number(t, "usable_kwh", 0, where);
        double maxKW = Number(t, "max_charge_kw", 0, where);
        const double held = RoundToDecimals(maxKW, 4);
        if (std::isfinite(held)) maxKW = held;  // beyond ~1e304 the scaling overflows; keep the value
        if (!(maxKW > 0)) maxKW = TVehiclePackLibrary::EstimateMaxKW(p.UsableKWh);

        p.PackID = Text(t, "pack_id", "", where);
        p.Make = make;
        p.ModelName = model;
        p.Trim = trim;
        p.Years = years;
        p.ChemHint = Text(t, "chem_hint", "NMC", where);
        p.Confidence = Text(t, "confidence", "est", where);
        p.EstMaxKW = maxKW;
        p.NominalV = NumberOrText(t, "nominal_v", 400, where);
        p.NActiveSlots = TVehiclePackLibrary::CalcSlots(p.EstMaxKW);

        // Read the trim's own BMS keys in any case, so that a malformed value is reported
        // whatever the make; they apply only to makes outside the table.
        const double tau = NumberOrText(t, "bms_tau_ms", 250, where);
        const double maxC = NumberOrText(t, "bms_max_crate", 1.2, where);
        const std::string source = Text(t, "bms_source", "est.", where);
        if (!TVehiclePackLibrary::GetBmsByMake(make, p.BmsTauMs, p.BmsMaxCRate, p.WqcSafePeriodMs, p.BmsSource)) {
            p.BmsTauMs = tau;
            p.BmsMaxCRate = maxC;
            p.WqcSafePeriodMs = 3 * tau;
            p.BmsSource = source;
        }
        ReadChargeCurve(t, p, where);
        return p;
    }

    // A charge curve is an addition to the trim, not part of what makes it a pack: a
    // malformed one is dropped with its reason on the debug channel and the trim loads
    // without it.
    void ReadChargeCurve(const Json& t, TVehiclePack& p, const std::string& where) const {
        const Json* curve = Member(t, "charge_curve");
        if (!curve) return;
        std::string problem;
        TChargeCurvePoints points;
        if (curve->kind != Json::Array) problem = std::string("must be an array, found ") + KindName(*curve);
        for (size_t i = 0; problem.empty() && i < curve->items.size(); ++i) {
            const Json& pt = curve->items[i];
            double soc = 0, kw = 0;
            if (pt.kind != Json::Array || pt.items.size() != 2 || pt.items[0].kind != Json::Number ||
                pt.items[1].kind != Json::Number || !TryStrToFloat(pt.items[0].text, soc, '.') ||
                !TryStrToFloat(pt.items[1].text, kw, '.'))
                problem = "point " + std::to_string(i + 1) + " is not a pair [soc_pct, kw] of numbers";
            points.push_back({soc, kw});
        }
        if (problem.empty()) problem = ChargeCurveProblem(points);
        if (!problem.empty()) {
            OutputDebugString("Vehicle pack catalogue \"" + FFileName + "\": " + where +
                              ": \"charge_curve\" dropped: " + problem);
            return;
        }
        p.ChargeCurve = std::move(points);
        const Json* source = Member(t, "charge_curve_source");
        if (source && source->kind == Json::String) p.ChargeCurveSource = source->text;
        else if (source)
            OutputDebugString("Vehicle pack catalogue \"" + FFileName + "\": " + where +
                              ": \"charge_curve_source\" ignored: must be a string, found " + KindName(*source));
    }

    const std::string& FFileName;
};

}  // namespace

bool ParseVehiclePackCatalogue(const std::string& AText, const std::string& AFileName,
                               std::vector<TVehiclePack>& APacks) {
    // Text that is not JSON is "nothing loaded", not an error; a text past the tree's
    // limits is an error of the file.
    Json root;
    try {
        if (!wqjson::ParseJsonTree(AText, root, kMaxCatalogueValues)) return false;
    } catch (const EConvertError& e) {
        throw Exception("Invalid vehicle pack catalogue \"" + AFileName + "\": " + e.what());
    }
    APacks = TCatalogueReader(AFileName).Read(root);
    return true;
}
