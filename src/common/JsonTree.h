#pragma once
// A parsed JSON text as a plain tree that keeps what the program's readers need and
// nlohmann's value types do not: object members in file order with duplicates kept
// (cheap to build, however many members an object holds), and every number as written.
//
// Parsing never trusts the text: nesting depth and the number of values are capped,
// and a text beyond either cap raises EConvertError instead of exhausting the stack or
// memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wqjson {

struct TJsonMember;
struct TJsonNode {
    enum Kind : uint8_t { Null, False, True, Number, String, Object, Array };
    Kind kind = Null;
    bool integer = false;              // a number written without fraction or exponent
    std::string text;                  // string value, or the number as written
    std::vector<TJsonMember> members;  // objects, in file order (duplicates kept)
    std::vector<TJsonNode> items;      // arrays
};
struct TJsonMember {
    std::string key;
    TJsonNode value;
};

inline constexpr int kMaxDepth = 256;
inline constexpr size_t kMaxValues = 250000;

// Parses a whole JSON text (any value at the root). False when the text is not JSON;
// EConvertError when it is nested deeper than kMaxDepth or holds more than maxValues values.
bool ParseJsonTree(std::string_view text, TJsonNode& root, size_t maxValues = kMaxValues);

// "null", "a boolean", "a number", "a string", "an object" or "an array", for messages.
const char* KindName(const TJsonNode& v);

}  // namespace wqjson
