// Reading the catalogue text into pack records. The file is installation data that
// anyone may have edited, so every member's kind is checked and every problem is
// reported with the file name and the place in the file.
#include <cmath>

#include <nlohmann/json.hpp>

#include "common/Exceptions.h"
#include "common/NumParse.h"
#include "common/Rounding.h"
#include "packs/uVehiclePackJson.h"

namespace {

// Member order matters: year entries and trims are listed in the order the file gives.
using Json = nlohmann::ordered_json;

const char* KindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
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
        if (!root.is_array()) Fail("the root must be an array of make objects, found " + std::string(KindName(root)));
        std::vector<TVehiclePack> packs;
        for (size_t m = 0; m < root.size(); ++m) ReadMake(root[m], "make #" + std::to_string(m + 1), packs);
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
    static const Json* Member(const Json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return nullptr;
        return &*it;
    }

    const Json& Required(const Json& obj, const char* key, bool wantArray, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) Fail(where, "\"" + std::string(key) + "\" is missing");
        if (wantArray ? !v->is_array() : !v->is_object())
            Fail(where, "\"" + std::string(key) + "\" must be " + (wantArray ? "an array" : "an object") +
                            ", found " + KindName(*v));
        return *v;
    }

    void RequireObject(const Json& v, const std::string& where) const {
        if (!v.is_object()) Fail(where, "must be an object, found " + std::string(KindName(v)));
    }

    // A number that must be a JSON number.
    double Number(const Json& obj, const char* key, double def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (!v->is_number()) Fail(where, "\"" + std::string(key) + "\" must be a number, found " + KindName(*v));
        return v->get<double>();
    }

    // A number that may also be written as a string in point notation.
    double NumberOrText(const Json& obj, const char* key, double def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (v->is_number()) return v->get<double>();
        if (v->is_string()) {
            double d = 0;
            const auto& s = v->get_ref<const std::string&>();
            if (TryStrToFloat(s, d, '.')) return d;
            Fail(where, "\"" + std::string(key) + "\" is not a number: " + Shown(s));
        }
        Fail(where, "\"" + std::string(key) + "\" must be a number, found " + KindName(*v));
    }

    // A text that may also be written as a number (taken as its text).
    std::string Text(const Json& obj, const char* key, const std::string& def, const std::string& where) const {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (v->is_string()) return v->get<std::string>();
        if (v->is_number_integer()) return v->is_number_unsigned() ? std::to_string(v->get<uint64_t>())
                                                                   : std::to_string(v->get<int64_t>());
        if (v->is_number()) return v->dump();
        Fail(where, "\"" + std::string(key) + "\" must be a string, found " + KindName(*v));
    }

    void ReadMake(const Json& makeObj, const std::string& where, std::vector<TVehiclePack>& packs) const {
        RequireObject(makeObj, where);
        const std::string make = Text(makeObj, "make", "", where);
        const std::string at = where + " (" + Shown(make) + ")";
        const Json& models = Required(makeObj, "models", true, at);
        for (size_t i = 0; i < models.size(); ++i) {
            const Json& model = models[i];
            const std::string mWhere = at + ", model #" + std::to_string(i + 1);
            RequireObject(model, mWhere);
            const std::string name = Text(model, "name", "", mWhere);
            const std::string mAt = mWhere + " (" + Shown(name) + ")";
            const Json& years = Required(model, "years", false, mAt);
            for (const auto& [yearKey, yearObj] : years.items()) {
                const std::string yAt = mAt + ", year " + Shown(yearKey);
                RequireObject(yearObj, yAt);
                const Json& trims = Required(yearObj, "trims", false, yAt);
                for (const auto& [trimKey, trimObj] : trims.items()) {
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
        return p;
    }

    const std::string& FFileName;
};

}  // namespace

bool ParseVehiclePackCatalogue(const std::string& AText, const std::string& AFileName,
                               std::vector<TVehiclePack>& APacks) {
    // No exceptions from the parser: text that is not JSON is "nothing loaded", not an error.
    Json root = Json::parse(AText, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return false;
    APacks = TCatalogueReader(AFileName).Read(root);
    return true;
}
