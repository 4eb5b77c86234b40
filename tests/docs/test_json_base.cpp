/*
 * Tests the JSON document layer: number and string formatting, keys derived from field names,
 * compact writing in field order, lenient key matching and the list forms on reading, refusal of
 * malformed or deeply nested input with EConvertError, and file saving that writes a byte order
 * mark and leaves the old file intact when it fails. The probe types declare their fields the way
 * the program's documents do: a static JsonFields template hands each field name and member to a
 * visitor, and TJsonBase drives that visitor both to write text and to read it back. TObjectList's
 * own checks close the file.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>

#include "support/TempDir.h"
#include "docs/uJsonBase.h"

namespace {

// A small document with one field of every kind, declared the way the program's
// documents are.
class TProbeItem {
public:
    std::string FLabel;
    double FX = 0.0;
    // Self is a template parameter, so one field list works with const and mutable objects; each
    // key comes from the field name, so "FLabel" is written as "label".
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FLabel", s.FLabel);
        v("FX", s.FX);
    }
};

class TProbeChild {
public:
    // These defaults are what kDefaultProbe shows for the child.
    int32_t FCount = 7;
    std::string FName = "child";
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FCount", s.FCount);
        v("FName", s.FName);
    }
};

class TProbeDoc {
public:
    std::string FSchema = "probe";
    double FValue = 1.5;
    int32_t FCount = 3;
    bool FOn = true;
    std::string FText;
    // Both owned members start allocated; once reset they are written as null rather than left
    // out.
    std::unique_ptr<TProbeChild> FChild = std::make_unique<TProbeChild>();
    std::unique_ptr<TObjectList<TProbeItem>> FItems = std::make_unique<TObjectList<TProbeItem>>();
    template <class Self, class V>
    static void JsonFields(Self& s, V& v) {
        v("FSchema", s.FSchema);
        v("FValue", s.FValue);
        v("FCount", s.FCount);
        v("FOn", s.FOn);
        v("FText", s.FText);
        v("FChild", s.FChild);
        v("FItems", s.FItems);
    }
};

// The probe's default text: the empty FText is left out, and the empty list carries only
// ownsObjects.
const char* const kDefaultProbe =
    R"({"schema":"probe","value":1.5,"count":3,"on":true,"child":{"count":7,"name":"child"},"items":{"ownsObjects":true}})";

// Returns null for blank or null text and throws EConvertError for text that is not a valid
// object.
std::unique_ptr<TProbeDoc> Parse(const std::string& text) { return TJsonBase::FromJsonText<TProbeDoc>(text); }

// Only EConvertError is caught; other exceptions propagate and fail the test.
std::string ConvertErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "<no EConvertError>";
}

// Appends the quoted, escaped form of s to an empty string.
std::string Escaped(const std::string& s, bool escapeNonAscii = true) {
    std::string out;
    AppendJsonString(out, s, escapeNonAscii);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- format pieces

TEST(JsonFormat, FloatsUseFifteenDigitsInGeneralForm) {
    // Fifteen significant digits in general form: whole numbers get ".0", exponents use "E" with
    // no plus sign or leading zeros, and -0.0 prints as "0.0". 1E-4 prints plainly while 1E-5
    // takes an exponent; 1.25E14 prints plainly while 1E15 takes one, and 999999999999999.9 rounds
    // up to 1E15.
    struct Case { double v; const char* text; } cases[] = {
        {1000, "1000.0"}, {4.2, "4.2"}, {0, "0.0"}, {-0.0, "0.0"}, {0.45, "0.45"}, {1E-11, "1E-11"},
        {5.0 / 65535, "7.62951094834821E-5"}, {10.0 / 4095, "0.00244200244200244"}, {0.1, "0.1"},
        {120, "120.0"}, {1E15, "1E15"}, {0.00001, "1E-5"}, {0.0001, "0.0001"}, {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345.0"}, {999999999999999.9, "1E15"}, {1.5e300, "1.5E300"},
        {-1e-300, "-1E-300"}, {1234.5678, "1234.5678"}, {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"}, {0.000123, "0.000123"}, {1.25e14, "125000000000000.0"},
        {1.2345e15, "1.2345E15"}, {5e-324, "4.94065645841247E-324"}, {-7, "-7.0"}, {1e22, "1E22"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonFloatToStr(c.v), c.text) << "value " << c.v;
}

TEST(JsonFormat, FloatsWithFifteenDigitsReadBackExactly) {
    // A fixed seed keeps the run reproducible.
    std::mt19937_64 rng(42);
    // Mantissas of exactly fifteen digits make every value representable in fifteen digits, so the
    // printed text must read back to the same double.
    std::uniform_int_distribution<long long> mant(100000000000000LL, 999999999999999LL);
    std::uniform_int_distribution<int> expo(-30, 30);
    for (int k = 0; k < 2000; ++k) {
        std::string dec = std::to_string(mant(rng)) + "e" + std::to_string(expo(rng));
        double v = std::strtod(dec.c_str(), nullptr);
        std::string text = JsonFloatToStr(v);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << dec << " -> " << text;
    }
}

TEST(JsonFormat, EveryFiniteDoubleReadsBackFromADocument) {
    // The largest double prints rounded to fifteen digits, a little below its exact value.
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(JsonFloatToStr(big), "1.79769313486231E308");
    EXPECT_EQ(JsonFloatToStr(-big), "-1.79769313486231E308");
    for (double v : {big, -big, std::nextafter(big, 0.0), 1.797693134862315e308, tiny, -tiny,
                     std::numeric_limits<double>::min(), std::numeric_limits<double>::lowest()}) {
        TProbeDoc d;
        d.FValue = v;
        auto back = Parse(TJsonBase::ToJsonText(d));
        ASSERT_NE(back, nullptr);
        // The tolerance is relative, 1e-14 of the value; for denormals it underflows to zero, so
        // those must read back exactly.
        EXPECT_NEAR(back->FValue, v, std::fabs(v) * 1e-14) << JsonFloatToStr(v);
    }
}

TEST(JsonFormat, NonFiniteFloatsAreRefused) {
    // NaN and infinities have no JSON form and raise EConvertError.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(JsonFloatToStr(v), EConvertError);
}

TEST(JsonFormat, StringEscaping) {
    struct Case { std::string in; const char* out; } cases[] = {
        {"./logs/", R"(".\/logs\/")"},
        {R"(patterns\sinus_51min_zero.wqpat)", R"("patterns\\sinus_51min_zero.wqpat")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1F", 2), R"("\u0001\u001F")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x7F", "\"\x7F\""},
        {"25 \xC2\xB0" "C", R"("25 \u00B0C")"},
        {"\xC3\xA9\xE2\x82\xAC", R"("\u00E9\u20AC")"},
        {"\xF0\x9D\x84\x9E", R"("\uD834\uDD1E")"},  // U+1D11E outside the BMP: a surrogate pair
        {"\xFF", R"("\uFFFD")"},                    // not UTF-8
        {"", R"("")"},
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.in), c.out) << "input " << c.in;
}

TEST(JsonFormat, StringsCanKeepNonAsciiCharactersAsTheyAre) {
    // With escaping of non-ASCII off, the UTF-8 bytes pass through unchanged while slashes and
    // control characters are still escaped.
    EXPECT_EQ(Escaped("25 \xC2\xB0" "C/\x01", false), "\"25 \xC2\xB0" "C\\/\\u0001\"");
}

TEST(JsonFormat, KeyIsFieldNameWithoutLeadingFAndFirstLetterLowered) {
    // A leading F of either case is dropped and only the next letter is lowered, so "FCC_CV_Lite"
    // gives "cC_CV_Lite" and "fLower" gives "lower".
    struct Case { const char* field; const char* key; } cases[] = {
        {"FFsHz", "fsHz"}, {"FTTotalS", "tTotalS"}, {"FRInternal_mOhm", "rInternal_mOhm"},
        {"FCC_CV_Lite", "cC_CV_Lite"}, {"FIOStack", "iOStack"}, {"FCVLiteHystmV", "cVLiteHystmV"},
        {"FRate_mV_s", "rate_mV_s"}, {"FR_mOhm", "r_mOhm"}, {"FBESSList", "bESSList"}, {"fLower", "lower"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonKeyOf(c.field), c.key);
}

// ---------------------------------------------------------------- writing

TEST(JsonWrite, CompactInDeclarationOrderWithEmptyStringsAndListsLeftOut) {
    TProbeDoc d;
    EXPECT_EQ(TJsonBase::ToJsonText(d), kDefaultProbe);

    d.FText = "x";
    // A nested object keeps its non-empty fields only; list elements go in a listHelper array
    // after ownsObjects, where an empty label is left out but an x of zero is written as 0.0.
    d.FChild->FName.clear();           // nested object whose only string is empty
    d.FItems->Add().FX = 2;            // list element with an empty string
    d.FItems->Add().FLabel = "a/b";
    EXPECT_EQ(TJsonBase::ToJsonText(d),
              R"({"schema":"probe","value":1.5,"count":3,"on":true,"text":"x","child":{"count":7},)"
              R"("items":{"ownsObjects":true,"listHelper":[{"x":2.0},{"label":"a\/b","x":0.0}]}})");

    // Reset owned members are written as null.
    d.FChild.reset();
    d.FItems.reset();
    d.FCount = -42;
    d.FOn = false;
    EXPECT_EQ(TJsonBase::ToJsonText(d),
              R"({"schema":"probe","value":1.5,"count":-42,"on":false,"text":"x","child":null,"items":null})");
}

// ---------------------------------------------------------------- reading

TEST(JsonRead, KeysMatchWithoutRegardToCaseWithOrWithoutLeadingF) {
    // Keys match with or without the leading F and in any case, and the integer given as the
    // string "12" is converted.
    auto d = Parse(R"({"VALUE":2.5,"FCount":"12","fON":false,"Ftext":"t","CHILD":{"fname":"n","COUNT":-1}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FValue, 2.5);
    EXPECT_EQ(d->FCount, 12);
    EXPECT_FALSE(d->FOn);
    EXPECT_EQ(d->FText, "t");
    EXPECT_EQ(d->FChild->FName, "n");
    EXPECT_EQ(d->FChild->FCount, -1);
}

TEST(JsonRead, UnknownAndSnakeCaseKeysAreIgnoredAndAbsentKeysKeepDefaults) {
    // Keys with underscores match no field and are skipped with their nested content; the string
    // "4.25" becomes a number.
    auto d = Parse(R"({"f_value":9,"the_count":9,"comment":{"deep":[1,2,{"x":null}]},"value":"4.25"})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FValue, 4.25);
    EXPECT_EQ(d->FCount, 3);
    EXPECT_EQ(d->FChild->FName, "child");
    // An empty object leaves every default in place, so it writes out as kDefaultProbe.
    EXPECT_EQ(TJsonBase::ToJsonText(*Parse("{}")), kDefaultProbe);
}

TEST(JsonRead, LaterDuplicatesWin) {
    // All three keys name FValue, and the last one read decides.
    auto d = Parse(R"({"value":1.0,"VALUE":2.0,"fvalue":3.0})");
    EXPECT_EQ(d->FValue, 3.0);
}

TEST(JsonRead, NullsClearObjectsListsAndStrings) {
    // Null clears strings and owned members; a null number or boolean is an error instead.
    auto d = Parse(R"({"schema":null,"child":null,"items":null})");
    EXPECT_EQ(d->FSchema, "");
    EXPECT_FALSE(d->FChild);
    EXPECT_FALSE(d->FItems);
}

TEST(JsonRead, ListForms) {
    // In the older form, elements in "items" replace listHelper's only when "items" comes right
    // after it; with ownsObjects in between, listHelper's elements stay.
    struct Case { const char* items; std::vector<double> xs; } cases[] = {
        {R"({"ownsObjects":true,"listHelper":[{"x":1},{"x":2}]})", {1, 2}},
        {R"({"ownsObjects":true})", {}},
        {R"({})", {}},
        {R"({"listHelper":null})", {}},
        {R"({"LISTHELPER":[{"x":5}]})", {5}},
        // The older two-member form: "items" right after "listHelper" holds the elements.
        {R"({"listHelper":[{"x":1}],"items":[{"x":2},{"x":3}]})", {2, 3}},
        {R"({"listHelper":[{"x":1}],"ownsObjects":true,"items":[{"x":2}]})", {1}},
    };
    for (const auto& c : cases) {
        // Each case becomes the probe's items member.
        auto d = Parse(std::string(R"({"items":)") + c.items + "}");
        ASSERT_TRUE(d && d->FItems) << c.items;
        ASSERT_EQ(d->FItems->Count(), int(c.xs.size())) << c.items;
        for (int i = 0; i < d->FItems->Count(); ++i) EXPECT_EQ((*d->FItems)[i].FX, c.xs[size_t(i)]) << c.items;
    }
}

TEST(JsonRead, EmptyOrNullTextGivesNoDocument) {
    // Blank or null text gives no document rather than an error.
    for (const char* text : {"", "   ", "\r\n\t ", "null", "  null \r\n"}) EXPECT_EQ(Parse(text), nullptr) << text;
}

TEST(JsonRead, TextThatIsNotAnObjectIsAConversionError) {
    // Anything but one strict JSON object is refused with the same message: arrays, scalars,
    // truncated text, trailing text, single quotes, trailing commas, comments and NaN.
    for (const char* text : {"[]", "[{}]", "42", "\"s\"", "true", "{", "{} x", "nul", "{\"a\":}", "{'a':1}",
                             "{\"a\":1,}", "/*c*/{}", "{\"a\":NaN}"})
        EXPECT_EQ(ConvertErrorOf(text), "The input value is not a valid Object") << text;
}

