// The three cascading pack lists (make, model, variant) and the catalogue load at start-up.
// The item lists come from the catalogue; this file only puts them into the combos.
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "ui/Application.h"

namespace {

const char* const kNotFoundItem = "! JSON not found - copy vehicle-packs-merged.json to exe folder";

// Replaces the items in one batch and selects the first; a missing list (no catalogue
// read yet) leaves the combo as it is. Returns false when nothing was filled.
bool FillList(TComboBox* cb, const std::optional<std::vector<TPackListItem>>& items,
              std::vector<int32_t>* packIndex = nullptr) {
    if (!cb || !items) return false;
    std::vector<std::string> texts;
    texts.reserve(items->size());
    for (const TPackListItem& it : *items) texts.push_back(it.Text);
    cb->Items().Assign(std::move(texts));
    cb->SetItemIndex(0);
    if (packIndex) {
        packIndex->clear();
        for (const TPackListItem& it : *items) packIndex->push_back(it.PackIndex);
    }
    return true;
}

}  // namespace

std::string TFormPreview::PackCataloguePath() const {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return VehiclePackDefaultPath(TheHost().ProgramDir(), ec ? std::string() : cwd.string());
}

void TFormPreview::FillMakeCombo() { FillList(cbMake, TVehiclePackLibrary::MakeItems()); }

void TFormPreview::PopulateModelCombo(TComboBox* cb, const std::string& make) {
    FillList(cb, TVehiclePackLibrary::ModelItems(make));
}

void TFormPreview::PopulateVariantCombo(TComboBox* cb, const std::string& make, const std::string& model) {
    FillList(cb, TVehiclePackLibrary::VariantItems(make, model), &FVariantPackIndex);
}

void TFormPreview::cbMakeChange() {
    if (!cbMake || !cbModel || !cbVariant) return;
    PopulateModelCombo(cbModel, cbMake->Text());
    cbVariant->Items().Assign({VARIANT_PLACEHOLDER});
    cbVariant->SetItemIndex(0);
    FVariantPackIndex.assign(1, -1);
    if (edPackId) edPackId->SetText("");
}

void TFormPreview::cbModelChange() {
    if (!cbMake || !cbModel || !cbVariant) return;
    PopulateVariantCombo(cbVariant, cbMake->Text(), cbModel->Text());
    if (edPackId) edPackId->SetText("");
}

void TFormPreview::SyncPackCombos(const TVehiclePack& P) {
    if (!cbMake || !cbModel || !cbVariant) return;
    const auto models = TVehiclePackLibrary::ModelItems(P.Make);
    const auto variants = TVehiclePackLibrary::VariantItems(P.Make, P.ModelName);
    if (cbMake->Items().IndexOf(P.Make) < 0 || !models || !variants) return;
    int variant = -1;
    for (size_t i = 0; i < variants->size(); ++i) {
        TVehiclePack v;
        if (TVehiclePackLibrary::PackAt((*variants)[i].PackIndex, v) && v.PackID == P.PackID) variant = int(i);
    }
    if (variant < 0) return;  // not a catalogue pack (a chemistry template's, say)
    // Selections from code fire no change handlers, so the Pack ID just written stays.
    cbMake->SetItemIndex(cbMake->Items().IndexOf(P.Make));
    FillList(cbModel, models);
    cbModel->SetItemIndex(cbModel->Items().IndexOf(P.ModelName));
    FillList(cbVariant, variants, &FVariantPackIndex);
    cbVariant->SetItemIndex(variant);
}

void TFormPreview::LoadPackCatalogue() {
    const std::string path = PackCataloguePath();
    OutputDebugString("Pack catalogue: " + path);
    TVehiclePackLibrary::FreeLibrary();
    try {
        TVehiclePackLibrary::LoadFromFile(path);
    } catch (const std::exception& e) {
        // A damaged catalogue must not keep the window from opening: say what is wrong
        // and carry on as if there were none.
        TheHost().MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
    }
    if (TVehiclePackLibrary::Loaded()) {
        FillMakeCombo();
    } else {
        if (cbMake) {
            cbMake->Items().Assign({kNotFoundItem});
            cbMake->SetItemIndex(0);
        }
        if (MemoSimStats1)
            MemoSimStats1->Lines().Assign({"! vehicle-packs-merged.json not found", "Searched:", "  " + path, "",
                                           "Copy JSON to exe folder or project root."});
    }
    FPackLoaded = false;
}
