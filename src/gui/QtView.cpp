#include "gui/QtView.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/TFormPreview.h"
#include "gui/CaptionLabel.h"
#include "gui/ControlWidgets.h"
#include "gui/PageWidget.h"
#include "gui/QtConvert.h"
#include "gui/WindowFilter.h"
#include "gui/WrapLayout.h"
#include "ui/Application.h"

namespace {
constexpr int kMargin = 4, kSpacing = 4, kSplitterWidth = 6;

bool GrowsVertically(const TControl& c) {
    return dynamic_cast<const TChart*>(&c) || dynamic_cast<const TMemo*>(&c);
}

// A side-by-side container wraps its children into rows of its height; its own height is
// that of the rows it needs.
bool Wraps(const TControl& c) {
    auto* wc = dynamic_cast<const TWinControl*>(&c);
    return wc && wc->Layout == TLayoutKind::Horizontal;
}

QScrollArea* MakeScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return area;
}
}  // namespace

TQtView::TQtView(TFormPreview& form) : FForm(form) {
    FWindow.reset(BuildRoot());
    FWindow->setWindowTitle(QStr(FForm.Caption));
    new TWindowFilter(FForm, FWindow.get());
    BindTimers();
}

TQtView::~TQtView() {
    // The model may outlive the window: detach every observer and timer callback first.
    FBindings.Release();
    for (auto& [timer, qt] : FTimers) timer->OnStateChange = nullptr;
    FWindow.reset();
}

QWidget* TQtView::Widget(const std::string& name) const {
    const QString n = QStr(name);
    if (FWindow->objectName() == n) return FWindow.get();
    return FWindow->findChild<QWidget*>(n);
}

QTimer* TQtView::TimerFor(const TTimer* t) const {
    for (const auto& [timer, qt] : FTimers)
        if (timer == t) return qt;
    return nullptr;
}

QWidget* TQtView::BuildRoot() {
    TPanel& root = *FForm.Root();
    auto* window = new QWidget(nullptr);
    FBindings.Bind(root, window);
    // The areas side by side, the status bar below them.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Horizontal, window);
    splitter->setObjectName(QStringLiteral("AreaSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(kSplitterWidth);
    layout->addWidget(splitter, 1);

    // Areas with a width keep it and scroll their content on small screens; the others share
    // the rest. A splitter control names the handle in front of the next area.
    QList<int> sizes;
    std::vector<bool> stretches;
    int fixedWidth = 0;
    std::vector<const TSplitter*> handleNames;
    const TSplitter* pendingSplitter = nullptr;
    TStatusBar* statusBar = nullptr;
    for (TControl* child : root.Controls()) {
        if (auto* sp = dynamic_cast<TSplitter*>(child)) {
            pendingSplitter = sp;
            continue;
        }
        if (auto* sb = dynamic_cast<TStatusBar*>(child)) {
            statusBar = sb;
            continue;
        }
        QWidget* area = nullptr;
        if (child->Width > 0) {
            // A side panel scrolls up and down on small screens; its content fits its width
            // (captions wrap), so it never needs a sideways scroll bar.
            QScrollArea* scroll = MakeScrollArea(splitter);
            scroll->setWidget(Build(*child, nullptr));
            scroll->setMinimumWidth(120);
            area = scroll;
        } else {
            area = Build(*child, splitter);
        }
        splitter->addWidget(area);
        splitter->setStretchFactor(splitter->count() - 1, child->Width > 0 ? 0 : 1);
        sizes << child->Width;
        stretches.push_back(child->Width <= 0);
        fixedWidth += std::max(0, child->Width);
        if (splitter->count() > 1) handleNames.push_back(pendingSplitter);
        pendingSplitter = nullptr;
    }
    for (int i = 1; i < splitter->count(); ++i) {
        const TSplitter* sp = handleNames[size_t(i - 1)];
        if (!sp) continue;
        QWidget* handle = splitter->handle(i);
        FBindings.Bind(*const_cast<TSplitter*>(sp), handle);
    }
    const int nStretch = int(std::count(stretches.begin(), stretches.end(), true));
    const int rest = root.Width - fixedWidth - kSplitterWidth * (splitter->count() - 1);
    for (int i = 0; i < sizes.size(); ++i)
        if (stretches[size_t(i)]) sizes[i] = std::max(200, nStretch ? rest / nStretch : rest);
    splitter->setSizes(sizes);
    if (statusBar) layout->addWidget(Build(*statusBar, window));
    return window;
}

QWidget* TQtView::Build(TControl& c, QWidget* parent) {
    if (QWidget* w = CreateControlWidget(c, parent, FBindings)) return w;
    if (auto* pc = dynamic_cast<TPageControl*>(&c)) return BuildPageControl(*pc, parent);
    if (auto* sb = dynamic_cast<TScrollBox*>(&c)) return BuildScrollBox(*sb, parent);
    if (auto* wc = dynamic_cast<TWinControl*>(&c)) return BuildContainer(*wc, parent);
    return nullptr;  // splitters are arranged by the parent
}

QWidget* TQtView::BuildContainer(TWinControl& c, QWidget* parent) {
    QWidget* w = nullptr;
    if (dynamic_cast<TGroupBox*>(&c)) {
        auto* g = new QGroupBox(QStr(c.Caption()), parent);
        w = g;
        FBindings.Bind(c, w, [g, &c](TProp p) {
            if (p == TProp::Caption) g->setTitle(QStr(c.Caption()));
        });
    } else {
        w = new QWidget(parent);
        FBindings.Bind(c, w);
    }
    FillLayout(c, w);
    return w;
}

QWidget* TQtView::BuildScrollBox(TWinControl& c, QWidget* parent) {
    QScrollArea* area = MakeScrollArea(parent);
    auto* inner = new QWidget;
    inner->setObjectName(QStr(c.Name() + "_content"));
    FillLayout(c, inner);
    area->setWidget(inner);
    FBindings.Bind(c, area);
    return area;
}

QWidget* TQtView::BuildPageControl(TPageControl& pc, QWidget* parent) {
    auto* tabs = new TPageWidget(pc, parent);
    // The page row takes its height from its pages, the charts and memos take the rest.
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    {
        QSignalBlocker block(tabs);
        for (int i = 0; i < pc.PageCount(); ++i) {
            TTabSheet& sheet = *pc.Pages(i);
            auto* page = new QWidget;
            page->setObjectName(QStr(sheet.Name()));
            FillLayout(sheet, page);
            tabs->addTab(page, QStr(sheet.Caption()));
            tabs->setTabVisible(i, sheet.Visible());
            // A tab sheet's caption and visibility belong to the tab, not to the page widget.
            FBindings.Bind(
                sheet, page,
                [tabs, page, &sheet](TProp p) {
                    const int idx = tabs->indexOf(page);
                    if (idx < 0) return;
                    if (p == TProp::Caption) tabs->setTabText(idx, QStr(sheet.Caption()));
                    else if (p == TProp::Visible) tabs->setTabVisible(idx, sheet.Visible());
                },
                true);
        }
        tabs->setCurrentIndex(pc.ActivePageIndex());
    }
    FBindings.Bind(pc, tabs, [tabs, &pc](TProp p) {
        if (p == TProp::ActivePage) {
            QSignalBlocker block(tabs);
            tabs->setCurrentIndex(pc.ActivePageIndex());
        } else if (p == TProp::TabDraw) {
            tabs->tabBar()->update();
        }
    });
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, &pc](int i) {
        if (i < 0) return;
        Application().Dispatch([&] { pc.UserSelectPage(i); });
        if (tabs->currentIndex() != pc.ActivePageIndex() && pc.ActivePageIndex() >= 0) {
            QSignalBlocker block(tabs);
            tabs->setCurrentIndex(pc.ActivePageIndex());
        }
        // Owner-drawn tabs depend on which one is active.
        tabs->tabBar()->update();
    });
    return tabs;
}

