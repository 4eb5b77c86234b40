// The API key and a real Secret Service. run_keyring_tests.sh starts this program in a private
// D-Bus session, once with a freshly unlocked gnome-keyring daemon (KeyringService.*) and
// twice without any keyring (KeyringAbsent.*: a bus with nothing on it, and no bus at all).
// The window's dialogs are scripted; its keyring calls go to the desktop keyring code of the
// Qt host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/TFormPreview.h"
#include "common/Debug.h"
#include "common/Locale.h"
#include "gui/Keyring.h"
#include "gui/QtHost.h"
#include "support/FormFixture.h"
#include "ui/Application.h"

namespace {

// Scripted dialogs and temporary folders, but the real keyring.
class KeyringHost : public THeadlessHost {
public:
    TSecretStatus ReadSecret(const std::string& name, std::string& value) override { return KeyringRead(name, value); }
    TSecretStatus WriteSecret(const std::string& name, const std::string& value) override {
        return KeyringWrite(name, value);
    }
};

// Everything the program said on the debug channel and through Qt's message handler.
std::vector<std::string> gLog;
void CaptureQtMessage(QtMsgType, const QMessageLogContext&, const QString& msg) { gLog.push_back(msg.toStdString()); }

// The secret as the Secret Service itself hands it out, read by its command-line client
// (attributes of the QtKeychain schema); "" when it holds none.
std::string SecretToolLookup(const std::string& name) {
    const std::string cmd = "secret-tool lookup server " + std::string(kKeyringService) + " user " + name + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// Every byte of every file below the folder, to show a key is in none of them.
std::string AllFileBytes(const std::filesystem::path& dir) {
    std::string all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) all += ReadBytes(e.path().string());
    return all;
}

class KeyringWindow : public ::testing::Test {
protected:
    void SetUp() override {
        UseTempFolders(host, tmp);
        Application().SetHost(&host);
        gLog.clear();
        SetDebugSink([](const std::string& m) { gLog.push_back(m); });
        qInstallMessageHandler(CaptureQtMessage);
        f = std::make_unique<TFormPreview>();
    }
    void TearDown() override {
        f.reset();
        qInstallMessageHandler(nullptr);
        SetDebugSink(nullptr);
        Application().SetHost(nullptr);
    }
    std::filesystem::path UserIni() const { return tmp / "config/Ondrix/RizadiRero/WQSimRizadiRero.ini"; }
    std::filesystem::path ProgIni() const { return tmp / "prog/WQSimRizadiRero.ini"; }
    void ExpectNowhereInTheLog(const std::string& key) const {
        for (const std::string& line : gLog) EXPECT_EQ(line.find(key), std::string::npos) << line;
    }

    ScopedDecimalSeparator point{'.'};
    TTempDir scratch;
    std::filesystem::path tmp = scratch.Dir();
    KeyringHost host;
    std::unique_ptr<TFormPreview> f;
};

using KeyringService = KeyringWindow;
using KeyringAbsent = KeyringWindow;

}  // namespace

TEST_F(KeyringService, TheKeyDialogStoresTheKeyInTheKeyringOnly) {
    host.FormReplies = {{"  sk-ring-dialog  ", "https://relay.example/v1/messages"}};
    f->ShowAPIKeySettings();
    ASSERT_EQ(host.Forms.size(), 1u);
    EXPECT_EQ(host.Forms[0].Note, "Your key is kept in the desktop keyring.");
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-ring-dialog");
    EXPECT_EQ(SecretToolLookup("claude-api-key"), "sk-ring-dialog");
    // The relay went to the settings file, the key did not.
    EXPECT_EQ(ReadBytes(ProgIni().string()), "[Claude]\nProxyURL=https://relay.example/v1/messages\n");

    // Another program of the desktop (here: a second host) reads the same entry.
    QtHost other;
    std::string read;
    EXPECT_EQ(other.ReadSecret("claude-api-key", read), TSecretStatus::Ok);
    EXPECT_EQ(read, "sk-ring-dialog");

    // Shutdown writes the settings file; the key stays out of it.
    f->SaveClaudeConfig();
    EXPECT_EQ(AllFileBytes(tmp).find("sk-ring-dialog"), std::string::npos);
    ExpectNowhereInTheLog("sk-ring-dialog");
}

