// Per-user preferences that no document carries: the current limits the user typed, the
// ambient temperature, h_conv, the document kind and where the window was. They live in a
// small INI file of their own in the user's config folder, read at start-up after the dist
// session and written at close.
#include <algorithm>
#include <exception>
#include <string>

#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "common/IniFile.h"
#include "common/NumParse.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "ui/Application.h"

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kWindow = "Window";

// Entered as typed: the user's own values, checked like anything the user types.
void RestoreTyped(TEdit* e, const std::string& text) {
    if (e && !text.empty()) e->UserSetText(text);
}

int ReadInt(const TIniFile& ini, const char* key) {
    const long long v = StrToIntDef(ini.ReadString(kWindow, key), 0);
    return int(std::clamp<long long>(v, -1000000, 1000000));
}

}  // namespace

std::string TFormPreview::PreferencesPath() {
    return PathCombine(PathCombine(TheHost().UserConfigDir(), "Ondrix/RizadiRero"), "WQSimPreferences.ini");
}

void TFormPreview::RestoreTypedClampLimits(const std::string& maxText, const std::string& minText) {
    // As typed: to the window they are the user's values, not the program's.
    RestoreTyped(EdClampMax, maxText);
    RestoreTyped(EdClampMin, minText);
}

void TFormPreview::LoadPreferences() {
    TIniFile ini;
    try {
        ini = TIniFile::Load(PreferencesPath());
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Preferences not read: ") + e.what());
        return;
    }
    RestoreTypedClampLimits(ini.ReadString(kSettings, "ClampMaxTyped"), ini.ReadString(kSettings, "ClampMinTyped"));
    RestoreTyped(edTempC, ini.ReadString(kSettings, "AmbientTempC"));
    RestoreTyped(edtTemp, ini.ReadString(kSettings, "HConv"));
    if (cbJsonType) {
        const int kind = cbJsonType->Items().IndexOfText(ini.ReadString(kSettings, "DocumentKind"));
        if (kind >= 0 && kind != cbJsonType->ItemIndex()) {
            cbJsonType->SetItemIndex(kind);
            if (cbJsonType->OnChange) cbJsonType->OnChange();
        }
    }
    FPlacement = {ReadInt(ini, "Left"), ReadInt(ini, "Top"), ReadInt(ini, "Width"), ReadInt(ini, "Height"),
                  ini.ReadString(kWindow, "Maximized") == "1"};
}

void TFormPreview::SavePreferences() {
    // Never stops the shutdown; the atomic write keeps the previous file on failure.
    try {
        const std::string path = PreferencesPath();
        // Read again: keys written by hand or by a later version stay.
        TIniFile ini = TIniFile::Load(path);
        // A limit is kept only when the value in force is one the user typed; a value the
        // program wrote is the program's to write again.
        ini.WriteString(kSettings, "ClampMaxTyped", TypedValueInForce(EdClampMax));
        ini.WriteString(kSettings, "ClampMinTyped", TypedValueInForce(EdClampMin));
        if (edTempC) ini.WriteString(kSettings, "AmbientTempC", edTempC->Text());
        if (edtTemp) ini.WriteString(kSettings, "HConv", edtTemp->Text());
        if (cbJsonType) ini.WriteString(kSettings, "DocumentKind", cbJsonType->Text());
        if (FPlacement.Valid()) {
            ini.WriteString(kWindow, "Left", std::to_string(FPlacement.Left));
            ini.WriteString(kWindow, "Top", std::to_string(FPlacement.Top));
            ini.WriteString(kWindow, "Width", std::to_string(FPlacement.Width));
            ini.WriteString(kWindow, "Height", std::to_string(FPlacement.Height));
            ini.WriteString(kWindow, "Maximized", FPlacement.Maximized ? "1" : "0");
        }
        ForceDirectories(ExtractFileDir(path));
        ini.Save(path);  // left alone when nothing changed
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Preferences not saved: ") + e.what());
    }
}