TEST(JsonRead, WrongTypesAndUnconvertibleValuesAreConversionErrors) {
    // Type mismatches: integers written as 1e2 or 10.0 are refused even though whole, values
    // outside int32 fail, booleans must be literals, null is refused for numbers and booleans, and
    // "2,5" is not a float here.
    const char* cases[] = {
        R"({"value":"abc"})", R"({"value":"2,5"})", R"({"value":true})", R"({"value":{}})",
        R"({"value":null})", R"({"value":1e400})", R"({"value":"1e400"})",
        R"({"count":10.5})", R"({"count":"10.5"})", R"({"count":1e2})", R"({"count":10.0})",
        R"({"count":3000000000})", R"({"count":-2147483649})", R"({"count":[]})",
        R"({"on":"true"})", R"({"on":1})", R"({"on":null})",
        R"({"text":5})", R"({"text":[]})", R"({"child":3})", R"({"child":[]})", R"({"child":"x"})",
        R"({"items":[]})", R"({"items":{"listHelper":{}}})", R"({"items":{"listHelper":[1]}})",
        R"({"items":{"listHelper":[null]}})", R"({"items":{"listHelper":[{"x":"no"}]}})",
    };
    for (const char* text : cases) EXPECT_NE(ConvertErrorOf(text), "<no EConvertError>") << text;
    // The messages quote the offending text.
    EXPECT_EQ(ConvertErrorOf(R"({"count":10.5})"), "'10.5' is not a valid integer value");
    EXPECT_EQ(ConvertErrorOf(R"({"value":"abc"})"), "'abc' is not a valid floating point value");
}

