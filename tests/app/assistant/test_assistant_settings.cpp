// The assistant's settings file: start-up load, key dialog, shutdown write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "assistant/AssistantStore.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "support/FormFixture.h"

namespace {

// Returns the file's permission bits, or 0 when stat fails, so a missing file reads as mode 0.
unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

// Two settings files are in play: the per-user one under tmp/config and the one in the program
// folder.
class AssistantSettings : public FormFixture {
protected:
    std::filesystem::path UserIni() const { return tmp / "config" / "Ondrix" / "RizadiRero" / "WQSimRizadiRero.ini"; }
    std::filesystem::path ProgIni() const { return tmp / "prog" / "WQSimRizadiRero.ini"; }
    // Creates the parent folders first, since neither folder need exist in a fresh tmp.
    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
};

// With no file, the config has an empty key and relay and the default model, and the memo shows a
// two-line notice.
TEST_F(AssistantSettings, NoFileMeansDefaultsAndTheKeyNotice) {
    f->FormCreateAssistant();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL, "");
    EXPECT_EQ(f->FClaudeConfig.Model, "claude-haiku-4-5-20251001");
    EXPECT_EQ(f->MemoAIStatus->Lines().Items(),
              (std::vector<std::string>{"i AI: No API key configured.",
                                        "Click \"AI Suggest\" or \"AI Analyze\" to set your key."}));
    // With a key the memo is left alone.
    Write(ProgIni(), "[Claude]\nAPIKey=sk-1\n");
    f->MemoAIStatus->SetText("kept");
    // A second create, now with a key in the program-folder file.
    f->FormCreateAssistant();
    EXPECT_EQ(f->MemoAIStatus->Text(), "kept\r\n");
}

// A reply of blanks only counts as no key, so the file stays byte for byte. The form was prefilled
// with the stored key and relay.
TEST_F(AssistantSettings, KeyDialogStoresTheTrimmedKeyBesideTheProgram) {
    Write(ProgIni(), "[Claude]\nAPIKey=sk-old\nProxyURL=http://127.0.0.1:9/v1/messages\n");
    host.FormReplies = {{"   "}, {"\t sk-new \t"}};
    f->ShowAPIKeySettings();  // blanks only: nothing stored, nothing said
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(host.Forms.at(0).Fields.at(0).Value, "sk-old");
    EXPECT_EQ(host.Forms.at(0).Fields.at(1).Value, "http://127.0.0.1:9/v1/messages");
    EXPECT_EQ(host.Forms.at(0).Note, "Your key is kept in " + ProgIni().string() + " (readable only by you).");
    EXPECT_EQ(ReadTextFile(ProgIni().string()), "[Claude]\nAPIKey=sk-old\nProxyURL=http://127.0.0.1:9/v1/messages\n");

    // The second reply is trimmed of tabs and spaces and replaces APIKey only. The rewritten file
    // gets mode 0600, and the per-user file is not created.
    f->ShowAPIKeySettings();
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    EXPECT_EQ(ReadTextFile(ProgIni().string()), "[Claude]\nAPIKey=sk-new\nProxyURL=http://127.0.0.1:9/v1/messages\n");
    EXPECT_EQ(ModeOf(ProgIni()), 0600u);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-new");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL, "http://127.0.0.1:9/v1/messages");
    EXPECT_FALSE(std::filesystem::exists(UserIni()));

    // Cancelled: nothing changes.
    f->ShowAPIKeySettings();
    // Still one message: the cancelled third dialog added none.
    EXPECT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-new");
}

// At shutdown, the settings and last-file paths go to the per-user file, which later loads read in
// preference to the program-folder file.
TEST_F(AssistantSettings, ShutdownWritesThePerUserFileWhichThenWins) {
    Write(ProgIni(), "[Claude]\nAPIKey=sk-prog\n");
    f->LoadClaudeConfig();
    f->FClaudeConfig.ProxyURL = "https://relay.example/v1/messages";
    // The save dialog's FileName and InitialDir are written as PatPath and ChemPath.
    f->sdJson->FileName = "/data/p.wqpat";
    f->sdJson->InitialDir = "/data";
    f->FormDestroy();
    EXPECT_EQ(ReadTextFile(UserIni().string()),
              "[Claude]\nAPIKey=sk-prog\nProxyURL=https://relay.example/v1/messages\n\n"
              "[LastFiles]\nPatPath=/data/p.wqpat\nChemPath=/data\n");
    EXPECT_EQ(ModeOf(UserIni()), 0600u);

    // A different key beside the program loses to the per-user file written at shutdown.
    Write(ProgIni(), "[Claude]\nAPIKey=sk-other\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-prog");
    f.reset();
}

