// The assistant's settings file: start-up load, key dialog, shutdown write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/IniFile.h"
#include "common/TextFile.h"
#include "support/FormFixture.h"

namespace {

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

class AssistantSettings : public FormFixture {
protected:
    std::filesystem::path UserIni() const { return tmp / "config" / "Ondrix" / "RizadiRero" / "WQSimRizadiRero.ini"; }
    std::filesystem::path ProgIni() const { return tmp / "prog" / "WQSimRizadiRero.ini"; }
    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
};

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
    f->FormCreateAssistant();
    EXPECT_EQ(f->MemoAIStatus->Text(), "kept\r\n");
}

TEST_F(AssistantSettings, KeyDialogStoresTheTrimmedKeyBesideTheProgram) {
    Write(ProgIni(), "[Claude]\nAPIKey=sk-old\nProxyURL=http://127.0.0.1:9/v1/messages\n");
    host.InputReplies = {"   ", "\t sk-new \t"};
    f->ShowAPIKeySettings();  // blanks only: nothing stored, nothing said
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(host.Queries.at(0).Initial, "sk-old");
    EXPECT_EQ(ReadTextFile(ProgIni().string()), "[Claude]\nAPIKey=sk-old\nProxyURL=http://127.0.0.1:9/v1/messages\n");

    f->ShowAPIKeySettings();
    EXPECT_EQ(host.LastMessage(), "API Key saved. AI features ready.");
    EXPECT_EQ(ReadTextFile(ProgIni().string()), "[Claude]\nAPIKey=sk-new\nProxyURL=http://127.0.0.1:9/v1/messages\n");
    EXPECT_EQ(ModeOf(ProgIni()), 0600u);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-new");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL, "http://127.0.0.1:9/v1/messages");
    EXPECT_FALSE(std::filesystem::exists(UserIni()));

    // Cancelled: nothing changes.
    f->ShowAPIKeySettings();
    EXPECT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-new");
}

TEST_F(AssistantSettings, ShutdownWritesThePerUserFileWhichThenWins) {
    Write(ProgIni(), "[Claude]\nAPIKey=sk-prog\n");
    f->LoadClaudeConfig();
    f->FClaudeConfig.ProxyURL = "https://relay.example/v1/messages";
    f->sdJson->FileName = "/data/p.wqpat";
    f->sdJson->InitialDir = "/data";
    f->FormDestroy();
    EXPECT_EQ(ReadTextFile(UserIni().string()),
              "[Claude]\nAPIKey=sk-prog\nProxyURL=https://relay.example/v1/messages\n\n"
              "[LastFiles]\nPatPath=/data/p.wqpat\nChemPath=/data\n");
    EXPECT_EQ(ModeOf(UserIni()), 0600u);

    Write(ProgIni(), "[Claude]\nAPIKey=sk-other\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-prog");
    f.reset();
}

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

TEST_F(AssistantSettings, HandEditedFilesNeverBreakTheWindow) {
    Write(UserIni(), "garbage line\n[Claude]\nAPIKey\n[Claude]\nAPIKey = sk-2\nProxyURL=" + std::string(1 << 20, 'u') +
                         "\n[Claude]\nAPIKey=sk-3\n");
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "sk-2");
    EXPECT_EQ(f->FClaudeConfig.ProxyURL.size(), size_t(1) << 20);
    // Too large to be a settings file: read as none.
    Write(UserIni(), "[Claude]\nAPIKey=sk-4\n" + std::string(TIniFile::kMaxBytes, '#'));
    f->LoadClaudeConfig();
    EXPECT_EQ(f->FClaudeConfig.APIKey, "");
}
