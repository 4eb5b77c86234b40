#pragma once
// The one way the control model reaches the outside world. The Qt layer implements it;
// tests and batch tools use THeadlessHost.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TChart;
class TOpenDialog;
class TSaveDialog;

enum class TMsgDlgType { Information, Warning, Error, Confirmation };
enum TMsgDlgBtn : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The About window: a fixed-size dialog with the product's name, version, a short
// description and a "Close" button.
struct TAboutInfo {
    std::string Title, Product, Version, Description;
    int Width = 440, Height = 320;
};

class Host {
public:
    virtual ~Host() = default;

    // Message boxes; returns the button pressed.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) = 0;
    void ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::Information, mbOK); }
    // One-line text input; false when cancelled. `password` masks the input.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                            bool password = false) = 0;
    virtual bool ExecuteOpenDialog(TOpenDialog& dlg) = 0;
    virtual bool ExecuteSaveDialog(TSaveDialog& dlg) = 0;
    // Modal; returns when the user closes it.
    virtual void ShowAboutBox(const TAboutInfo& about) = 0;

    virtual void SetBusyCursor(bool busy) = 0;
    // Lets the window repaint and handle pending events.
    virtual void ProcessMessages() = 0;
    // Runs fn on the user-interface thread and waits for it (worker threads).
    virtual void RunOnUiThreadAndWait(const std::function<void()>& fn) = 0;

    // Monotonic milliseconds.
    virtual uint64_t TickCountMs() = 0;

    // Draws a chart model into W x H RGB bytes (rows top to bottom, R G B per pixel).
    virtual bool DrawChart(TChart& chart, int w, int h, std::vector<uint8_t>& rgb) = 0;
    // Saves a chart as a Windows bitmap of W x H pixels.
    virtual bool SaveChartBitmap(TChart& chart, const std::string& path, int w, int h) = 0;
    // Opens a file with the desktop's default handler.
    virtual bool OpenWithDesktop(const std::string& path) = 0;

    // Folders: per-user data (XDG data home), config, home, documents, and the program's own.
    virtual std::string UserDataDir() = 0;
    virtual std::string UserConfigDir() = 0;
    virtual std::string HomeDir() = 0;
    virtual std::string DocumentsDir() = 0;
    virtual std::string ProgramDir() = 0;

    virtual char DecimalSeparator() = 0;
};

// Shows the hourglass for its lifetime and restores the cursor on every way out.
class TBusyCursor {
public:
    explicit TBusyCursor(Host& host) : FHost(host) { FHost.SetBusyCursor(true); }
    ~TBusyCursor() { FHost.SetBusyCursor(false); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    Host& FHost;
};
