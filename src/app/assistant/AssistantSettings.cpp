// The assistant's settings (API key, relay URL, model, time-out, last files of the JSON
// dialog): their loading into FClaudeConfig, the key dialog, the write at shutdown and the
// common start of a request. The key lives in the desktop keyring when one can be reached,
// else in the settings file.
#include "app/TFormPreview.h"
#include "assistant/AssistantStore.h"
#include "common/Debug.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "ui/Application.h"

namespace {

std::string UserIniDir() { return PathCombine(TheHost().UserConfigDir(), "Ondrix/RizadiRero"); }
std::string UserIniPath() { return PathCombine(UserIniDir(), kAssistantIniName); }
std::string FallbackIniPath() { return PathCombine(TheHost().ProgramDir(), kAssistantIniName); }
std::string ExtraIniPath() { return PathCombine(UserIniDir(), kAssistantExtraIniName); }

// The per-user file when it exists, else the one beside the program; "" when neither does.
std::string ExistingIniPath() {
    if (FileExists(UserIniPath())) return UserIniPath();
    if (FileExists(FallbackIniPath())) return FallbackIniPath();
    return std::string();
}

// Where the key dialog writes: the file it read, else the one beside the program, unless the
// program's folder is closed to the user (an installed program): then the per-user file.
std::string DialogIniPath() {
    const std::string existing = ExistingIniPath();
    if (!existing.empty()) return existing;
    if (CanWriteInto(TheHost().ProgramDir())) return FallbackIniPath();
    return UserIniPath();
}

// An unreadable file reads as no settings; the reason goes to the debug channel.
TIniFile LoadIni(const std::string& path) {
    if (path.empty() || !FileExists(path)) return TIniFile();
    try {
        return TIniFile::Load(path);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant settings not read: ") + e.what());
        return TIniFile();
    }
}

// Model and time-out as the second file gives them; what is missing or unusable keeps the default.
void ReadModelAndTimeout(const TIniFile& extra, TClaudeAPIConfig& config) {
    const std::string model = extra.ReadString("Claude", "Model");
    if (!model.empty() && CheckModelName(model).empty()) config.Model = model;
    if (const int t = ParseTimeoutSec(extra.ReadString("Claude", "TimeoutSec"))) config.TimeoutSec = t;
}

void Save(TIniSync& file, const std::string& path, const std::vector<TIniEntry>& entries) {
    ForceDirectories(ExtractFileDir(path));
    file.Write(path, entries, /*force=*/true);
}

}  // namespace

void TFormPreview::LoadClaudeConfig() {
    Host& host = TheHost();
    FClaudeConfig.Default();
    const std::string path = ExistingIniPath();
    const TIniFile ini = LoadIni(path);
    const std::string fileKey = ini.ReadString("Claude", "APIKey");
    FClaudeConfig.APIKey = fileKey;
    FClaudeConfig.ProxyURL = ini.ReadString("Claude", "ProxyURL");
    const TIniFile extra = LoadIni(ExtraIniPath());
    ReadModelAndTimeout(extra, FClaudeConfig);
    FClaudeStore.Extra.Loaded(ExtraIniPath(), {{"Claude", "Model", extra.ReadString("Claude", "Model")},
                                               {"Claude", "TimeoutSec", extra.ReadString("Claude", "TimeoutSec")}});
    if (sdJson) {
        // ChemPath is written as a folder; an existing folder, or the folder of an existing
        // file, becomes the dialog's initial folder again.
        const std::string chem = ini.ReadString("LastFiles", "ChemPath");
        if (!chem.empty() && DirectoryExists(chem)) sdJson->InitialDir = chem;
        else if (!chem.empty() && FileExists(chem)) sdJson->InitialDir = ExtractFileDir(chem);
        const std::string pat = ini.ReadString("LastFiles", "PatPath");
        if (!pat.empty() && FileExists(pat)) sdJson->FileName = pat;
    }
    // What the program holds now is what it would write back unchanged: the last files as
    // the dialog took them, not as the file spelled them.
    std::vector<TIniEntry> held = {{"Claude", "APIKey", fileKey}, {"Claude", "ProxyURL", FClaudeConfig.ProxyURL}};
    if (sdJson) {
        held.push_back({"LastFiles", "PatPath", sdJson->FileName});
        held.push_back({"LastFiles", "ChemPath", sdJson->InitialDir});
    }
    FClaudeStore.Ini.Loaded(path, held);

    FClaudeStore.KeyInKeyring = false;
    std::string stored;
    const TSecretStatus keyring = host.ReadSecret(kAssistantKeySecret, stored);
    if (keyring == TSecretStatus::Unavailable) return;
    if (fileKey.empty()) {
        if (keyring == TSecretStatus::Ok && !stored.empty()) {
            FClaudeConfig.APIKey = stored;
            FClaudeStore.KeyInKeyring = true;
        }
        return;
    }
    // A key in the file (typed there, or saved while no keyring answered) is the newer one:
    // it moves to the keyring and leaves the file.
    if (host.WriteSecret(kAssistantKeySecret, fileKey) != TSecretStatus::Ok) {
        OutputDebugString("Assistant key kept in the settings file: the keyring refused it");
        return;
    }
    FClaudeStore.KeyInKeyring = true;
    try {
        FClaudeStore.Ini.Write(path, {{"Claude", "APIKey", ""}}, /*force=*/true);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant key not removed from the settings file: ") + e.what());
    }
}

