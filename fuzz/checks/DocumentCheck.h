#pragma once
// The round trip of a JSON document, held to what the file format promises:
//   - reading the saved text gives back every value the format can hold; the one change
//     allowed is an empty string, which is not written and so reads back as its field's
//     default (an empty string and an absent key are the same thing in these files);
//   - from then on the document is a fixed point: save -> load -> save gives the same bytes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checks/CheckSupport.h"
#include "common/TextFile.h"
#include "docs/uJsonBase.h"

namespace fuzz {

template <wqjson::Document T> void FillEmptyStrings(T& doc);

namespace detail {

// The string fields of a freshly constructed object, in field order.
struct TStringDefaults {
    std::vector<std::string> values;
    void operator()(const char*, const std::string& s) { values.push_back(s); }
    template <class X> void operator()(const char*, const X&) {}
};

// Gives every empty string its default and walks into nested objects and list elements,
// each of which reading builds from its own class's constructor.
struct TFillVisitor {
    const std::vector<std::string>& defaults;
    size_t next = 0;
    void operator()(const char*, std::string& s) {
        const std::string& d = defaults.at(next++);
        if (s.empty()) s = d;
    }
    template <wqjson::Document U>
    void operator()(const char*, std::unique_ptr<U>& p) {
        if (p) FillEmptyStrings(*p);
    }
    template <wqjson::Document U>
    void operator()(const char*, std::unique_ptr<TObjectList<U>>& p) {
        if (p)
            for (U& item : *p) FillEmptyStrings(item);
    }
    template <class X> void operator()(const char*, X&) {}
};

}  // namespace detail

// The document as reading its saved text must give it back: every empty string replaced
// by what the field's class constructs it with.
template <wqjson::Document T>
void FillEmptyStrings(T& doc) {
    const T fresh;
    detail::TStringDefaults defaults;
    T::JsonFields(fresh, defaults);
    detail::TFillVisitor fill{defaults.values};
    T::JsonFields(doc, fill);
}

template <wqjson::Document T>
std::unique_ptr<T> ReadSaved(const std::string& saved) {
    std::unique_ptr<T> doc;
    try {
        doc = TJsonBase::FromJsonText<T>(saved);
    } catch (const Exception& e) {
        Fail("a saved document cannot be read back", std::string(e.what()) + "\n" + saved);
    }
    if (!doc) Fail("a saved document reads back as nothing", saved);
    return doc;
}

// Bytes decoded as the file reader does (byte order marks, UTF-16, malformed UTF-8) and
// parsed; when a document results, it is saved and read back under the rules above.
template <wqjson::Document T>
TOutcome CheckDocument(std::string_view bytes) {
    return ProgramErrorsOnly([&] {
        std::unique_ptr<T> doc = TJsonBase::FromJsonText<T>(DecodeTextBytes(bytes));
        if (!doc) return;
        const std::string saved = TJsonBase::ToJsonText(*doc);
        FillEmptyStrings(*doc);
        const std::string expected = TJsonBase::ToJsonText(*doc);

        const std::string resaved = TJsonBase::ToJsonText(*ReadSaved<T>(saved));
        if (resaved != expected)
            Fail("reading a saved document changed a value", "saved:    " + saved + "\nexpected: " + expected +
                                                                 "\nresaved:  " + resaved);
        const std::string third = TJsonBase::ToJsonText(*ReadSaved<T>(resaved));
        if (third != resaved) Fail("save -> load -> save is not stable", resaved + "\n" + third);
    });
}

}  // namespace fuzz