TEST_F(KeyringService, StartUpReadsTheKeyFromTheKeyring) {
    ASSERT_EQ(KeyringWrite("claude-api-key", "sk-ring-stored"), TSecretStatus::Ok);
    std::filesystem::create_directories(UserIni().parent_path());
    WriteBytes(UserIni().string(), "[Claude]\nAPIKey=\nProxyURL=http://127.0.0.1:9/v1/messages\n");
    f->MemoAIStatus->SetText("kept");
    f->FormCreateAssistant();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-ring-stored");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL, "http://127.0.0.1:9/v1/messages");
    EXPECT_TRUE(f->FClaudeStore.KeyInKeyring);
    EXPECT_EQ(f->MemoAIStatus->Text(), "kept\r\n");  // no "no key" notice

    // A missing entry is no key, and no error either.
    ASSERT_EQ(std::system("secret-tool clear server WQSim user claude-api-key"), 0);
    std::string read = "unchanged";
    EXPECT_EQ(KeyringRead("claude-api-key", read), TSecretStatus::NotFound);
    EXPECT_EQ(read, "unchanged");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "");
    EXPECT_FALSE(f->FClaudeStore.KeyInKeyring);
    ExpectNowhereInTheLog("sk-ring-stored");
}

TEST_F(KeyringService, AKeyInTheSettingsFileMovesToTheKeyring) {
    ASSERT_EQ(KeyringWrite("claude-api-key", "sk-ring-older"), TSecretStatus::Ok);
    std::filesystem::create_directories(UserIni().parent_path());
    WriteBytes(UserIni().string(),
               "; typed by hand\n[Claude]\nAPIKey = sk-from-file\nProxyURL=https://relay.example/v1\n\n"
               "[LastFiles]\nPatPath=\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-from-file");
    EXPECT_TRUE(f->FClaudeStore.KeyInKeyring);
    EXPECT_EQ(SecretToolLookup("claude-api-key"), "sk-from-file");
    // Only the key's line changed; the file stays private.
    EXPECT_EQ(ReadBytes(UserIni().string()),
              "; typed by hand\n[Claude]\nAPIKey=\nProxyURL=https://relay.example/v1\n\n[LastFiles]\nPatPath=\n");
    EXPECT_EQ(ModeOf(UserIni()), 0600u);

    // The next start finds it in the keyring.
    auto again = std::make_unique<TFormPreview>();
    again->LoadClaudeConfig();
    EXPECT_EQ(again->FClaudeConfig.APIKey, "sk-from-file");
    ExpectNowhereInTheLog("sk-from-file");
}

TEST_F(KeyringAbsent, WithoutAKeyringTheSettingsFileKeepsTheKey) {
    std::string read = "unchanged";
    EXPECT_EQ(KeyringRead("claude-api-key", read), TSecretStatus::Unavailable);
    EXPECT_EQ(read, "unchanged");
    EXPECT_EQ(KeyringWrite("claude-api-key", "sk-nowhere"), TSecretStatus::Unavailable);

    WriteBytes(ProgIni().string(), "[Claude]\nAPIKey=sk-file-old\n");
    f->FormCreateAssistant();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-file-old");
    EXPECT_FALSE(f->FClaudeStore.KeyInKeyring);
    EXPECT_EQ(ReadBytes(ProgIni().string()), "[Claude]\nAPIKey=sk-file-old\n");

    // The dialog says where the key goes, and it goes there, owner-only.
    host.FormReplies = {{"sk-file-new"}};
    f->ShowAPIKeySettings();
    ASSERT_EQ(host.Forms.size(), 1u);
    EXPECT_EQ(host.Forms[0].Note, "Your key is kept in " + ProgIni().string() + " (readable only by you).");
    EXPECT_EQ(host.Forms[0].Fields[0].Value, "sk-file-old");
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    EXPECT_EQ(ReadBytes(ProgIni().string()), "[Claude]\nAPIKey=sk-file-new\n");
    EXPECT_EQ(ModeOf(ProgIni()), 0600u);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-file-new");
    ExpectNowhereInTheLog("sk-file-new");
    ExpectNowhereInTheLog("sk-nowhere");
}

int main(int argc, char** argv) {
    // The scenario decides which tests can pass; run_keyring_tests.sh sets it up. Run alone,
    // these tests would use the desktop keyring of whoever runs them.
    const char* scenario = std::getenv("WQSIM_KEYRING_SCENARIO");
    const std::string s = scenario ? scenario : "";
    if (s != "service" && s != "absent") {
        std::fprintf(stderr, "Run through tests/keyring/run_keyring_tests.sh (WQSIM_KEYRING_SCENARIO=service|absent).\n");
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(filter) = s == "service" ? "KeyringService.*" : "KeyringAbsent.*";
    QCoreApplication app(argc, argv);  // the keyring calls wait in its event loop
    return RUN_ALL_TESTS();
}
