/*
 * Checks the pattern registry as a whole. Every kind from PatternKinds has its own name, its own
 * tab and a non-empty list of settings. Every control name occurs once across all tabs and is
 * found again by FindPatternSetting, and each setting's defaults are usable. A second test ties
 * each start text to its run fallback and allows a difference only for a fixed list of controls. A
 * third maps tab captions and document type names onto the kinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "patterns/PatternRegistry.h"

namespace {
// NaN marks a fallback column that a setting leaves unset; any other value counts as given.
bool Given(double v) { return !std::isnan(v); }
}  // namespace

TEST(PatternRegistry, EveryKindHasOneTabWithUniqueControlsAndUsableSettings) {
    std::set<TPatternKind> kinds;
    std::set<std::string> names, tabs, controls;
    for (const TPatternKindInfo& k : PatternKinds()) {
        SCOPED_TRACE(k.Name);
        // insert().second is false on a duplicate, so each kind, name and tab may occur only once.
        EXPECT_TRUE(kinds.insert(k.Kind).second);
        EXPECT_TRUE(names.insert(k.Name).second);
        EXPECT_TRUE(tabs.insert(k.Tab).second);
        // The lookups must return the table's own entry, so addresses are compared, not values.
        EXPECT_EQ(&PatternKindInfo(k.Kind), &k);
        EXPECT_FALSE(k.Settings.empty());
        for (const TPatternSetting& s : k.Settings) {
            SCOPED_TRACE(s.Control);
            EXPECT_TRUE(controls.insert(s.Control).second) << "a control on two tabs";
            EXPECT_EQ(FindPatternSetting(s.Control), &s);
            EXPECT_STRNE(s.Caption, "");
            using enum TPatternControlType;
            if (s.Type == Combo || s.Type == List) {
                const auto items = SplitString(s.Items, "|");
                EXPECT_GE(items.size(), 2u);
                if (s.Type == List) {
                    // A list's start text is an index into its items, so it must be below the item
                    // count. stoul throws on non-numeric text, which fails the test.
                    EXPECT_LT(std::stoul(s.Start), items.size());
                }
            }
            // A value for unreadable text is a number the run can take.
            for (double v : {s.Fallback, s.PreviewFallback, s.DocFallback}) {
                if (Given(v)) {
                    EXPECT_TRUE(std::isfinite(v));
                }
            }
            if (s.Type == Number || s.Type == Text) {
                EXPECT_NE(s.Start, nullptr);
            }
        }
    }
    // With duplicates already rejected, this count requires CcCv + 1 distinct kinds.
    EXPECT_EQ(kinds.size(), size_t(TPatternKind::CcCv) + 1) << "every kind has a tab";
    EXPECT_EQ(FindPatternSetting("EdClampMax"), nullptr);
}

// The start text and the value for unreadable text are two defaults of one setting. They agree
// except for the settings below, whose run value differs on purpose (the shapes' own fallback
// levels); any other difference is a slip in one of the two columns.
TEST(PatternRegistry, StartTextsParseToTheRunValuesExceptWhereTheyDiffer) {
    const std::set<std::string> differ = {
        "EdSineF",     "EdTanBase",   "EdTanHold",   "CbTanK",     "EdParaCurv", "EdBezDur",
        "EdTriMin",    "EdTriMax",    "EdTriRiseMs", "EdTriFallMs", "EdTrapBaseA", "EdTrapTopA",
        "EdTrapRise",  "EdTrapTopMs", "EdTrapFall",  "EdTrapBottomMs", "EdSigI0",  "EdSigI1",
        "EdSigK",      "EdGauMin",    "EdGauMax",    "EdGauSigma", "EdDampMin",  "EdDampMax",
        "EdDampF",     "EdDampTau",   "EdExpI0",     "EdExpI1",    "EdExpK",     "edtCC_A"};
    for (const TPatternKindInfo& k : PatternKinds())
        for (const TPatternSetting& s : k.Settings) {
            if (!Given(s.Fallback)) continue;
            // A missing or unparsable start text leaves NaN, which compares unequal to any
            // fallback and so counts as a difference.
            double start = std::nan("");
            if (s.Start) TrySafeStrToF(s.Start, start);
            // Both directions hold: a listed control must differ, and an unlisted one must match.
            EXPECT_EQ(start != s.Fallback, differ.count(s.Control) == 1) << s.Control << ": " << (s.Start ? s.Start : "");
        }
    // The document's trapezoid keeps the start texts' times and top level.
    for (const char* c : {"EdTrapTopA", "EdTrapRise", "EdTrapTopMs", "EdTrapFall", "EdTrapBottomMs"}) {
        const TPatternSetting* s = FindPatternSetting(c);
        EXPECT_EQ(s->DocFallback, SafeStrToF(s->Start, -1)) << c;
    }
    // Checked at compile time, so both lookups must work as constant expressions. Here the
    // document and the run share the trapezoid base level.
    static_assert(PatternDocFallback("EdTrapBaseA") == PatternFallback("EdTrapBaseA"));
}

TEST(PatternRegistry, DocumentTypesFollowTheTabCaptions) {
    for (const TPatternKindInfo& k : PatternKinds()) {
        EXPECT_EQ(PatternTypeFromCaption(k.Caption), k.DocType) << k.Caption;
        // Spaces around the type name must not stop it from matching its own kind.
        EXPECT_TRUE(IsPatternDocType(std::string("  ") + k.DocType + " ", k.Kind)) << k.DocType;
    }
    EXPECT_TRUE(IsPatternDocType("Trapezoid", TPatternKind::Trapezoid));
    EXPECT_FALSE(IsPatternDocType("trapezoid", TPatternKind::Triangle));
    // An empty name matches no kind.
    EXPECT_FALSE(IsPatternDocType("", TPatternKind::Sine));
}
