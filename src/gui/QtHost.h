#pragma once
// The Host of the desktop program: Qt dialogs, cursor, event processing, UI-thread calls,
// chart pictures, desktop services and the XDG folders.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/Host.h"

// "Text|*.a;*.b|Text2|*.*" (the desktop filter form) to Qt name filters
// ("Text (*.a *.b)", "Text2 (*)"). A description that already ends in a pattern list in
// parentheses is not repeated.
QStringList DesktopFilterToQt(const std::string& filter);

class QtHost : public Host {
public:
    QtHost() = default;
    // Parent of the dialogs (the main window); may stay unset.
    void SetMainWindow(QWidget* w) { FMainWindow = w; }

    int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                    bool password) override;
    bool ExecuteInputForm(TInputForm& form) override;
    bool ExecuteOpenDialog(TOpenDialog& dlg) override;
    bool ExecuteSaveDialog(TSaveDialog& dlg) override;
    void ShowAboutBox(const TAboutInfo& about) override;

    void SetBusyCursor(bool busy) override;
    void ProcessMessages() override;
    void RunOnUiThreadAndWait(const std::function<void()>& fn) override;
    uint64_t TickCountMs() override;

    bool DrawChart(TChart& chart, int w, int h, std::vector<uint8_t>& rgb) override;
    bool SaveChartBitmap(TChart& chart, const std::string& path, int w, int h) override;
    bool OpenWithDesktop(const std::string& path, std::function<void()> failedLater) override;
    TSecretStatus ReadSecret(const std::string& name, std::string& value) override;
    TSecretStatus WriteSecret(const std::string& name, const std::string& value) override;

    std::string UserDataDir() override;
    std::string UserConfigDir() override;
    std::string HomeDir() override;
    std::string DocumentsDir() override;
    std::string ProgramDir() override;
    char DecimalSeparator() override;

protected:
    QWidget* DialogParent() const;

private:
    QPointer<QWidget> FMainWindow;
    int FBusyDepth = 0;
};
