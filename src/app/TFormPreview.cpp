#include "app/TFormPreview.h"

TFormPreview::TFormPreview() {
    FRoot = Make<TPanel>(nullptr, "FormPreview");
    FRoot->Layout = TLayoutKind::Horizontal;
    FRoot->Width = DesignWidth;
    FRoot->Height = DesignHeight;

    LeftPanel = Make<TPanel>(FRoot, "LeftPanel");
    LeftPanel->Width = 433;
    SplitL = Make<TSplitter>(FRoot, "SplitL");
    CenterPanel = Make<TPanel>(FRoot, "CenterPanel");
    TopPanel = Make<TPanel>(CenterPanel, "TopPanel");
    TopPanel->Layout = TLayoutKind::Horizontal;
    TopPanel->Width = 1088;
    TopPanel->Height = 120;
    MidPanel = Make<TPanel>(CenterPanel, "MidPanel");
    sbPSCharts = Make<TScrollBox>(MidPanel, "sbPSCharts");
    SplitR = Make<TSplitter>(FRoot, "SplitR");
    SplitR->Width = 6;
    RightPanel = Make<TPanel>(FRoot, "RightPanel");
    RightPanel->Width = 360;
    StatusBar = Make<TStatusBar>(FRoot, "StatusBar");

    CreateLeftPanel(LeftPanel);
    CreateTopPanel(TopPanel);
    CreateChartStack(sbPSCharts);
    CreateRightPanel(RightPanel);

    tmPlay = Make<TTimer>("tmPlay");
    tmPlay->SetInterval(30);
    tmPlay->SetEnabled(false);

    ApplyHints();
    WatchSettings();
    WatchNumericEdits();
}

void TFormPreview::WatchSettings() {
    for (const auto& c : FComponents) {
        auto* ctl = dynamic_cast<TControl*>(c.get());
        if (!ctl || dynamic_cast<TChart*>(ctl)) continue;
        ctl->AddObserver([this](TControl&, TProp p) {
            if (p == TProp::Text || p == TProp::Checked || p == TProp::ItemIndex || p == TProp::ActivePage ||
                p == TProp::Items)
                ++FUiVersion;
        });
    }
}

TFormPreview::~TFormPreview() = default;

TComponent* TFormPreview::FindComponent(const std::string& name) const {
    for (const auto& c : FComponents)
        if (c->Name() == name) return c.get();
    return nullptr;
}

int TFormPreview::ActivePSCount() const {
    int n = 0;
    for (auto* cb : cbPSEnable)
        if (cb && cb->Checked()) ++n;
    return n == 0 ? 4 : n;
}

TEdit* TFormPreview::MakeSetting(TWinControl* parent, const std::string& name, const std::string& caption,
                                 const std::string& startText, TLabel** label, const std::string& labelName) {
    auto* l = Make<TLabel>(parent, labelName.empty() ? "lbl_" + name : labelName);
    l->SetCaption(caption);
    if (label) *label = l;
    auto* e = Make<TEdit>(parent, name);
    e->SetText(startText);
    l->FocusControl = e;
    e->Numeric = true;  // the few text settings say otherwise where they are made
    return e;
}

TComboBox* TFormPreview::MakeChoice(TWinControl* parent, const std::string& name, const std::string& caption,
                                    TLabel** label, const std::string& labelName) {
    auto* l = Make<TLabel>(parent, labelName.empty() ? "lbl_" + name : labelName);
    l->SetCaption(caption);
    if (label) *label = l;
    return Make<TComboBox>(parent, name);
}

TButton* TFormPreview::MakeButton(TWinControl* parent, const std::string& name, const std::string& caption) {
    auto* b = Make<TButton>(parent, name);
    b->SetCaption(caption);
    return b;
}

TChartSeries* TFormPreview::MakeSeries(TChart* ch, const std::string& name, const std::string& title,
                                       TColor color, TSeriesKind kind) {
    TChartSeries* s = ch->AddSeries(name, kind);
    s->Title = title;
    s->Color = color;
    return s;
}
