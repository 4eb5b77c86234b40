// Chemistry templates in the window: the template state read from a file, and the
// template carried into the pattern, the clamps, a synthesised pack, the statistics memo,
// the session length and the charging mode.
#include <optional>
#include <string>
#include <vector>

#include "app/TFormPreview.h"
#include "common/Fixed4.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "docs/uChemTemplateImport.h"
#include "ui/EditValues.h"

bool TFormPreview::TryLoadChemTemplate(const std::string& FileName) {
    // Whatever the file turns out to be, a template loaded earlier stops playing.
    FChemValid = false;
    FChemLUT.clear();
    ChemTemplateChanged();

    std::optional<TChemTemplateState> t = ReadChemTemplateState(FileName);
    if (!t) return false;

    FChemValid = true;
    // Every part is taken from this template, also the ones it leaves out (at their
    // defaults), so nothing of a template loaded earlier mixes into the new one.
    SetChemTemplateFields(std::move(*t));
    FChemFileName = FileName;
    ChemTemplateChanged();

    DrawReferenceWave();
    InvalidateCharts();
    return true;
}

// The one place that lists the template's fields.
void TFormPreview::SetChemTemplateFields(TChemTemplateState t) {
    FChemImin = t.Imin;
    FChemImax = t.Imax;
    FChemCycleMs = t.CycleMs;
    FChemLUT = std::move(t.LUT);
    FChemDomainId = std::move(t.DomainId);
    FChemSubDomain = std::move(t.SubDomain);
    FChemProfileName = std::move(t.ProfileName);
    FChemPackVoltV = t.PackVoltV;
    FChemPackKWh = t.PackKWh;
    FChemPackCapAh = t.PackCapAh;
    FChemSeriesCount = t.SeriesCount;
    FChemParallelCnt = t.ParallelCnt;
    FChemCellVNom = t.CellVNom;
    FChemCellCapAh = t.CellCapAh;
    FChemILimitMinA = t.ILimitMinA;
    FChemILimitMaxA = t.ILimitMaxA;
    FChemRampProfile = std::move(t.RampProfile);
    FChemRampUpS = t.RampUpS;
    FChemRampDownS = t.RampDownS;
    FChemEstDurS = t.EstDurS;
}

namespace {

struct TPackNames {
    std::string Make, Model, Trim;
};

// "make_model_trim": the parts of the profile name; a name without "_" is both make and
// model, an empty one gives the make "ChemPat".
TPackNames NamesFromProfile(const std::string& profile) {
    std::vector<std::string> parts;
    if (!profile.empty()) {
        size_t start = 0;
        for (size_t pos; (pos = profile.find('_', start)) != std::string::npos; start = pos + 1)
            parts.push_back(profile.substr(start, pos - start));
        parts.push_back(profile.substr(start));
    }
    TPackNames n;
    n.Make = !parts.empty() && !parts[0].empty() ? parts[0] : "ChemPat";
    n.Model = parts.size() >= 2 ? parts[1] : profile;
    n.Trim = parts.size() >= 3 ? parts[2] : "";
    return n;
}

}  // namespace

void TFormPreview::ApplyChemTemplateToUI() {
    if (!Facade().GetLastChemTemplate().Ok && !FChemValid) return;
    ShowTemplateOnLutTab();
    MakeTemplatePackActive(TemplatePack());
    // The template's current limits become the clamps.
    if (FChemILimitMinA > 0 && EdClampMin) EdClampMin->SetText(FormatFloat("0.#", FChemILimitMinA));
    if (FChemILimitMaxA > 0 && EdClampMax) EdClampMax->SetText(FormatFloat("0.#", FChemILimitMaxA));
    ShowTemplateSummary();
    DrawReferenceWave();
    InvalidateCharts();
    SetSessionLengthFromTemplate();
    if (cbWQCMode) ApplyWQCMode(cbWQCMode->ItemIndex());
}

// The Custom LUT tab plays the template.
void TFormPreview::ShowTemplateOnLutTab() {
    if (PcParams && TsCustom) PcParams->SetActivePage(TsCustom);
    if (FChemCycleMs > 0 && EdLUTDur) EdLUTDur->SetText(std::to_string(RoundHalfEven(FChemCycleMs)));
    if (EdLUTMin) EdLUTMin->SetText(FormatFloat("0.###", FChemImin));
    if (EdLUTMax) EdLUTMax->SetText(FormatFloat("0.###", FChemImax));
    if (EdLUTPoints) EdLUTPoints->SetText("(LUT loaded)");
}