TEST(JsonRead, IntegerLimitsAndNumbersAsStrings) {
    // int32's minimum is accepted, and a float given as a string may use an exponent.
    auto d = Parse(R"({"count":-2147483648,"value":"-1.5E-3"})");
    EXPECT_EQ(d->FCount, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(d->FValue, -0.0015);
    EXPECT_EQ(Parse(R"({"count":2147483647})")->FCount, 2147483647);
}

TEST(JsonRead, HostileNestingAndSizeAreRefusedWithoutCrashing) {
    // 200000 nested arrays, or 5000 nested objects, inside a member must end in EConvertError
    // rather than exhausting the stack.
    std::string deep(200000, '[');
    EXPECT_NE(ConvertErrorOf("{\"x\":" + deep + "}"), "<no EConvertError>");
    std::string deepObj;
    for (int i = 0; i < 5000; ++i) deepObj += "{\"a\":";
    EXPECT_NE(ConvertErrorOf(deepObj), "<no EConvertError>");

    // Moderate nesting in an unknown member is fine.
    std::string nested = "{\"x\":" + std::string(200, '[') + std::string(200, ']') + ",\"value\":8.0}";
    EXPECT_EQ(Parse(nested)->FValue, 8.0);

    std::string many = "{\"x\":[";
    // kMaxValues plus ten values exceed the parser's value count limit.
    for (size_t i = 0; i < wqjson::kMaxValues + 10; ++i) many += i ? ",0" : "0";
    many += "]}";
    EXPECT_NE(ConvertErrorOf(many), "<no EConvertError>");
}

// ---------------------------------------------------------------- files

TEST(JsonFile, SaveWritesByteOrderMarkAndCreatesMissingFolders) {
    TTempDir tmp;
    // The folders a/b/c do not exist yet; saving creates them.
    std::string name = tmp.Path("a/b/c/probe.json");
    TProbeDoc d;
    TJsonBase::SaveToFile(name, &d);
    // The file holds the byte order mark followed by the compact text, with no trailing line
    // break.
    EXPECT_EQ(ReadBytes(name), std::string("\xEF\xBB\xBF") + kDefaultProbe);
    auto back = TJsonBase::LoadFromFile<TProbeDoc>(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(TJsonBase::ToJsonText(*back), kDefaultProbe);
}

TEST(JsonFile, NilObjectAndMissingFileMessages) {
    TTempDir tmp;
    std::string name = tmp.Path("never.json");
    try {
        // The cast gives the null pointer the probe's type so the typed SaveToFile is chosen.
        TJsonBase::SaveToFile(name, static_cast<const TProbeDoc*>(nullptr));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "SaveToFile: object is nil.");
    }
    // A refused save creates no file.
    EXPECT_FALSE(std::filesystem::exists(name));
    try {
        TJsonBase::LoadFromFile<TProbeDoc>(name);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "JSON file not found: " + name);
    }
    // A folder is not a file either.
    EXPECT_THROW(TJsonBase::LoadFromFile<TProbeDoc>(tmp.Root()), Exception);
}

