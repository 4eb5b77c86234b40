#pragma once
// A started window whose program folder holds a chosen pack catalogue (or none). The
// working folder, the last place the catalogue is looked for, is the empty test folder
// for the test's lifetime, so the build folder's sample catalogue never leaks in.
#include <filesystem>
#include <string>
#include <vector>

#include "packs/PackTestUtil.h"
#include "support/FormFixture.h"

class PackWindow : public FormFixture {
protected:
    // File under tests/fixtures/packs/ copied beside the program; empty for none.
    virtual std::string Catalogue() { return "window_packs.json"; }

    bool StartWindow() override {
        namespace fs = std::filesystem;
        TVehiclePackLibrary::FreeLibrary();
        FOldCwd = fs::current_path();
        fs::current_path(tmp);
        if (!Catalogue().empty()) fs::copy_file(kPackFixtures + Catalogue(), CataloguePath());
        return true;
    }
    void TearDown() override {
        if (!FOldCwd.empty()) std::filesystem::current_path(FOldCwd);
        FormFixture::TearDown();
        TVehiclePackLibrary::FreeLibrary();
    }

    std::string CataloguePath() const { return (tmp / "prog" / "VehiclePacks.json").string(); }

    // As the user picks them: each list's change handler runs.
    void SelectPack(const std::string& make, const std::string& model, const std::string& variant) {
        f->cbMake->UserSetText(make);
        f->cbModel->UserSetText(model);
        f->cbVariant->UserSetText(variant);
    }
    void ApplyById(const std::string& id) {
        f->edPackId->SetText(id);
        f->btnApplyPack->Click();
    }
    static std::vector<std::string> Lines(const TMemo* m) { return m->Lines().Items(); }

private:
    std::filesystem::path FOldCwd;
};
