#include "common/JsonTree.h"

#include <nlohmann/json.hpp>

#include "common/Exceptions.h"

namespace wqjson {

namespace {

using json = nlohmann::json;

// Builds a TJsonNode tree from the parser's events, refusing texts nested deeper than
// kMaxDepth or holding more than the given number of values.
class TTreeBuilder : public nlohmann::json_sax<json> {
public:
    explicit TTreeBuilder(TJsonNode& root, size_t maxValues) : root(root), FMaxValues(maxValues) {}
    TJsonNode& root;
    bool tooDeep = false;
    bool tooLarge = false;

    bool null() override { return Put(TJsonNode::Null) != nullptr; }
    bool boolean(bool val) override { return Put(val ? TJsonNode::True : TJsonNode::False) != nullptr; }
    bool number_integer(number_integer_t val) override { return Number(std::to_string(val), true); }
    bool number_unsigned(number_unsigned_t val) override { return Number(std::to_string(val), true); }
    bool number_float(number_float_t, const string_t& s) override { return Number(s, false); }
    bool string(string_t& val) override {
        TJsonNode* n = Put(TJsonNode::String);
        if (n) n->text = std::move(val);
        return n != nullptr;
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(TJsonNode::Object); }
    bool key(string_t& val) override {
        FKey = std::move(val);
        return true;
    }
    bool end_object() override { FStack.pop_back(); return true; }
    bool start_array(std::size_t) override { return Open(TJsonNode::Array); }
    bool end_array() override { FStack.pop_back(); return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Pointers on the stack stay valid: only the innermost open container grows, and
    // every ancestor is the last element of its own parent.
    std::vector<TJsonNode*> FStack;
    std::string FKey;
    size_t FMaxValues;
    size_t FCount = 0;
    bool FHaveRoot = false;

    TJsonNode* Put(TJsonNode::Kind kind) {
        if (++FCount > FMaxValues) { tooLarge = true; return nullptr; }
        TJsonNode* n;
        if (FStack.empty()) {
            if (FHaveRoot) return nullptr;
            FHaveRoot = true;
            n = &root;
        } else if (FStack.back()->kind == TJsonNode::Object) {
            FStack.back()->members.push_back(TJsonMember{std::move(FKey), TJsonNode{}});
            FKey.clear();
            n = &FStack.back()->members.back().value;
        } else {
            FStack.back()->items.emplace_back();
            n = &FStack.back()->items.back();
        }
        n->kind = kind;
        return n;
    }
    bool Number(const std::string& text, bool integer) {
        TJsonNode* n = Put(TJsonNode::Number);
        if (!n) return false;
        n->text = text;
        n->integer = integer;
        return true;
    }
    bool Open(TJsonNode::Kind kind) {
        if (FStack.size() >= size_t(kMaxDepth)) { tooDeep = true; return false; }
        TJsonNode* n = Put(kind);
        if (!n) return false;
        FStack.push_back(n);
        return true;
    }
};

}  // namespace

bool ParseJsonTree(std::string_view text, TJsonNode& root, size_t maxValues) {
    root = TJsonNode{};
    TTreeBuilder builder(root, maxValues);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception&) {
        ok = false;
    }
    if (builder.tooDeep)
        throw EConvertError("JSON text is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (builder.tooLarge) throw EConvertError("JSON text holds more than " + std::to_string(maxValues) + " values");
    return ok;
}

const char* KindName(const TJsonNode& v) {
    switch (v.kind) {
        case TJsonNode::Null: return "null";
        case TJsonNode::False:
        case TJsonNode::True: return "a boolean";
        case TJsonNode::Number: return "a number";
        case TJsonNode::String: return "a string";
        case TJsonNode::Object: return "an object";
        case TJsonNode::Array: return "an array";
    }
    return "nothing";
}

}  // namespace wqjson
