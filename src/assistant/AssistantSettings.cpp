// The assistant's settings file (API key, relay URL, last files of the JSON dialog), its
// loading into FClaudeConfig, the key dialog and the common start of a request.
#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "ui/Application.h"

namespace {

constexpr const char* kIniName = "WQSimRizadiRero.ini";

std::string UserIniDir() { return PathCombine(TheHost().UserConfigDir(), "Ondrix/RizadiRero"); }
std::string UserIniPath() { return PathCombine(UserIniDir(), kIniName); }
std::string FallbackIniPath() { return PathCombine(TheHost().ProgramDir(), kIniName); }

// The per-user file when it exists, else the one beside the program; "" when neither does.
std::string ExistingIniPath() {
    if (FileExists(UserIniPath())) return UserIniPath();
    if (FileExists(FallbackIniPath())) return FallbackIniPath();
    return std::string();
}

// An unreadable file reads as no settings; the reason goes to the debug channel.
TIniFile LoadIni(const std::string& path) {
    if (path.empty()) return TIniFile();
    try {
        return TIniFile::Load(path);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant settings not read: ") + e.what());
        return TIniFile();
    }
}

}  // namespace

void TFormPreview::LoadClaudeConfig() {
    FClaudeConfig.Default();
    const TIniFile ini = LoadIni(ExistingIniPath());
    FClaudeConfig.APIKey = ini.ReadString("Claude", "APIKey");
    FClaudeConfig.ProxyURL = ini.ReadString("Claude", "ProxyURL");
    if (!sdJson) return;
    // ChemPath is written as a folder; an existing folder, or the folder of an existing file,
    // becomes the dialog's initial folder again.
    const std::string chem = ini.ReadString("LastFiles", "ChemPath");
    if (!chem.empty() && DirectoryExists(chem)) sdJson->InitialDir = chem;
    else if (!chem.empty() && FileExists(chem)) sdJson->InitialDir = ExtractFileDir(chem);
    const std::string pat = ini.ReadString("LastFiles", "PatPath");
    if (!pat.empty() && FileExists(pat)) sdJson->FileName = pat;
}

void TFormPreview::ShowAPIKeySettings() {
    std::string path = ExistingIniPath();
    TIniFile ini = LoadIni(path);
    if (path.empty()) path = FallbackIniPath();

    std::string value = ini.ReadString("Claude", "APIKey");
    const std::string prompt =
        std::string("Enter your Anthropic API Key:\r\n(Get a key at ") + CLAUDE_CONSOLE_HOST + ")";
    if (!TheHost().InputQuery("Claude AI Settings", prompt, value, /*password=*/true)) return;
    const std::string key = Trim(value);
    if (key.empty()) return;

    ini.WriteString("Claude", "APIKey", key);
    try {
        ini.Save(path);
    } catch (const std::exception& e) {
        // Not stored, but usable until the program closes (shutdown writes it again).
        LoadClaudeConfig();
        FClaudeConfig.APIKey = key;
        TheHost().MessageDlg(std::string("API Key not saved: ") + e.what() + "\r\nIt is used until the program closes.",
                             TMsgDlgType::Warning, mbOK);
        return;
    }
    LoadClaudeConfig();
    TheHost().ShowMessage("API Key saved. AI features ready.");
}

bool TFormPreview::BeginAssistantRequest(TButton* button, const std::string& status) {
    if (FClaudeConfig.APIKey.empty()) {
        ShowAPIKeySettings();
        if (FClaudeConfig.APIKey.empty()) return false;
    }
    MemoAIStatus->SetText(status);
    button->SetEnabled(false);
    TheHost().ProcessMessages();
    return true;
}

void TFormPreview::SaveClaudeConfig() {
    const std::string dir = UserIniDir();
    try {
        ForceDirectories(dir);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant settings folder: ") + e.what());
    }
    const std::string path = DirectoryExists(dir) ? UserIniPath() : FallbackIniPath();
    TIniFile ini = LoadIni(path);
    ini.WriteString("Claude", "APIKey", FClaudeConfig.APIKey);
    ini.WriteString("Claude", "ProxyURL", FClaudeConfig.ProxyURL);
    if (sdJson) {
        ini.WriteString("LastFiles", "PatPath", sdJson->FileName);
        ini.WriteString("LastFiles", "ChemPath", sdJson->InitialDir);
    }
    try {
        ini.Save(path);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant settings not written: ") + e.what());
    }
}
