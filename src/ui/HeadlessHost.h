#pragma once
// A Host without a screen: message boxes are recorded, dialogs and input boxes answer from
// scripted replies, the clock is set by hand. Tests drive the window through it; a batch
// tool can use it as is.
#include <deque>
#include <string>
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
    std::deque<std::string> OpenReplies;      // file names; empty queue = cancel
    std::deque<std::string> SaveReplies;
    std::vector<std::string> OpenedWithDesktop;
    std::vector<TAboutInfo> AboutShown;
    uint64_t NowMs = 0;
    int ProcessMessagesCalls = 0;
    bool Busy = false;
    char DecimalSep = '.';
    std::string DataDir, ConfigDir, Home, Documents, ProgDir;

    int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                    bool password) override;
    bool ExecuteOpenDialog(TOpenDialog& dlg) override;
    bool ExecuteSaveDialog(TSaveDialog& dlg) override;
    void ShowAboutBox(const TAboutInfo& about) override { AboutShown.push_back(about); }
    void SetBusyCursor(bool busy) override { Busy = busy; }
    void ProcessMessages() override { ++ProcessMessagesCalls; }
    void RunOnUiThreadAndWait(const std::function<void()>& fn) override { fn(); }
    uint64_t TickCountMs() override { return NowMs; }
    // No renderer without a screen toolkit: report "no picture".
    bool DrawChart(TChart&, int, int, std::vector<uint8_t>& rgb) override {
        rgb.clear();
        return false;
    }
    bool SaveChartBitmap(TChart&, const std::string&, int, int) override { return false; }
    bool OpenWithDesktop(const std::string& path) override {
        OpenedWithDesktop.push_back(path);
        return true;
    }
    std::string UserDataDir() override { return DataDir; }
    std::string UserConfigDir() override { return ConfigDir; }
    std::string HomeDir() override { return Home; }
    std::string DocumentsDir() override { return Documents; }
    std::string ProgramDir() override { return ProgDir; }
    char DecimalSeparator() override { return DecimalSep; }

    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back().Text; }
};
