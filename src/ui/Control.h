#pragma once
// The headless control model. Controls are plain objects named as the window names them;
// handlers read and write their state, the Qt view mirrors it through observers. The
// handlers rely on these event rules:
//  - setting an edit's text from code fires OnChange (only when the text changes);
//  - setting a track bar's position fires OnChange (only when it changes);
//  - setting a check box's Checked from code fires OnClick (only when it changes);
//  - setting a combo box's ItemIndex or Text from code does NOT fire OnChange;
//  - selecting a page from code does not fire the page control's OnChange.
// The User* methods are what the view (or a test acting as the user) calls.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Strings.h"
#include "ui/Types.h"

using TNotifyEvent = std::function<void()>;

// What changed, for observers.
enum class TProp {
    Text, Caption, Items, ItemIndex, Checked, Enabled, Visible, Lines, Position, Range, Hint,
    Color, Font, ActivePage, ReadOnly, Geometry, Chart, Timer, TabDraw, Validation
};

class TWinControl;

class TComponent {
public:
    explicit TComponent(std::string name) : FName(std::move(name)) {}
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    const std::string& Name() const { return FName; }
    virtual const char* ClassName() const = 0;
    int Tag = 0;

private:
    std::string FName;
};

// How a container arranges its children (the view reads this; positions are free).
enum class TLayoutKind {
    Vertical,    // children stacked top to bottom
    Horizontal,  // children side by side
    Grid,        // children fill rows of `Columns` cells, left to right
};

class TControl : public TComponent {
public:
    using Observer = std::function<void(TControl&, TProp)>;

    TControl(TWinControl* parent, std::string name);

    TWinControl* Parent() const { return FParent; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { SetProp(FEnabled, v, TProp::Enabled); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { SetProp(FVisible, v, TProp::Visible); }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v) { SetProp(FHint, v, TProp::Hint); }
    bool ShowHint = false;

    TColor Color() const { return FColor; }
    void SetColor(TColor c) { SetProp(FColor, c, TProp::Color); }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& f) { SetProp(FFont, f, TProp::Font); }
    void SetFontColor(TColor c) { TFont f = FFont; f.Color = c; SetFont(f); }

    // Preferred size in pixels (0 = let the layout decide).
    int Width = 0, Height = 0;
    // In a Grid parent: how many cells this control spans.
    int ColumnSpan = 1;

    int AddObserver(Observer o);
    void RemoveObserver(int id);
    // Tells observers that a property changed (also used after direct field edits).
    void Notify(TProp p);
    // Repaint request (no state change).
    void Invalidate() { Notify(TProp::Geometry); }

protected:
    template <typename T>
    void SetProp(T& field, const T& v, TProp p) {
        if (field == v) return;
        field = v;
        Notify(p);
    }
    static void Fire(const TNotifyEvent& e) {
        if (e) e();
    }

private:
    TWinControl* FParent;
    bool FEnabled = true, FVisible = true;
    std::string FHint;
    TColor FColor = clDefault;
    TFont FFont;
    std::vector<std::pair<int, Observer>> FObservers;
    int FNextObserver = 1;
};

// A control that holds other controls (panels, group boxes, tab sheets, scroll boxes).
class TWinControl : public TControl {
public:
    using TControl::TControl;
    const std::vector<TControl*>& Controls() const { return FChildren; }
    void AddChild(TControl* c) { FChildren.push_back(c); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { SetProp(FCaption, v, TProp::Caption); }

    TLayoutKind Layout = TLayoutKind::Vertical;
    int Columns = 2;

private:
    std::vector<TControl*> FChildren;
    std::string FCaption;
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TPanel"; }
};

class TGroupBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TGroupBox"; }
};

// Scrolls its content when it does not fit (chart stack, small screens).
class TScrollBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TScrollBox"; }
};

class TSplitter : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TSplitter"; }
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TLabel"; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { SetProp(FCaption, v, TProp::Caption); }
    // The control this label names (its caption is how messages refer to that control).
    TControl* FocusControl = nullptr;

