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

// A small modal form: a prompt, labelled one-line fields and a note under them. When the
// user confirms, Check (when set) judges the values; a non-empty answer is shown in the form,
// which stays open with the values as typed.
struct TFormField {
    std::string Label, Value;
    bool Password = false;    // masked input
    std::string Placeholder;  // shown while the field is empty
};
struct TInputForm {
    std::string Caption, Prompt, Note;
    std::vector<TFormField> Fields;
    std::function<std::string(const std::vector<TFormField>&)> Check;
};

// The desktop's secret store (a Secret Service keyring). NotFound: the store answered and
// holds no such entry; Unavailable: no store could be reached (or it refused the write).
enum class TSecretStatus { Ok, NotFound, Unavailable };

class Host {
public:
    virtual ~Host() = default;

    // Message boxes; returns the button pressed.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) = 0;
    void ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::Information, mbOK); }
    // One-line text input; false when cancelled. `password` masks the input.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                            bool password = false) = 0;
    // The form above; false when cancelled (the fields then keep what they were given).
    virtual bool ExecuteInputForm(TInputForm& form) = 0;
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
    // Opens a file with the desktop's default handler. False when no handler can be started;
    // when the handler starts but then reports a failure, failedLater runs on the UI thread.
    virtual bool OpenWithDesktop(const std::string& path, std::function<void()> failedLater) = 0;

    // Secrets by name, in this program's own part of the desktop keyring. Blocks until the
    // store answers. A secret's value never goes to a log or an error text.
    virtual TSecretStatus ReadSecret(const std::string& name, std::string& value) = 0;
    virtual TSecretStatus WriteSecret(const std::string& name, const std::string& value) = 0;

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
