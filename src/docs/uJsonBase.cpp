/*
 * Provides the shared format pieces and the non-template parts of the document reader and writer.
 * Writing runs field by field: AppendKey derives the key with JsonKeyOf and places commas through
 * a per-object flag, numbers go through JsonFloatToStr, and text goes through AppendJsonString,
 * which decodes UTF-8 with NextCodePoint. Reading starts at ParseDocument, which yields only an
 * object or null. The typed readers then convert single member nodes and raise EConvertError
 * naming the key on a kind mismatch.
 */
#include "docs/uJsonBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/NumParse.h"
#include "common/StrUtil.h"

// ---------------------------------------------------------------- format pieces

std::string JsonKeyOf(std::string_view fieldName) {
    // Drops one leading F or f and lower-cases an ASCII upper-case first letter: "FLevel_A" gives
    // "level_A" and "FAOVref" gives "aOVref".
    if (!fieldName.empty() && (fieldName[0] == 'F' || fieldName[0] == 'f')) fieldName.remove_prefix(1);
    std::string key(fieldName);
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') key[0] = char(key[0] - 'A' + 'a');
    return key;
}

std::string JsonFloatToStr(double v) {
    // Checked first because to_chars would otherwise write "inf" or "nan", which are not JSON.
    if (!std::isfinite(v)) throw EConvertError("A JSON number must be finite");
    if (v == 0) return "0.0";  // also -0: the sign carries no information here

    // d.dddddddddddddde±x: the value rounded to 15 significant digits.
    char buf[40];
    // Precision 14 gives one digit, a point and 14 more digits, so the mantissa always has 15
    // digits and sci[1] is the point: 1234.5 becomes "1.23450000000000e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string_view sci(buf, size_t(res.ptr - buf));
    size_t ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    digits.append(sci.substr(2, ePos - 2));
    int exp = 0;
    // from_chars takes no leading plus, so "e+03" is read from "03" (3) and "e-05" from "-05"
    // (-5).
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
    // Rounding the largest doubles to 15 digits goes past the largest double
    // (1.79769313486232E308), which no reader accepts. Step the last digit toward zero
    // there, so every value the writer accepts reads back.
    if (exp == 308 && digits > "179769313486231") digits = "179769313486231";
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = v < 0 ? "-" : "";
    // Exponents -4 through 14 print in plain form: 1234.5 keeps "12345" with 4 integer digits and
    // gives "1234.5", 100 pads "1" to "100", and 0.00012 (exp -4) gives "0." plus three zeros and
    // "12".
    if (exp >= -4 && exp < 15) {
        if (exp >= 0) {
            size_t intLen = size_t(exp) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out.append(digits, 0, intLen);
                out += '.';
                out.append(digits, intLen, std::string::npos);
            }
        } else {
            out += "0.";
            out.append(size_t(-exp - 1), '0');
            out += digits;
        }
    } else {
        // Outside that range the form is d.dddE±x: 1e15 gives "1E15" and 1.5e-5 gives "1.5E-5",
        // with no plus sign in the exponent.
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exp);
    }
    // Only integral values in plain form lack both marks, so 100 ends as "100.0".
    if (out.find_first_of(".E") == std::string::npos) out += ".0";
    return out;
}

namespace {

// Next code point of UTF-8 text; malformed bytes read as U+FFFD one at a time.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    // Bytes past the end read as 0, which fails the continuation test, so a truncated sequence
    // falls to the one-byte U+FFFD case instead of reading out of range.
    auto b = [&](size_t k) -> unsigned { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    unsigned c = b(i);
    if (c < 0x80) { i += 1; return c; }
    if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
        char32_t cp = (c & 0x1F) << 6 | (b(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
        char32_t cp = (c & 0x0F) << 12 | (b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) { i += 3; return cp; }
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t cp = (c & 0x07) << 18 | (b(i + 1) & 0x3F) << 12 | (b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) { i += 4; return cp; }
    }
    // A failed branch consumes only the lead byte, so the bytes after it are decoded afresh: E2 41
    // gives U+FFFD, then "A".
    i += 1;
    return 0xFFFD;
}

void AppendUnitEscape(std::string& out, unsigned unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", unit & 0xFFFFu);
    out += buf;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s, bool escapeNonAscii) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t start = i;
            char32_t cp = NextCodePoint(s, i);
            if (!escapeNonAscii) {
                // A real U+FFFD spans three input bytes, so i - start == 1 singles out a malformed
                // byte, which is replaced by the UTF-8 of U+FFFD; valid sequences are copied
                // unchanged.
                if (cp == 0xFFFD && i - start == 1) out += "\xEF\xBF\xBD";
                else out.append(s.substr(start, i - start));
            } else if (cp >= 0x10000) {
                AppendUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
                AppendUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                AppendUnitEscape(out, cp);
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) AppendUnitEscape(out, c);
                else out += char(c);
        }
    }
    out += '"';
}