private:
    std::string FCaption;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TButton"; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { SetProp(FCaption, v, TProp::Caption); }
    TNotifyEvent OnClick;
    // Fires OnClick (from code or from the view).
    void Click() { Fire(OnClick); }

private:
    std::string FCaption;
};

class TEdit : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TEdit"; }
    // The value in force: what every reader gets. It is the shown text, except while a
    // range check holds an earlier value (see Hold).
    const std::string& Text() const { return FHeld ? FHeldText : FText; }
    // What the edit shows (and the user typed), in force or not.
    const std::string& ShownText() const { return FText; }
    void SetText(const std::string& v) { ChangeText(v, false); }  // fires OnChange when the text changes
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { SetProp(FReadOnly, v, TProp::ReadOnly); }
    // OnUserChange follows OnChange when the text came from the user rather than from code.
    TNotifyEvent OnChange, OnExit, OnUserChange;
    void UserSetText(const std::string& v) {
        ChangeText(v, true);
        Fire(OnUserChange);
    }
    void UserExit() { Fire(OnExit); }
    // The shown text came from the user (typed, or restored as typed), not from the program.
    bool TypedByUser() const { return FTypedByUser; }

    // The edit holds a number: text that does not read as one is marked invalid.
    bool Numeric = false;
    // Inline validation: a non-empty message marks the text as invalid (the view frames
    // the edit and shows the message); an empty one clears the mark and any hold.
    bool Invalid() const { return !FInvalidMessage.empty(); }
    const std::string& InvalidMessage() const { return FInvalidMessage; }
    void SetInvalidMessage(const std::string& msg);
    // Marks the shown text invalid and puts `inForce` (an earlier text that passed the
    // check) in force instead: called by a check while the new text is being announced. A
    // later text, or clearing the mark, ends the hold.
    void Hold(const std::string& msg, const std::string& inForce);
    bool Held() const { return FHeld; }

private:
    void ChangeText(const std::string& v, bool byUser);
    std::string FText;
    bool FReadOnly = false;
    bool FTypedByUser = false;
    std::string FInvalidMessage;
    // The value in force while the shown text is held back.
    bool FHeld = false;
    std::string FHeldText;
};

enum class TComboStyle { DropDown, DropDownList };

class TComboBox : public TControl {
public:
    TComboBox(TWinControl* parent, std::string name);
    const char* ClassName() const override { return "TComboBox"; }
    TStrings& Items() { return FItems; }
    const TStrings& Items() const { return FItems; }
    int ItemIndex() const { return FItemIndex; }
    // Does not fire OnChange.
    void SetItemIndex(int i);
    const std::string& Text() const { return FText; }
    // Does not fire OnChange; selects the item with exactly that text, if any.
    void SetText(const std::string& v);
    TComboStyle Style = TComboStyle::DropDown;
    // Offers the matching items while the user types (the typed text stays as typed).
    bool AutoComplete = false;
    TNotifyEvent OnChange, OnExit;

    void UserSelect(int i) { SetItemIndex(i); Fire(OnChange); }
    void UserSetText(const std::string& v) { SetText(v); Fire(OnChange); }

private:
    TStrings FItems;
    int FItemIndex = -1;
    std::string FText;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TCheckBox"; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { SetProp(FCaption, v, TProp::Caption); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);  // fires OnClick when the state changes
    TNotifyEvent OnClick;
    void UserClick() { SetChecked(!FChecked); }

private:
    std::string FCaption;
    bool FChecked = false;
};

class TMemo : public TControl {
public:
    TMemo(TWinControl* parent, std::string name);
    const char* ClassName() const override { return "TMemo"; }
    TStrings& Lines() { return FLines; }
    const TStrings& Lines() const { return FLines; }
    std::string Text() const { return FLines.Text(); }
    void SetText(const std::string& v) { FLines.SetText(v); }
    bool ReadOnly = true;
    // Always shows a vertical scroll bar; without it one appears when the text is longer
    // than the box.
    bool VerticalScrollBar = true;
    // Long lines wrap at the box's edge; off for column-aligned reports, whose long lines
    // scroll sideways instead of breaking the columns.
    bool WordWrap = true;

