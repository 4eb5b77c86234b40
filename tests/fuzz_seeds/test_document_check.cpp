// The document round-trip check of the fuzz targets on small documents of its own: the one
// change it lets through is an empty string coming back as its field's default (at any
// depth); any other value that reading and writing changes is a finding.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "checks/DocumentCheck.h"

namespace {

class TToyItem {
public:
    std::string FLabel = "item";
    double FLevel = 0;
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FLabel", s.FLabel);
        v("FLevel", s.FLevel);
    }
};

class TToyDoc {
public:
    std::string FName = "toy";
    std::string FNote;
    std::unique_ptr<TToyItem> FInner = std::make_unique<TToyItem>();
    std::unique_ptr<TObjectList<TToyItem>> FItems = std::make_unique<TObjectList<TToyItem>>();
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FName", s.FName);
        v("FNote", s.FNote);
        v("FInner", s.FInner);
        v("FItems", s.FItems);
    }
};

// Both fields have the key "abc": reading puts every "abc" member into the first one, so
// the second field's value is lost on the way back.
class TClashDoc {
public:
    double FAbc = 0;
    double Fabc = 0;
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FAbc", s.FAbc);
        v("Fabc", s.Fabc);
    }
};

}  // namespace

TEST(DocumentCheck, EmptyStringsMayComeBackAsTheirDefaults) {
    for (const char* text : {
             R"({"name":""})",
             R"({"name":"","note":"","inner":{"label":""},"items":{"ownsObjects":true,"listHelper":[{"label":""},{"label":"x","level":2.5}]}})",
             R"({"note":"kept","inner":null,"items":null})",
             "\xEF\xBB\xBF{\"name\":\"\\u00B0\"}",
             "",
             "not json",
         }) {
        const fuzz::TOutcome finding = fuzz::CheckDocument<TToyDoc>(text);
        EXPECT_FALSE(finding) << text << ": " << finding->What << "\n" << finding->Detail;
    }
}

TEST(DocumentCheck, AValueChangedByReadingIsAFinding) {
    const fuzz::TOutcome finding = fuzz::CheckDocument<TClashDoc>(R"({"abc":2.0})");
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->What, "reading a saved document changed a value");
    EXPECT_NE(finding->Detail.find(R"({"abc":2.0,"abc":0.0})"), std::string::npos) << finding->Detail;
}
