// The pack lists of the window: start-up fill, cascade, and what the window shows when
// the catalogue is missing or broken.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Debug.h"
#include "support/PackWindowFixture.h"

namespace {
using Texts = std::vector<std::string>;
const char* const kNotFoundItem = "! JSON not found - copy vehicle-packs-merged.json to exe folder";
}  // namespace

TEST_F(PackWindow, StartUpFillsTheMakesAndTheListsCascade) {
    EXPECT_EQ(f->cbMake->Items().Items(), (Texts{"(Select make)", "Alpha", "Zeta"}));
    EXPECT_EQ(f->cbMake->ItemIndex(), 0);
    EXPECT_FALSE(f->FPackLoaded);
    EXPECT_TRUE(host.Messages.empty());

    f->edPackId->SetText("leftover");
    f->cbMake->UserSelect(2);
    EXPECT_EQ(f->cbModel->Items().Items(), (Texts{"(Select model)", "City", "Hauler"}));
    EXPECT_EQ(f->cbModel->ItemIndex(), 0);
    EXPECT_EQ(f->cbVariant->Items().Items(), (Texts{"(Select variant)"}));
    EXPECT_EQ(f->cbVariant->ItemIndex(), 0);
    EXPECT_EQ(f->edPackId->Text(), "");

    f->edPackId->SetText("leftover");
    f->cbModel->UserSelect(1);
    EXPECT_EQ(f->cbVariant->Items().Items(),
              (Texts{"(Select variant)", "Base  2020-2022  40 kWh", "Base  2023-  64 kWh"}));
    EXPECT_EQ(f->cbVariant->ItemIndex(), 0);
    // Each variant remembers its place in the catalogue (Hauler's two trims come first).
    EXPECT_EQ(f->FVariantPackIndex, (std::vector<int32_t>{-1, 2, 3}));
    EXPECT_EQ(f->edPackId->Text(), "");

    // Another make (typed in another case) resets the variants to the placeholder.
    f->cbMake->UserSetText("alpha");
    EXPECT_EQ(f->cbModel->Items().Items(), (Texts{"(Select model)", "Zero"}));
    EXPECT_EQ(f->cbVariant->Items().Items(), (Texts{"(Select variant)"}));
    EXPECT_EQ(f->FVariantPackIndex, (std::vector<int32_t>{-1}));
}

class PackWindowWithoutCatalogue : public PackWindow {
protected:
    std::string Catalogue() override { return ""; }
};

TEST_F(PackWindowWithoutCatalogue, ListAndMemoSayWhereTheCatalogueWasLookedFor) {
    EXPECT_EQ(f->cbMake->Items().Items(), (Texts{kNotFoundItem}));
    EXPECT_EQ(f->cbMake->ItemIndex(), 0);
    EXPECT_TRUE(host.Messages.empty());

    // The station summary replaces these lines later at start-up; read them straight
    // from the catalogue step.
    f->MemoSimStats1->Lines().Clear();
    f->FPackLoaded = true;
    f->LoadPackCatalogue();
    const std::string searched = (std::filesystem::current_path() / "VehiclePacks.json").string();
    EXPECT_EQ(Lines(f->MemoSimStats1), (Texts{"! vehicle-packs-merged.json not found", "Searched:", "  " + searched,
                                              "", "Copy JSON to exe folder or project root."}));
    EXPECT_FALSE(f->FPackLoaded);

    f->btnApplyPack->Click();
    EXPECT_FALSE(f->FPackLoaded);
    EXPECT_EQ(Lines(f->MemoSimStats2).front(), "! Pack not found");
}

TEST_F(PackWindowWithoutCatalogue, ApplyPackReadsACatalogueThatArrivedLater) {
    std::filesystem::copy_file(kPackFixtures + "window_packs.json", CataloguePath());
    ApplyById("zeta_city_2023");
    EXPECT_TRUE(f->FPackLoaded);
    EXPECT_EQ(f->FActivePack.ModelName, "City");
    EXPECT_EQ(f->cbMake->Items().Items(), (Texts{"(Select make)", "Alpha", "Zeta"}));
}

class PackWindowBrokenCatalogue : public PackWindow {
protected:
    std::string Catalogue() override { return "catalogue_broken_trims.json"; }
};

TEST_F(PackWindowBrokenCatalogue, WindowStillOpensAndNamesFileAndProblem) {
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_NE(host.Messages[0].Text.find(CataloguePath()), std::string::npos) << host.Messages[0].Text;
    EXPECT_NE(host.Messages[0].Text.find("trims"), std::string::npos) << host.Messages[0].Text;
    EXPECT_TRUE(f->KeyPreview);  // start-up ran to its last step
    EXPECT_EQ(f->cbMake->Items().Items(), (Texts{kNotFoundItem}));

    // Apply Pack tries the catalogue again; a broken one just means "no pack" (and a line
    // on the diagnostics channel).
    std::string diagnostics;
    auto old = SetDebugSink([&](const std::string& m) { diagnostics += m; });
    ApplyById("anything");
    SetDebugSink(old);
    EXPECT_NE(diagnostics.find(CataloguePath()), std::string::npos);
    EXPECT_FALSE(f->FPackLoaded);
    EXPECT_EQ(Lines(f->MemoSimStats2).front(), "! Pack not found");
    EXPECT_EQ(host.Messages.size(), 1u);
}