TEST(JsonFile, EmptyOrNullFilesGiveNoDocument) {
    TTempDir tmp;
    // Empty, BOM-only and blank files give no document, as does null, whether in UTF-8 or after a
    // UTF-16 little-endian byte order mark; the explicit length keeps the embedded zero bytes.
    const std::vector<std::string> contents = {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF  \r\n", "null",
                                               std::string("\xFF\xFEn\0u\0l\0l\0", 10)};
    for (const std::string& content : contents) {
        WriteBytes(tmp.Path("doc.json"), content);
        EXPECT_EQ(TJsonBase::LoadFromFile<TProbeDoc>(tmp.Path("doc.json")), nullptr);
    }
}

TEST(JsonFile, SaveThatCannotWriteLeavesTheOldFileIntact) {
    TTempDir tmp;
    std::string name = tmp.Path("probe.json");
    WriteBytes(name, "old content");

    // A file size limit makes every write beyond a few bytes fail, even for root.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above, so exceeding the size limit makes the write fail with an error
    // instead of ending the process.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tiny = old;
    // Sixteen bytes is less than the probe's text, so the save cannot be completed.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    TProbeDoc d;
    bool raised = false;
    try {
        TJsonBase::SaveToFile(name, &d);
    } catch (const EFileError&) {
        raised = true;
    }
    // Limit and handler are restored before any expectation, so later writes are not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(name), "old content");
    // Only probe.json may remain in the folder, so no other file from the failed save is left
    // behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Root())) (void)e, ++entries;
    EXPECT_EQ(entries, 1) << "temporary file left behind";
}

