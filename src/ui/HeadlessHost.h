#pragma once
// A Host without a screen: message boxes are recorded, dialogs and input boxes answer from
// scripted replies, the clock is set by hand. Tests drive the window through it; a batch
// tool can use it as is.
//
// The thread that creates the host is its user-interface thread. RunOnUiThreadAndWait from
// another thread queues the call and waits until that thread runs ProcessMessages, as an
// event loop would; destroying the host releases waiting callers without running their calls.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/Host.h"

class THeadlessHost : public Host {
public:
    struct Message {
        std::string Text;
        TMsgDlgType Type;
    };
    std::vector<Message> Messages;
    std::deque<int> MessageReplies;           // button answers; default mrOk / mrYes
    std::deque<std::string> InputReplies;     // InputQuery answers; empty queue = cancel
    struct Query {
        std::string Caption, Prompt, Initial;
        bool Password;
    };
    std::vector<Query> Queries;               // every InputQuery as it was asked
    // ExecuteInputForm: each reply gives the first fields' values in order (fewer values leave
    // the rest as they are); a reply the form's Check refuses is followed by the next one, as a
    // user correcting the input; no reply left = cancel.
    std::deque<std::vector<std::string>> FormReplies;
    std::vector<TInputForm> Forms;            // every form as it was shown
    std::vector<std::string> FormErrors;      // what Check said about refused replies
    std::deque<std::string> OpenReplies;      // file names; empty queue = cancel
    std::deque<std::string> SaveReplies;
    std::vector<std::string> OpenedWithDesktop;
    // OpenWithDesktop: whether a handler starts, and whether it then reports a failure.
    bool DesktopStarts = true, DesktopFailsLater = false;
    // The desktop keyring: unreachable unless a test makes it reachable.
    bool KeyringReachable = false;
    bool KeyringRefusesWrites = false;
    std::map<std::string, std::string> Keyring;
    std::vector<TAboutInfo> AboutShown;
    uint64_t NowMs = 0;
    int ProcessMessagesCalls = 0;
    bool Busy = false;
    char DecimalSep = '.';
    std::string DataDir, ConfigDir, Home, Documents, ProgDir;

    int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                    bool password) override;
    bool ExecuteInputForm(TInputForm& form) override;
    bool ExecuteOpenDialog(TOpenDialog& dlg) override;
    bool ExecuteSaveDialog(TSaveDialog& dlg) override;
    void ShowAboutBox(const TAboutInfo& about) override { AboutShown.push_back(about); }
    void SetBusyCursor(bool busy) override { Busy = busy; }
    THeadlessHost();
    ~THeadlessHost() override;
    THeadlessHost(const THeadlessHost&) = delete;
    THeadlessHost& operator=(const THeadlessHost&) = delete;

    // Counts the call and runs the calls other threads have queued.
    void ProcessMessages() override;
    void RunOnUiThreadAndWait(const std::function<void()>& fn) override;
    // Calls of other threads waiting for ProcessMessages.
    size_t PendingCalls() const;
    uint64_t TickCountMs() override { return NowMs; }
    // No renderer without a screen toolkit: report "no picture".
    bool DrawChart(TChart&, int, int, std::vector<uint8_t>& rgb) override {
        rgb.clear();
        return false;
    }
    bool SaveChartBitmap(TChart&, const std::string&, int, int) override { return false; }
    bool OpenWithDesktop(const std::string& path, std::function<void()> failedLater) override;
    TSecretStatus ReadSecret(const std::string& name, std::string& value) override;
    TSecretStatus WriteSecret(const std::string& name, const std::string& value) override;
    std::string UserDataDir() override { return DataDir; }
    std::string UserConfigDir() override { return ConfigDir; }
    std::string HomeDir() override { return Home; }
    std::string DocumentsDir() override { return Documents; }
    std::string ProgramDir() override { return ProgDir; }
    char DecimalSeparator() override { return DecimalSep; }

    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back().Text; }

private:
    struct TUiQueue;
    std::thread::id FUiThread;
    std::shared_ptr<TUiQueue> FQueue;  // shared with waiting callers, so it outlives the host for them
};
