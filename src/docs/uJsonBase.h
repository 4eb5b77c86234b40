#pragma once
// TJsonBase: the one reader and writer of the program's JSON documents.
//
// Declaring a document class. A document is a plain class with public fields named with
// a leading F and a default constructor that gives every field its default (that is
// what a key missing from a file leaves). Its field table is written once, as a static
// visitor listing the fields in declaration order; the writer and the reader both walk
// it, so a new entry is a new key in every file:
//
//     class TFoo {
//     public:
//         std::string FName;                  // string: omitted from the file when empty
//         double FLevel_A = 0.0;              // double: "level_A":0.0
//         int32_t FCount = 0;                 // 32-bit integer
//         bool FOn = false;                   // Boolean
//         std::unique_ptr<TBar> FBar = std::make_unique<TBar>();   // nested object, may be null
//         std::unique_ptr<TObjectList<TItem>> FItems =             // owned list, may be null
//             std::make_unique<TObjectList<TItem>>();
//
//         template <class Self, class V>
//         static void JsonFields(Self& s, V& v) {
//             v("FName", s.FName); v("FLevel_A", s.FLevel_A); v("FCount", s.FCount);
//             v("FOn", s.FOn); v("FBar", s.FBar); v("FItems", s.FItems);
//         }
//         JSON_PROPERTY(level_a, FLevel_A)   // optional snake_case accessors
//     };
//
// Then TJsonBase::SaveToFile(name, &foo) and TJsonBase::LoadFromFile<TFoo>(name).
// The key of a field is its name without the leading F, first letter lower-cased
// (FLevel_A -> "level_A"); any other field type is rejected at compile time.
//
// Reading never trusts the file: nesting depth, value count and file size are capped,
// every value is type-checked, and any fault raises EConvertError (or EFileError for
// the file itself) instead of producing a half-built document.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Exceptions.h"
#include "common/JsonTree.h"
#include "common/TextFile.h"

// Read-write property under the name the rest of the program uses (timebase.fs_hz()).
#define JSON_PROPERTY(Name, Field)              \
    auto& Name() { return Field; }              \
    const auto& Name() const { return Field; }

