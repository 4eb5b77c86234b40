// A first start is complete (a charging mode chosen and applied, the key notice shown), and
// Ctrl+A belongs to a text control that has the focus, to About elsewhere.
#include <gtest/gtest.h>

#include "support/FormFixture.h"

namespace {
class FirstStart : public FormFixture {};
}  // namespace

TEST_F(FirstStart, TheFirstModeIsChosenAppliedAndShownWithTheKeyNotice) {
    f->FormShow();
    EXPECT_EQ(f->cbWQCMode->ItemIndex(), 0);
    EXPECT_EQ(f->cbWQCMode->Text(), "WQC Pulsed - Mega Charge");
    // Mode 0's phases reached the sources.
    const std::vector<std::string> phases = {f->edPS1Phase->Text(), f->edPS2Phase->Text(), f->edPS3Phase->Text(),
                                             f->edPS4Phase->Text()};
    EXPECT_EQ(phases, (std::vector<std::string>{"0", "5", "10", "15"}));
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"WQC Pulsed (Mega Charge): battery sees sine wave | Phase 0/5/10/15%%",
                                        "i AI: No API key configured.",
                                        "Click \"AI Suggest\" or \"AI Analyze\" to set your key."}));

    // A mode chosen by the user is what the next start applies (no notice appended then).
    f->cbWQCMode->UserSelect(1);
    f->FormDestroy();
    f = std::make_unique<TFormPreview>();
    f->FormCreate();
    f->FormShow();
    EXPECT_EQ(f->cbWQCMode->ItemIndex(), 1);
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"Grid Decoupling: Total=DC flat | Phase 0/25/50/75%% | Grid 100kW sabit"}));
}

TEST_F(FirstStart, CtrlAOpensAboutOnlyWhereNoTextControlHasTheFocus) {
    struct Case {
        TControl* focus;
        bool about;
    };
    const Case cases[] = {
        {f->EdSineMin, false}, {f->MemoChargeCalc, false}, {f->cbMake, false},  // one can type into these
        {f->cbWQCMode, true},  {f->btnStart, true},        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus ? c.focus->Name() : "no focus");
        const size_t shown = host.AboutShown.size();
        f->ActiveControl = c.focus;
        EXPECT_EQ(f->FormKeyDown(VK_A, ssCtrl), c.about);
        EXPECT_EQ(host.AboutShown.size(), shown + (c.about ? 1 : 0));
    }
    // F1 is the window's in any control.
    f->ActiveControl = f->EdSineMin;
    EXPECT_TRUE(f->FormKeyDown(VK_F1, 0));
}