// A pack from the template's pack data, else its cell data, else its current scale, named
// after the template's profile.
TVehiclePack TFormPreview::TemplatePack() const {
    Fixed4 Vn;
    if (FChemPackVoltV > 0) Vn = FChemPackVoltV;
    else if (FChemCellVNom > 0 && FChemSeriesCount >= 1) Vn = FChemCellVNom * FChemSeriesCount;
    else Vn = 400;
    double kWh = 0;
    if (FChemPackKWh > 0) kWh = FChemPackKWh;
    else if (FChemCellCapAh > 0 && FChemSeriesCount > 0) kWh = FChemCellCapAh * Vn.ToDouble() / 1000;
    else if (FChemImax > 0) kWh = FChemImax * Vn.ToDouble() * 0.5 / 1000;
    Fixed4 maxKW;
    if (FChemILimitMaxA > 0) maxKW = FChemILimitMaxA * Vn.ToDouble() / 1000;
    else if (FChemImax > 0) maxKW = FChemImax * Vn.ToDouble() / 1000;

    const TPackNames names = NamesFromProfile(FChemProfileName);
    TVehiclePack p;
    p.PackID = TemplatePackId();
    p.Make = names.Make;
    p.ModelName = names.Model;
    p.Trim = names.Trim;
    p.NominalV = Vn.ToDouble();
    p.UsableKWh = kWh > 0 ? kWh : 24;
    p.EstMaxKW = maxKW > Fixed4(0) ? maxKW.ToDouble() : 100;
    p.ChemHint = !FChemSubDomain.empty() ? FChemSubDomain : names.Make;
    return p;
}

// The template's pack becomes the active pack; the lists select its make and model where
// they hold them.
void TFormPreview::MakeTemplatePackActive(const TVehiclePack& p) {
    FActivePack = p;
    FPackLoaded = true;
    if (edPackId) edPackId->SetText(p.PackID);
    if (const int mi = cbMake ? cbMake->Items().IndexOfText(p.Make) : -1; mi >= 0) {
        cbMake->SetItemIndex(mi);
        PopulateModelCombo(cbModel, cbMake->Text());
        if (const int ni = cbModel ? cbModel->Items().IndexOfText(p.ModelName) : -1; ni >= 0) {
            cbModel->SetItemIndex(ni);
            PopulateVariantCombo(cbVariant, cbMake->Text(), cbModel->Text());
        }
    }
}

// What the template says, line by line.
void TFormPreview::ShowTemplateSummary() {
    if (!MemoSimStats1) return;
    std::vector<std::string> lines;
    if (!FChemProfileName.empty()) lines.push_back("Profile: " + FChemProfileName);
    if (!FChemDomainId.empty()) lines.push_back(Format("Domain:  %s / %s", FChemDomainId, FChemSubDomain));
    if (FChemPackKWh > 0)
        lines.push_back(Format("Pack:    %.0fV  %.1fkWh  %.0fAh", FChemPackVoltV, FChemPackKWh, FChemPackCapAh));
    if (FChemSeriesCount > 0) lines.push_back(Format("Config:  %ds x %dp", FChemSeriesCount, FChemParallelCnt));
    if (FChemILimitMaxA > 0) lines.push_back(Format("I-limit: %.0f .. %.0f A", FChemILimitMinA, FChemILimitMaxA));
    if (FChemRampUpS > 0)
        lines.push_back(Format("Ramp:    up=%.1fs  dn=%.1fs  [%s]", FChemRampUpS, FChemRampDownS, FChemRampProfile));
    if (FChemEstDurS > 0) lines.push_back(Format("Est dur: %.0fs (%.1fmin)", FChemEstDurS, FChemEstDurS / 60));
    MemoSimStats1->Lines().Assign(std::move(lines));
}

// Session length from the energy to charge over the template's power.
void TFormPreview::SetSessionLengthFromTemplate() {
    const double V = FChemPackVoltV > 0                             ? FChemPackVoltV
                     : FPackLoaded && FActivePack.NominalV > 0 ? FActivePack.NominalV
                                                                    : 400;
    const double E = FChemPackKWh > 0 ? FChemPackKWh : FPackLoaded ? FActivePack.UsableKWh : 0;
    const double P = FChemILimitMaxA > 0 ? FChemILimitMaxA * V / 1000
                     : FActivePack.EstMaxKW > 0 ? FActivePack.EstMaxKW
                                                : 0;
    if (P <= 0 || E <= 0) return;
    const double minutes = (EditF(edTargetSOC, 80) - EditF(edInitSOC, 20)) / 100 * E / P * 60;
    if (minutes <= 0) return;
    if (EdTotalMs) EdTotalMs->SetText(FormatFloat("0.#", minutes));
    FTotalSecs = minutes * 60;
}

std::string TFormPreview::TemplatePackId() const {
    return !FChemDomainId.empty() ? FChemDomainId + "_" + FChemSubDomain : FChemProfileName;
}

void TFormPreview::UnloadChemTemplate() {
    if (!FChemValid) return;
    // The pack made from the template goes with it; a pack applied from the lists stays.
    if (FPackLoaded && FActivePack.PackID == TemplatePackId()) {
        if (edPackId && edPackId->Text() == FActivePack.PackID) edPackId->SetText("");
        FActivePack = TVehiclePack();
        FPackLoaded = false;
    }
    // The template state as a fresh start has it: no current scale and no ramp profile,
    // where a file that leaves them out gives 1 A and "Linear".
    FChemValid = false;
    TChemTemplateState none;
    none.Imax = 0;
    none.RampProfile.clear();
    SetChemTemplateFields(std::move(none));
    FChemFileName.clear();
    ChemTemplateChanged();

    // The point list showed the template's table; it is the user's list again.
    if (EdLUTPoints) {
        EdLUTPoints->SetEnabled(true);
        if (StartsText("(", Trim(EdLUTPoints->Text()))) EdLUTPoints->SetText(LUT_POINTS_START);
    }
    DrawReferenceWave();
    InvalidateCharts();
}