// Last-file paths are taken only when they exist on disk; paths that do not exist leave the dialog
// fields as they were.
TEST_F(AssistantSettings, LastFilesComeBackWhenTheyExist) {
    const auto folder = tmp / "docs";
    Write(folder / "last.wqpat", "{}");
    Write(UserIni(), "[LastFiles]\nPatPath=" + (folder / "last.wqpat").string() + "\nChemPath=" + folder.string() + "\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->sdJson->FileName, (folder / "last.wqpat").string());
    EXPECT_EQ(f->sdJson->InitialDir, folder.string());

    f->sdJson->FileName = "unchanged";
    f->sdJson->InitialDir = "unchanged";
    Write(UserIni(), "[LastFiles]\nPatPath=/no/such.wqpat\nChemPath=/no/such/folder\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->sdJson->FileName, "unchanged");
    EXPECT_EQ(f->sdJson->InitialDir, "unchanged");
}

// A stray line and a bare 'APIKey' without '=' are skipped. The first APIKey with a value wins
// (sk-2 over sk-3). Blanks around '=' are dropped, and a value of 1 << 20 characters is kept
// whole.
TEST_F(AssistantSettings, HandEditedFilesNeverBreakTheWindow) {
    Write(UserIni(), "garbage line\n[Claude]\nAPIKey\n[Claude]\nAPIKey = sk-2\nProxyURL=" + std::string(1 << 20, 'u') +
                         "\n[Claude]\nAPIKey=sk-3\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-2");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL.size(), size_t(1) << 20);
    // Too large to be a settings file: read as none.
    Write(UserIni(), "[Claude]\nAPIKey=sk-4\n" + std::string(TIniFile::kMaxBytes, '#'));
    // kMaxBytes of padding on top of the key lines takes the file over the limit.
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "");
}

// Each of the first three replies has one bad field and is refused inside the form; the fourth is
// accepted. The fields are key, relay, model and time-out, prefilled with the default model and 30
// seconds.
TEST_F(AssistantSettings, TheKeyDialogAlsoSetsRelayModelAndTimeOut) {
    host.FormReplies = {{"", "http://relay.example/v1/messages"},
                        {"", "https://relay.example/v1/messages", "claude x"},
                        {"", "https://relay.example/v1/messages", "claude-x", "0"},
                        {"", "https://relay.example/v1/messages", "claude-x", " 45 "}};
    f->ShowAPIKeySettings();
    const TInputForm& form = host.Forms.at(0);
    EXPECT_EQ(form.Caption, "Claude AI Settings");
    EXPECT_EQ(form.Prompt, "Enter your Anthropic API Key:\r\n(Get a key at console.anthropic.com)");
    ASSERT_EQ(form.Fields.size(), 4u);
    EXPECT_TRUE(form.Fields[0].Password);
    EXPECT_EQ(form.Fields[2].Value, "claude-haiku-4-5-20251001");
    EXPECT_EQ(form.Fields[3].Value, "30");
    // Each refused reply was answered in the form, which stayed open.
    EXPECT_EQ(host.FormErrors,
              (std::vector<std::string>{
                  "Relay URL: the request URL must use https (plain http only to this computer: localhost, "
                  "127.0.0.0/8, ::1).",
                  "Model: a model name has no blanks, e.g. claude-haiku-4-5-20251001.",
                  "Time-out: a whole number of seconds from 1 to 600."}));
    // No key typed, but the other settings changed: they are stored and in force.
    EXPECT_EQ(host.LastMessage(), "Assistant settings saved.");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL, "https://relay.example/v1/messages");
    EXPECT_EQ(f->FClaudeConfig.Model, "claude-x");
    EXPECT_EQ(f->FClaudeConfig.TimeoutSec, 45);
    // With no key typed, only ProxyURL is written beside the program, and no APIKey line appears.
    EXPECT_EQ(ReadTextFile(ProgIni().string()), "[Claude]\nProxyURL=https://relay.example/v1/messages\n");
    // The model and the time-out live in a file of their own; the settings file keeps its keys.
    const auto extra = tmp / "config" / "Ondrix" / "RizadiRero" / "WQSimAssistant.ini";
    EXPECT_EQ(ReadTextFile(extra.string()), "[Claude]\nModel=claude-x\nTimeoutSec=45\n");
    // That file too is written with mode 0600.
    EXPECT_EQ(ModeOf(extra), 0600u);

    // A fresh window reads the model and time-out back from that file.
    TFormPreview again;
    again.LoadClaudeConfig();
    EXPECT_EQ(again.FClaudeConfig.Model, "claude-x");
    EXPECT_EQ(again.FClaudeConfig.TimeoutSec, 45);
    // Hand-made nonsense in that file leaves the defaults.
    Write(extra, "[Claude]\nModel=two words\nTimeoutSec=9999\n");
    again.LoadClaudeConfig();
    EXPECT_EQ(again.FClaudeConfig.Model, "claude-haiku-4-5-20251001");
    EXPECT_EQ(again.FClaudeConfig.TimeoutSec, 30);
}