namespace wqjson {

// ---------------------------------------------------------------- parsing

namespace {
const char* const kNotAnObject = "The input value is not a valid Object";
}  // namespace

std::unique_ptr<TJsonNode> ParseDocument(std::string_view text) {
    if (Trim(text).empty()) return nullptr;
    TJsonNode root;
    if (!ParseJsonTree(text, root)) throw EConvertError(kNotAnObject);
    // A literal null also gives null; an array or a scalar raises the same message as a syntax
    // error.
    if (root.kind == TJsonNode::Null) return nullptr;
    if (root.kind != TJsonNode::Object) throw EConvertError(kNotAnObject);
    return std::make_unique<TJsonNode>(std::move(root));
}

TJsonNode ParseValue(std::string_view text) {
    TJsonNode root;
    if (!ParseJsonTree(text, root)) throw EConvertError("The text is not valid JSON");
    return root;
}

const TJsonNode* FindMember(const TJsonNode* obj, std::string_view key) {
    if (!obj || obj->kind != TJsonNode::Object) return nullptr;
    // The key match here is exact and case-sensitive, unlike the document reader; with duplicate
    // keys only the first is found.
    for (const TJsonMember& m : obj->members)
        if (m.key == key) return &m.value;
    return nullptr;
}

const TJsonNode* FindObject(const TJsonNode* obj, std::string_view key) {
    const TJsonNode* v = FindMember(obj, key);
    return v && v->kind == TJsonNode::Object ? v : nullptr;
}

bool ScalarText(const TJsonNode& v, std::string& out) {
    switch (v.kind) {
        case TJsonNode::String:
        case TJsonNode::Number: out = v.text; return true;
        case TJsonNode::True: out = "true"; return true;
        case TJsonNode::False: out = "false"; return true;
        case TJsonNode::Null: out.clear(); return true;
        default: return false;
    }
}

// ---------------------------------------------------------------- scalar conversions

void WrongType(std::string_view key, const char* expected) {
    throw EConvertError("Invalid value for \"" + std::string(key) + "\": " + expected + " was expected");
}

double ReadDouble(const TJsonNode& v, std::string_view key) {
    // A number written as a JSON string is accepted too and converted from its text; other kinds
    // raise through WrongType.
    if (v.kind != TJsonNode::Number && v.kind != TJsonNode::String) WrongType(key, "a number");
    double d = 0;
    if (!TryStrToFloat(v.text, d, '.'))
        throw EConvertError("'" + v.text + "' is not a valid floating point value");
    return d;
}

int32_t ReadInteger(const TJsonNode& v, std::string_view key) {
    if (v.kind != TJsonNode::Number && v.kind != TJsonNode::String) WrongType(key, "an integer");
    long long i = 0;
    // A JSON number passes only when its node carries the integer flag, and a string only through
    // text conversion; either way the value must fit int32, so 3000000000 raises.
    bool ok = (v.kind == TJsonNode::String || v.integer) && TryStrToInt(v.text, i) &&
              i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
    if (!ok) throw EConvertError("'" + v.text + "' is not a valid integer value");
    return static_cast<int32_t>(i);
}

bool ReadBoolean(const TJsonNode& v, std::string_view key) {
    if (v.kind == TJsonNode::True) return true;
    if (v.kind == TJsonNode::False) return false;
    WrongType(key, "true or false");
}

std::string ReadString(const TJsonNode& v, std::string_view key) {
    if (v.kind == TJsonNode::String) return v.text;
    if (v.kind == TJsonNode::Null) return std::string();
    WrongType(key, "a string");
}

const TJsonNode* ListElements(const TJsonNode& listObject, std::string_view key) {
    const TJsonNode* elems = nullptr;
    const auto& m = listObject.members;
    for (size_t i = 0; i < m.size(); ++i) {
        if (!SameText(m[i].key, "listHelper")) continue;  // "ownsObjects": every list here owns its elements
        elems = &m[i].value;
        // Each listHelper found replaces the earlier one, so the last wins; when the member
        // straight after it is "items", that member holds the elements instead.
        if (i + 1 < m.size() && SameText(m[i + 1].key, "items")) elems = &m[i + 1].value;  // older form
    }
    // A missing or null listHelper yields null, which BuildList turns into an empty list.
    if (!elems || elems->kind == TJsonNode::Null) return nullptr;
    if (elems->kind != TJsonNode::Array) WrongType(key, "an array of list elements");
    return elems;
}

// ---------------------------------------------------------------- writer pieces

void AppendKey(std::string& out, bool& first, const char* fieldName) {
    // first is shared across one object's fields, so a comma goes before every key except the
    // first one written; skipped empty strings never touch it.
    if (!first) out += ',';
    first = false;
    out += '"';
    out += JsonKeyOf(fieldName);
    out += "\":";
}

void AppendDouble(std::string& out, double v, const char* fieldName) {
    if (!std::isfinite(v))
        throw EConvertError("Cannot write \"" + JsonKeyOf(fieldName) + "\": the value is not a finite number");
    out += JsonFloatToStr(v);
}

}  // namespace wqjson

// ---------------------------------------------------------------- files

void TJsonBase::WriteDocument(const std::string& FileName, const std::string& text) {
    ForceDirectories(ExtractFileDir(FileName));
    WriteTextFile(FileName, text, true);
}

std::string TJsonBase::ReadDocument(const std::string& FileName) {
    // A missing file raises a plain Exception before any read; an existing empty file yields text
    // that ParseDocument turns into a null document.
    if (!FileExists(FileName)) throw Exception("JSON file not found: " + FileName);
    return ReadTextFile(FileName);
}
