// Writing a pattern into the pattern pages.
#include <gtest/gtest.h>

#include <utility>

#include "support/FormFixture.h"

class ApplyPattern : public FormFixture {};

// Each type name must select its tab and write the values as text with at most three significant
// digits: 1.2345 shows as 1.23, 5.678 as 5.68, 12.34 as 12.3 and 50.06 as 50.1. Lower-case
// 'sinusoidal' is matched, and 'Ramped_square' selects the trapezoid tab.
TEST_F(ApplyPattern, EachTypeFillsItsPage) {
    struct Case {
        const char* type;
        TTabSheet* TFormPreview::*page;
        std::vector<std::pair<TEdit* TFormPreview::*, const char*>> edits;
    } cases[] = {
        {"sinusoidal", &TFormPreview::TsSine,
         {{&TFormPreview::EdSineMin, "1.23"}, {&TFormPreview::EdSineMax, "5.68"}, {&TFormPreview::EdSineF, "7.5"}}},
        {"Superpulse", &TFormPreview::TsSuper,
         {{&TFormPreview::EdBaseA, "1.23"}, {&TFormPreview::EdTopA, "5.68"}, {&TFormPreview::edSprTopA, "6.53"},
          {&TFormPreview::EdRise, "12.3"}, {&TFormPreview::EdTop, "100"}, {&TFormPreview::EdFall, "12"},
          {&TFormPreview::EdBase, "50.1"}}},
        {"Ramped_square", &TFormPreview::TsTrap,
         {{&TFormPreview::EdTrapBaseA, "1.23"}, {&TFormPreview::EdTrapTopA, "5.68"},
          {&TFormPreview::EdTrapRise, "12.3"}, {&TFormPreview::EdTrapTopMs, "100"},
          {&TFormPreview::EdTrapFall, "12"}, {&TFormPreview::EdTrapBottomMs, "50.1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starting on the Gaussian tab shows that the call itself switches tabs.
        f->PcParams->SetActivePage(f->TsGaussian);
        f->ApplyAIPattern(c.type, 1.2345, 5.678, 7.5, 12.34, 100, 12, 50.06);
        EXPECT_EQ(f->PcParams->ActivePage(), (*f).*c.page);
        for (const auto& [edit, text] : c.edits) EXPECT_EQ(((*f).*edit)->Text(), text) << ((*f).*edit)->Name();
    }
    // The trapezoid page has no frequency; the sine frequency stays what it was.
    EXPECT_EQ(f->EdSineF->Text(), "7.5");

    // An unknown type changes nothing.
    f->PcParams->SetActivePage(f->TsGaussian);
    // This is a type the call does not handle: the tab stays, and EdGauMax keeps 5.
    f->ApplyAIPattern("Gaussian", 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(f->PcParams->ActivePage(), f->TsGaussian);
    EXPECT_EQ(f->EdGauMax->Text(), "5");
}