TEST(JsonFile, SaveIntoReadOnlyFolderLeavesTheOldFileIntact) {
    // Permission bits do not restrict root, so the test would not show anything there.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TTempDir tmp;
    std::string dir = tmp.Path("ro");
    std::filesystem::create_directories(dir);
    WriteBytes(dir + "/probe.json", "old content");
    // With read and execute only, no entry in the folder can be created or replaced.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    TProbeDoc d;
    EXPECT_THROW(TJsonBase::SaveToFile(dir + "/probe.json", &d), EFileError);
    EXPECT_EQ(ReadBytes(dir + "/probe.json"), "old content");
}

TEST(JsonFile, NonFiniteValueFailsBeforeTouchingTheFile) {
    TTempDir tmp;
    std::string name = tmp.Path("probe.json");
    WriteBytes(name, "old content");
    TProbeDoc d;
    // NaN fails in formatting, so the save raises EConvertError with the old file still untouched.
    d.FValue = std::nan("");
    EXPECT_THROW(TJsonBase::SaveToFile(name, &d), EConvertError);
    EXPECT_EQ(ReadBytes(name), "old content");
}

TEST(JsonObjectList, HoldsNoNullsAndChecksIndices) {
    // Add(nullptr) is refused, Add() returns the new element, Delete accepts only 0 to Count-1,
    // operator[] throws std::out_of_range, and deleting index 0 shifts the rest down.
    TObjectList<TProbeItem> list;
    EXPECT_THROW(list.Add(nullptr), Exception);
    list.Add().FX = 1;
    list.Add().FX = 2;
    EXPECT_THROW(list.Delete(2), Exception);
    EXPECT_THROW(list.Delete(-1), Exception);
    EXPECT_THROW(list[2], std::out_of_range);
    list.Delete(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].FX, 2.0);
}