// An owned list of document objects. Elements are never null.
template <class T>
class TObjectList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T& operator[](int i) { return *FItems.at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }
    T& Add() { return Add(std::make_unique<T>()); }
    T& Add(std::unique_ptr<T> item) {
        if (!item) throw Exception("TObjectList.Add: item is nil.");
        FItems.push_back(std::move(item));
        return *FItems.back();
    }
    void Delete(int i) {
        if (i < 0 || i >= Count()) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void Clear() { FItems.clear(); }

    class const_iterator {
    public:
        explicit const_iterator(typename std::vector<std::unique_ptr<T>>::const_iterator it) : FIt(it) {}
        const T& operator*() const { return **FIt; }
        const T* operator->() const { return FIt->get(); }
        const_iterator& operator++() { ++FIt; return *this; }
        bool operator!=(const const_iterator& o) const { return FIt != o.FIt; }
    private:
        typename std::vector<std::unique_ptr<T>>::const_iterator FIt;
    };
    class iterator {
    public:
        explicit iterator(typename std::vector<std::unique_ptr<T>>::iterator it) : FIt(it) {}
        T& operator*() const { return **FIt; }
        T* operator->() const { return FIt->get(); }
        iterator& operator++() { ++FIt; return *this; }
        bool operator!=(const iterator& o) const { return FIt != o.FIt; }
    private:
        typename std::vector<std::unique_ptr<T>>::iterator FIt;
    };
    iterator begin() { return iterator(FItems.begin()); }
    iterator end() { return iterator(FItems.end()); }
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// The pieces of the file format, shared with the hand-written dist-session file.
std::string JsonKeyOf(std::string_view fieldName);
// 15 significant digits, general form, always with "." or "E"; raises EConvertError
// for NaN and infinities, which JSON cannot carry.
std::string JsonFloatToStr(double v);
// Quoted JSON string: '"', '\' and '/' escaped, control characters as \b \t \n \f \r or
// \u00XX; with escapeNonAscii every character above 127 becomes \uXXXX (upper-case hex,
// UTF-16 code units), otherwise it is copied as UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8, bool escapeNonAscii = true);

namespace wqjson {

// Null for an empty (white space only) text or the literal null; the object otherwise.
// Raises EConvertError "The input value is not a valid Object" for anything else.
std::unique_ptr<TJsonNode> ParseDocument(std::string_view text);
// Any JSON value (object, array, scalar or null) under the same depth and size limits.
// Raises EConvertError for text that is not JSON or breaks a limit.
TJsonNode ParseValue(std::string_view text);

// The first member of an object with exactly this key; null when there is none or the
// node is not an object.
const TJsonNode* FindMember(const TJsonNode* obj, std::string_view key);
// The member when it is an object; null otherwise.
const TJsonNode* FindObject(const TJsonNode* obj, std::string_view key);
// The text of a scalar: a string's value, a number as written, "true"/"false", "" for
// null. False for objects and arrays, which have no text.
bool ScalarText(const TJsonNode& v, std::string& out);

// ---------------------------------------------------------------- scalar conversions
double ReadDouble(const TJsonNode& v, std::string_view key);
int32_t ReadInteger(const TJsonNode& v, std::string_view key);
bool ReadBoolean(const TJsonNode& v, std::string_view key);
std::string ReadString(const TJsonNode& v, std::string_view key);
[[noreturn]] void WrongType(std::string_view key, const char* expected);
// The node of a list object that holds its elements (listHelper, or the "items" member
// right after it in the older form); null when there is none.
const TJsonNode* ListElements(const TJsonNode& listObject, std::string_view key);

// ---------------------------------------------------------------- writer
void AppendKey(std::string& out, bool& first, const char* fieldName);
void AppendDouble(std::string& out, double v, const char* fieldName);

struct TFieldProbe {
    template <class X> void operator()(const char*, X&) {}
};
template <class T>
concept Document = std::default_initializable<T> && requires(T& t, TFieldProbe& p) { T::JsonFields(t, p); };

template <Document T> void WriteObject(std::string& out, const T& obj);

struct TWriteVisitor {
    std::string& out;
    bool first = true;

    void operator()(const char* n, const double& v) { AppendKey(out, first, n); AppendDouble(out, v, n); }
    void operator()(const char* n, const int32_t& v) { AppendKey(out, first, n); out += std::to_string(v); }
    void operator()(const char* n, const bool& v) { AppendKey(out, first, n); out += v ? "true" : "false"; }
    void operator()(const char* n, const std::string& v) {
        if (v.empty()) return;  // empty strings are left out of the file
        AppendKey(out, first, n);
        AppendJsonString(out, v);
    }
    template <Document U>
    void operator()(const char* n, const std::unique_ptr<U>& p) {
        AppendKey(out, first, n);
        if (p) WriteObject(out, *p);
        else out += "null";
    }
    template <Document U>
    void operator()(const char* n, const std::unique_ptr<TObjectList<U>>& p) {
        AppendKey(out, first, n);
        if (!p) { out += "null"; return; }
        out += "{\"ownsObjects\":true";
        if (!p->IsEmpty()) {  // an empty array is left out like an empty string
            out += ",\"listHelper\":[";
            bool firstItem = true;
            for (const U& item : *p) {
                if (!firstItem) out += ',';
                firstItem = false;
                WriteObject(out, item);
            }
            out += ']';
        }
        out += '}';
    }
    template <class X> void operator()(const char*, const X&) = delete;  // not a document field type
};

template <Document T>
void WriteObject(std::string& out, const T& obj) {
    out += '{';
    TWriteVisitor w{out};
    T::JsonFields(obj, w);
    out += '}';
}

// ---------------------------------------------------------------- reader
template <Document T> std::unique_ptr<T> BuildObject(const TJsonNode& obj);

template <Document U>
std::unique_ptr<TObjectList<U>> BuildList(const TJsonNode& obj, std::string_view key) {
    auto list = std::make_unique<TObjectList<U>>();
    if (const TJsonNode* elems = ListElements(obj, key))
        for (const TJsonNode& item : elems->items) list->Add(BuildObject<U>(item));
    return list;
}

// Sets the one field a member reaches. Pass one matches "F" + key, pass two the key
// itself; names compare without regard to case.
struct TReadVisitor {
    std::string_view key;
    const TJsonNode& value;
    bool withF;
    bool done = false;

    bool Reaches(std::string_view name) {
        if (done) return false;
        if (withF) {
            if (name.empty() || (name[0] != 'F' && name[0] != 'f')) return false;
            name.remove_prefix(1);
        }
        if (name.size() != key.size()) return false;
        for (size_t i = 0; i < name.size(); ++i) {
            char a = name[i], b = key[i];
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            if (a != b) return false;
        }
        return done = true;
    }
    void operator()(const char* n, double& f) { if (Reaches(n)) f = ReadDouble(value, key); }
    void operator()(const char* n, int32_t& f) { if (Reaches(n)) f = ReadInteger(value, key); }
    void operator()(const char* n, bool& f) { if (Reaches(n)) f = ReadBoolean(value, key); }
    void operator()(const char* n, std::string& f) { if (Reaches(n)) f = ReadString(value, key); }
    template <Document U>
    void operator()(const char* n, std::unique_ptr<U>& p) {
        if (!Reaches(n)) return;
        if (value.kind == TJsonNode::Null) p.reset();
        else if (value.kind == TJsonNode::Object) p = BuildObject<U>(value);
        else WrongType(key, "an object");
    }
    template <Document U>
    void operator()(const char* n, std::unique_ptr<TObjectList<U>>& p) {
        if (!Reaches(n)) return;
        if (value.kind == TJsonNode::Null) p.reset();
        else if (value.kind == TJsonNode::Object) p = BuildList<U>(value, key);
        else WrongType(key, "a list object");
    }
    template <class X> void operator()(const char*, X&) = delete;  // not a document field type
};

template <Document T>
std::unique_ptr<T> BuildObject(const TJsonNode& obj) {
    if (obj.kind != TJsonNode::Object) WrongType("list element", "an object");
    auto result = std::make_unique<T>();
    for (const TJsonMember& m : obj.members) {
        TReadVisitor withF{m.key, m.value, true};
        T::JsonFields(*result, withF);
        if (withF.done) continue;
        TReadVisitor exact{m.key, m.value, false};
        T::JsonFields(*result, exact);  // a member that reaches no field is ignored
    }
    return result;
}

}  // namespace wqjson

class TJsonBase {
public:
    // Compact JSON text of a document (no byte order mark).
    template <wqjson::Document T>
    static std::string ToJsonText(const T& obj) {
        std::string out;
        out.reserve(1024);
        wqjson::WriteObject(out, obj);
        return out;
    }

    // A new document from JSON text; null for an empty text or the literal null.
    template <wqjson::Document T>
    static std::unique_ptr<T> FromJsonText(std::string_view text) {
        std::unique_ptr<wqjson::TJsonNode> root = wqjson::ParseDocument(text);
        if (!root) return nullptr;
        return wqjson::BuildObject<T>(*root);
    }

    // Writes the byte order mark and the text, creating missing folders. The file is
    // replaced atomically: on failure the previous file stays as it was.
    template <wqjson::Document T>
    static void SaveToFile(const std::string& FileName, const T* Obj) {
        if (!Obj) throw Exception("SaveToFile: object is nil.");
        WriteDocument(FileName, ToJsonText(*Obj));
    }
    template <wqjson::Document T>
    static void SaveToFile(const std::string& FileName, const std::unique_ptr<T>& Obj) {
        SaveToFile(FileName, Obj.get());
    }

    // A new T from the file; null when the file is empty or holds only null.
    template <wqjson::Document T>
    static std::unique_ptr<T> LoadFromFile(const std::string& FileName) {
        return FromJsonText<T>(ReadDocument(FileName));
    }

private:
    static void WriteDocument(const std::string& FileName, const std::string& text);
    static std::string ReadDocument(const std::string& FileName);
};