namespace {

// What the key dialog starts from: the key of the settings file, else the keyring's.
TClaudeAPIConfig ShownSettings(const TIniFile& ini, const std::string& fileKey, TSecretStatus keyring,
                               const std::string& stored) {
    TClaudeAPIConfig shown;
    shown.APIKey = !fileKey.empty() || keyring != TSecretStatus::Ok ? fileKey : stored;
    shown.ProxyURL = ini.ReadString("Claude", "ProxyURL");
    ReadModelAndTimeout(LoadIni(ExtraIniPath()), shown);
    return shown;
}

// The key dialog with the settings in force; the note says where a key is kept.
TInputForm MakeSettingsForm(const TClaudeAPIConfig& shown, const std::string& path, bool keyringUp) {
    TInputForm form;
    form.Caption = "Claude AI Settings";
    form.Prompt = std::string("Enter your Anthropic API Key:\r\n(Get a key at ") + CLAUDE_CONSOLE_HOST + ")";
    form.Note = keyringUp ? std::string("Your key is kept in the desktop keyring.")
                          : "Your key is kept in " + path + " (readable only by you).";
    form.Fields = {{"API key", shown.APIKey, true, ""},
                   {"Relay URL", shown.ProxyURL, false, std::string("empty: ") + CLAUDE_API_URL},
                   {"Model", shown.Model, false, CLAUDE_DEFAULT_MODEL},
                   {"Time-out (s)", std::to_string(shown.TimeoutSec), false, ""}};
    form.Check = [](const std::vector<TFormField>& f) {
        return CheckAssistantSettings(Trim(f[1].Value), Trim(f[2].Value), Trim(f[3].Value));
    };
    return form;
}

// The dialog's outcome: a warning for what could not be stored, else what was saved.
void ReportSettingsSaved(Host& host, bool keyGiven, const std::string& keyError, const std::string& otherError) {
    if (!keyError.empty())
        host.MessageDlg("API Key not saved: " + keyError + "\r\nIt is used until the program closes.",
                        TMsgDlgType::Warning, mbOK);
    else if (!otherError.empty())
        host.MessageDlg("Assistant settings not saved: " + otherError + "\r\nThey are used until the program closes.",
                        TMsgDlgType::Warning, mbOK);
    else if (keyGiven)
        host.ShowMessage("API Key saved. AI features ready.");
    else
        host.ShowMessage("Assistant settings saved.");
}

}  // namespace

void TFormPreview::ShowAPIKeySettings() {
    Host& host = TheHost();
    const std::string path = DialogIniPath();
    const TIniFile ini = LoadIni(path);
    const std::string fileKey = ini.ReadString("Claude", "APIKey");
    std::string stored;
    const TSecretStatus keyring = host.ReadSecret(kAssistantKeySecret, stored);
    const bool keyringUp = keyring != TSecretStatus::Unavailable;

    const TClaudeAPIConfig shown = ShownSettings(ini, fileKey, keyring, stored);

    TInputForm form = MakeSettingsForm(shown, path, keyringUp);
    if (!host.ExecuteInputForm(form)) return;

    const std::string key = Trim(form.Fields[0].Value);
    const std::string relay = Trim(form.Fields[1].Value);
    std::string model = Trim(form.Fields[2].Value);
    if (model.empty()) model = CLAUDE_DEFAULT_MODEL;
    const int timeout = ParseTimeoutSec(form.Fields[3].Value);
    const bool relayChanged = relay != shown.ProxyURL;
    const bool extraChanged = model != shown.Model || timeout != shown.TimeoutSec;
    if (key.empty() && !relayChanged && !extraChanged) return;  // blanks only: nothing to store

    // Only what the user changed is written; every other line of the files stays as it is.
    std::vector<TIniEntry> entries;
    bool keyInKeyring = false;
    if (!key.empty()) {
        keyInKeyring = keyringUp && host.WriteSecret(kAssistantKeySecret, key) == TSecretStatus::Ok;
        if (!keyInKeyring) entries.push_back({"Claude", "APIKey", key});
        else if (!fileKey.empty()) entries.push_back({"Claude", "APIKey", ""});
    }
    if (relayChanged) entries.push_back({"Claude", "ProxyURL", relay});
    std::string keyError, otherError;
    if (!entries.empty()) {
        try {
            Save(FClaudeStore.Ini, path, entries);
        } catch (const std::exception& e) {
            (key.empty() ? otherError : keyError) = e.what();
        }
    }
    if (extraChanged) {
        try {
            Save(FClaudeStore.Extra, ExtraIniPath(),
                 {{"Claude", "Model", model}, {"Claude", "TimeoutSec", std::to_string(timeout)}});
        } catch (const std::exception& e) {
            otherError = e.what();
        }
    }

    LoadClaudeConfig();
    // What was confirmed is in force now, stored or not (shutdown tries the settings file again).
    if (!key.empty()) FClaudeConfig.APIKey = key;
    FClaudeConfig.ProxyURL = relay;
    FClaudeConfig.Model = model;
    FClaudeConfig.TimeoutSec = timeout;

    ReportSettingsSaved(host, !key.empty(), keyError, otherError);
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
    // A key kept in the keyring stays out of the file.
    std::vector<TIniEntry> entries = {{"Claude", "APIKey", FClaudeStore.KeyInKeyring ? "" : FClaudeConfig.APIKey},
                                      {"Claude", "ProxyURL", FClaudeConfig.ProxyURL}};
    if (sdJson) {
        entries.push_back({"LastFiles", "PatPath", sdJson->FileName});
        entries.push_back({"LastFiles", "ChemPath", sdJson->InitialDir});
    }
    try {
        FClaudeStore.Ini.Write(path, entries);
    } catch (const std::exception& e) {
        OutputDebugString(std::string("Assistant settings not written: ") + e.what());
    }
}