    // The line to bring to the top of the view (EndLine: the last line). Replacing the text
    // (Clear, Assign, SetText) asks for the first line; appending asks for nothing, so the
    // view stays where the user left it. Every request moves ScrollSerial on.
    static constexpr int EndLine = -1;
    int TopLine() const { return FTopLine; }
    uint64_t ScrollSerial() const { return FScrollSerial; }
    void ScrollTo(int line);
    void ScrollToEnd() { ScrollTo(EndLine); }

private:
    TStrings FLines;
    int FTopLine = 0;
    uint64_t FScrollSerial = 0;
};

// One line of text at the bottom of the window.
class TStatusBar : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TStatusBar"; }
    const std::string& SimpleText() const { return FText; }
    void SetSimpleText(const std::string& v) { SetProp(FText, v, TProp::Caption); }

private:
    std::string FText;
};

class TTrackBar : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TTrackBar"; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetRange(int mn, int mx);                 // keeps the position inside
    void SetPosition(int p);                       // clamped; fires OnChange when it changes
    int Frequency = 1;
    TNotifyEvent OnChange;
    void UserSetPosition(int p) { SetPosition(p); }

private:
    int FMin = 0, FMax = 10, FPosition = 0;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    TTabSheet(TPageControl* owner, std::string name, std::string caption);
    const char* ClassName() const override { return "TTabSheet"; }
    TPageControl* PageControl() const { return FOwner; }
    int PageIndex() const;

private:
    TPageControl* FOwner;
};

class TCanvas;

class TPageControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TPageControl"; }
    int PageCount() const { return int(FPages.size()); }
    TTabSheet* Pages(int i) const { return FPages.at(size_t(i)); }
    TTabSheet* ActivePage() const { return FActive >= 0 ? FPages[size_t(FActive)] : nullptr; }
    int ActivePageIndex() const { return FActive; }
    // From code: no OnChange.
    void SetActivePage(TTabSheet* p);
    void SetActivePageIndex(int i);
    TNotifyEvent OnChange;
    void UserSelectPage(int i) { SetActivePageIndex(i); Fire(OnChange); }

    // Owner-drawn tabs: the view calls OnDrawTab for each tab with a canvas over its rectangle.
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool v) { SetProp(FOwnerDraw, v, TProp::TabDraw); }
    std::function<void(TCanvas& canvas, int tabIndex, const TRect& rect, bool active)> OnDrawTab;
    // Asks the view to repaint the tab row.
    void RepaintTabs() { Notify(TProp::TabDraw); }

    void RegisterPage(TTabSheet* p);

private:
    std::vector<TTabSheet*> FPages;
    int FActive = -1;
    bool FOwnerDraw = false;
};

// Drawing surface handed to owner-draw handlers.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual void FillRect(const TRect& r, TColor c) = 0;
    // Draws one line of text centred in r.
    virtual void TextCentered(const TRect& r, const std::string& text, const TFont& font) = 0;
};

class TTimer : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TTimer"; }
    int Interval() const { return FInterval; }
    void SetInterval(int ms);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    TNotifyEvent OnTimer;
    // One tick (the view's QTimer, or a test).
    void Fire() {
        if (OnTimer) OnTimer();
    }
    std::function<void()> OnStateChange;  // for the view

private:
    int FInterval = 1000;
    bool FEnabled = false;
};

// File dialogs: plain settings; the Host executes them.
class TFileDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string FileName, InitialDir, Filter, DefaultExt, Title;
    int FilterIndex = 1;
};

class TOpenDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    const char* ClassName() const override { return "TOpenDialog"; }
};

class TSaveDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    const char* ClassName() const override { return "TSaveDialog"; }
    bool OverwritePrompt = true;
};