// An empty result means accepted. Relay: empty, https, or http to localhost, a 127.x address or
// [::1]. Model: no blanks, and 201 characters are refused. Time-out: a whole number from 1 to 600,
// with '30s', '-5' and empty refused.
TEST(AssistantSettingsCheck, RelayModelAndTimeOut) {
    struct Case {
        std::string relay, model, timeout;
        bool ok;
    } cases[] = {
        {"", "", "30", true},
        {"https://relay.example/v1/messages", "claude-x", "1", true},
        {"http://localhost:8080/v1/messages", "m", "600", true},
        {"http://127.0.0.2/v1", "m", "30", true},
        {"http://[::1]:9/v1", "m", "30", true},
        {"http://relay.example/v1", "m", "30", false},
        {"ftp://relay.example/v1", "m", "30", false},
        {"relay.example/v1", "m", "30", false},
        {"", "two words", "30", false},
        {"", std::string(201, 'm'), "30", false},
        {"", "m", "0", false},
        {"", "m", "601", false},
        {"", "m", "30s", false},
        {"", "m", "", false},
        {"", "m", "-5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAssistantSettings(c.relay, c.model, c.timeout).empty(), c.ok)
            << c.relay << " | " << c.model << " | " << c.timeout;
    // Blanks around the number are trimmed before it is read.
    EXPECT_EQ(ParseTimeoutSec(" 45 "), 45);
}

// Saving rewrites only the values the program changed since loading, so edits made to the file
// meanwhile, comments included, survive.
TEST_F(AssistantSettings, AHandEditWhileRunningSurvivesTheShutdown) {
    Write(UserIni(), "[Claude]\nAPIKey=sk-1\nProxyURL=https://a.example/v1\n\n[LastFiles]\nPatPath=\nChemPath=\n");
    f->LoadClaudeConfig();
    // While the program runs, the user changes the relay and adds a note.
    const std::string edited = "[Claude]\nAPIKey=sk-1\nProxyURL=https://hand.example/v1\n; note\n\n[LastFiles]\nPatPath=\nChemPath=\n";
    Write(UserIni(), edited);
    // Nothing changed in the program, so the file is left exactly as edited.
    f->SaveClaudeConfig();
    EXPECT_EQ(ReadTextFile(UserIni().string()), edited);
    // What the program did change is written, and only that.
    f->sdJson->InitialDir = "/data";
    // Now only ChemPath has changed, and only that line is rewritten.
    f->SaveClaudeConfig();
    EXPECT_EQ(ReadTextFile(UserIni().string()),
              "[Claude]\nAPIKey=sk-1\nProxyURL=https://hand.example/v1\n; note\n\n[LastFiles]\nPatPath=\nChemPath=/data\n");
}

// With a reachable keyring, a key found in the file is moved there at start: trimmed, stored under
// 'claude-api-key' and blanked in the file.
TEST_F(AssistantSettings, TheKeyringTakesTheKeyOutOfTheFile) {
    host.KeyringReachable = true;
    Write(UserIni(), "[Claude]\nAPIKey= sk-typed \nProxyURL=\n");
    f->FormCreateAssistant();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-typed");
    EXPECT_EQ(host.Keyring["claude-api-key"], "sk-typed");
    EXPECT_EQ(ReadTextFile(UserIni().string()), "[Claude]\nAPIKey=\nProxyURL=\n");
    // Shutdown leaves it out, and the next start reads it from the keyring.
    f->FormDestroy();
    EXPECT_EQ(ReadTextFile(UserIni().string()).find("sk-typed"), std::string::npos);
    // A new window reads the key from the keyring and records that it lives there.
    f = std::make_unique<TFormPreview>();
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-typed");
    EXPECT_TRUE(f->FClaudeStore.KeyInKeyring);

    // A new key from the dialog goes to the keyring; the file is not touched.
    host.FormReplies = {{"sk-dialog"}};
    // The form's note names the keyring instead of a path, and the key field is prefilled with the
    // current key.
    f->ShowAPIKeySettings();
    EXPECT_EQ(host.Forms.back().Note, "Your key is kept in the desktop keyring.");
    EXPECT_EQ(host.Forms.back().Fields[0].Value, "sk-typed");
    EXPECT_EQ(host.Keyring["claude-api-key"], "sk-dialog");
    EXPECT_EQ(ReadTextFile(UserIni().string()).find("sk-dialog"), std::string::npos);
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");

    // A keyring that refuses to store: the key stays in (or goes to) the file.
    host.KeyringRefusesWrites = true;
    host.FormReplies = {{"sk-refused"}};
    // The refused key goes to the per-user file and into the config. KeyInKeyring is cleared, and
    // the keyring keeps the older key.
    f->ShowAPIKeySettings();
    EXPECT_NE(ReadTextFile(UserIni().string()).find("APIKey=sk-refused"), std::string::npos);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-refused");
    EXPECT_FALSE(f->FClaudeStore.KeyInKeyring);
    EXPECT_EQ(host.Keyring["claude-api-key"], "sk-dialog");
}

// When the program folder does not exist, the key is written to the per-user file instead, still
// with mode 0600.
TEST_F(AssistantSettings, WithoutAWritableProgramFolderTheKeyGoesToTheUserFile) {
    host.ProgDir = (tmp / "no-such-program-folder").string();
    host.FormReplies = {{"sk-user"}};
    f->ShowAPIKeySettings();
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    EXPECT_EQ(ReadTextFile(UserIni().string()), "[Claude]\nAPIKey=sk-user\n");
    EXPECT_EQ(ModeOf(UserIni()), 0600u);
}
