// The window's side of the settings snapshot: what a session document takes from the
// controls, and what a restored session writes back into them.
#include "app/TFormPreview.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/Application.h"
#include "ui/EditValues.h"

TUiSnapshot TFormPreview::GetUiSnapshot() {
    TUiSnapshot s;
    s.FsHz = RespMsToFsHz(EditF(edtFs, 10));
    s.TTotalS = TotalMinutesFromUI(60) * 60.0;
    s.IMaxA = EditF(EdSineMax, 2);
    s.VMaxV = 5.0;
    s.TMaxC = 55.0;
    s.CVLiteHyst_mV = 15.0;
    s.CC_A = EditF(EdSineMax, 2);
    s.CC_DurS = s.TTotalS * 0.6;
    s.CV_V = 3.6;
    s.CV_DurS = s.TTotalS * 0.4;
    s.VRampEnabled = false;
    s.VRampStep = 0;
    s.VRampShape = "linear";
    s.V0 = 0;
    s.Vt = s.VMaxV;
    s.VRampUpS = 0;
    s.VRampDownS = 0;
    s.IRampEnabled = chkIRamp && chkIRamp->Checked();
    s.IRampStep = 0;
    s.IRampShape = "linear";
    if (cbIShape && cbIShape->ItemIndex() >= 0) s.IRampShape = cbIShape->Items()[cbIShape->ItemIndex()];
    s.IRampUpS = EditF(edtRU, 0);
    s.IRampDownS = EditF(edtRD, 0);
    s.VStepText.clear();
    s.IStepText = edtIStep ? edtIStep->Text() : std::string();
    s.PatternFile = SEED_PATTERN_FILE;
    s.ChemFile = SEED_CHEM_FILE;
    s.DefaultsFile = SEED_DEFAULTS_FILE;
    s.CalFile = SEED_CAL_FILE;
    return s;
}

void TFormPreview::ApplyUiSnapshot(const TUiSnapshot& S) {
    EditPut(edtFs, "0.###", FsHzToRespMs(S.FsHz));
    EditPut(EdTotalMs, "0.###", S.TTotalS > 0 ? S.TTotalS / 60.0 : 0.0);
    EditPut(EdSineMax, "0.###", S.IMaxA);
    EditPut(edTempmax, "0.###", S.TMaxC);
    if (chkIRamp) chkIRamp->SetChecked(S.IRampEnabled);
    if (cbIShape) {
        // Shapes in files are lower-case ("linear"); the list shows them capitalised.
        int idx = 0;
        for (int i = 0; i < cbIShape->Items().Count(); ++i)
            if (!S.IRampShape.empty() && SameText(cbIShape->Items()[i], S.IRampShape)) {
                idx = i;
                break;
            }
        cbIShape->SetItemIndex(idx);
    }
    EditPut(edtRU, "0.###", S.IRampUpS);
    EditPut(edtRD, "0.###", S.IRampDownS);
}

TWqFacade& TFormPreview::Facade() {
    if (!FFacade) {
        Host& host = TheHost();
        FFacade = std::make_unique<TWqFacade>(host.UserDataDir(), host.ProgramDir());
    }
    return *FFacade;
}