void TQtView::FillLayout(TWinControl& c, QWidget* w) {
    QLayout* layout = nullptr;
    QGridLayout* grid = nullptr;
    QBoxLayout* box = nullptr;
    switch (c.Layout) {
        case TLayoutKind::Grid: layout = grid = new QGridLayout(w); break;
        case TLayoutKind::Horizontal:
            layout = new TWrapLayout(w, c.Height > 0 ? c.Height - 2 * kMargin : 0);
            break;
        case TLayoutKind::Vertical: layout = box = new QVBoxLayout(w); break;
    }
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);

    const int columns = std::max(1, c.Columns);
    int row = 0, col = 0;
    for (TControl* child : c.Controls()) {
        QWidget* cw = Build(*child, w);
        if (!cw) continue;
        if (!GrowsVertically(*child) && !Wraps(*child) && child->Height > 0 && c.Layout != TLayoutKind::Horizontal)
            cw->setFixedHeight(child->Height);
        if (child->Width > 0 && c.Layout == TLayoutKind::Horizontal) {
            // Its width when there is room; on a small screen it gives up to its content's
            // minimum so the neighbours (the statistics memos) keep a readable width.
            cw->setMaximumWidth(child->Width);
            cw->setSizePolicy(QSizePolicy::Maximum, cw->sizePolicy().verticalPolicy());
        }
        if (!grid && !box) {
            layout->addWidget(cw);
            continue;
        }
        if (auto* caption = dynamic_cast<TCaptionLabel*>(cw))
            caption->SetFullRow(box || (grid && std::clamp(child->ColumnSpan, 1, columns) == columns));
        if (grid) {
            const int span = std::clamp(child->ColumnSpan, 1, columns);
            if (col + span > columns) {
                ++row;
                col = 0;
            }
            grid->addWidget(cw, row, col, 1, span);
            col += span;
            if (col >= columns) {
                ++row;
                col = 0;
            }
        } else {
            box->addWidget(cw);
        }
    }
    if (grid) {
        // Label/field pairs: the fields take the width. Odd column counts are button rows.
        for (int i = 0; i < columns; ++i) grid->setColumnStretch(i, columns % 2 == 0 ? (i % 2) : 1);
    }
    // Without a chart or memo to take spare height, rows stay packed at the top. (A trailing
    // stretch would instead make the container claim spare height from its neighbours.)
    if (c.Layout != TLayoutKind::Horizontal && !(layout->expandingDirections() & Qt::Vertical))
        layout->setAlignment(Qt::AlignTop);
}

void TQtView::BindTimers() {
    for (const auto& comp : FForm.Components()) {
        auto* timer = dynamic_cast<TTimer*>(comp.get());
        if (!timer) continue;
        auto* qt = new QTimer(FWindow.get());
        qt->setObjectName(QStr(timer->Name()));
        qt->setTimerType(Qt::PreciseTimer);
        auto apply = [qt, timer] {
            if (timer->Enabled() && timer->Interval() > 0) qt->start(timer->Interval());
            else qt->stop();
        };
        apply();
        timer->OnStateChange = apply;
        QObject::connect(qt, &QTimer::timeout, qt, [timer] { Application().Dispatch([timer] { timer->Fire(); }); });
        FTimers.emplace_back(timer, qt);
    }
}

void TQtView::Show() {
    QSize size(TFormPreview::DesignWidth, TFormPreview::DesignHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = size.boundedTo(avail.size());
        FWindow->resize(size);
        FWindow->move(avail.topLeft());
    } else {
        FWindow->resize(size);
    }
    FWindow->show();
}
