// The window measured on its real widgets off-screen, at the design client area of a
// 1920x1080 screen and at 1366x768, with a pack applied and the captions a run leaves:
// every chart in view without scrolling on the large screen, no caption cut short, the
// statistics memos wide and the result memos tall enough to read on the small one; and the
// row-wrapping parts (side-by-side panels, many tabs) on their own.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "QtTestApp.h"
#include "app/TFormPreview.h"
#include "gui/ChartWidget.h"
#include "gui/ComboWidget.h"
#include "gui/LookAndFeel.h"
#include "gui/PageWidget.h"
#include "gui/QtView.h"
#include "gui/WrapLayout.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"
#include "support/TestPaths.h"

namespace {
struct ScreenSize {
    int w, h;
};
constexpr ScreenSize kLarge{1885, 1033};  // client area the window is designed for (1920x1080)
constexpr ScreenSize kSmall{1366, 768};

class WindowFit : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        InstallLookAndFeel(400);
        for (const char* sub : {"/prog", "/data", "/config", "/home", "/docs"}) QDir().mkpath(dir.path() + sub);
        host.ProgDir = (dir.path() + "/prog").toStdString();
        host.DataDir = (dir.path() + "/data").toStdString();
        host.ConfigDir = (dir.path() + "/config").toStdString();
        host.Home = (dir.path() + "/home").toStdString();
        host.Documents = (dir.path() + "/docs").toStdString();
        QFile::copy(QString::fromStdString(FixturesDir() + "/packs/curve_packs.json"), dir.path() + "/prog/VehiclePacks.json");
        Application().SetHost(&host);
        form = std::make_unique<TFormPreview>();
        Application().Dispatch([&] { form->FormCreate(); });
        view = std::make_unique<TQtView>(*form);
    }
    void TearDown() override {
        view.reset();
        Application().Dispatch([&] { form->FormDestroy(); });
        form.reset();
        Application().SetHost(nullptr);
    }
    // A pack applied and the longest captions a run writes, at a screen size.
    void ShowAfterARun(ScreenSize s) {
        form->edPackId->SetText("zeta_knee_test");
        Application().Dispatch([&] { form->btnApplyPack->Click(); });
        // The template indicator shown as well: the tallest the panels get.
        form->lblTemplate->SetCaption("Template: Sample_LFP-Blade_60kWh");
        form->pnTemplate->SetVisible(true);
        form->lblDbg->SetCaption("SimT=3599.0 PSt=3599.0 dt=0.001 steps=5000 Phase2=0");
        form->lblSpeed->SetCaption("Speed: 150x");
        std::vector<std::string> wide(40, std::string(120, '='));
        for (TMemo* m : {form->MemoChargeGain, form->MemoChargeCalc, form->MemoSimStats1, form->MemoSimStats2})
            m->Lines().Assign(wide);
        view->Window()->resize(s.w, s.h);
        view->Window()->show();
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(view->Window(), QPoint(0, 0)), w->size()); }
    // The part of the window a widget can show without anything being scrolled: the
    // window, cut down by the viewport of every scrolling area around it.
    QRect VisibleArea(const QWidget* w) const {
        QRect area = view->Window()->rect();
        for (const QWidget* p = w->parentWidget(); p && p != view->Window(); p = p->parentWidget())
            if (auto* sa = qobject_cast<const QAbstractScrollArea*>(p)) area &= InWindow(sa->viewport());
        return area;
    }
    template <typename W>
    std::vector<W*> Visible() const {
        std::vector<W*> out;
        for (W* w : view->Window()->findChildren<W*>())
            if (w->isVisibleTo(view->Window())) out.push_back(w);
        return out;
    }

    QTemporaryDir dir;
    THeadlessHost host;
    std::unique_ptr<TFormPreview> form;
    std::unique_ptr<TQtView> view;
};

int TextWidth(const QWidget* w, const QString& s) { return QFontMetrics(w->font()).horizontalAdvance(s); }
}  // namespace

TEST_F(WindowFit, EveryChartIsInViewOnTheLargeScreen) {
    ShowAfterARun(kLarge);
    int charts = 0;
    for (const auto& c : form->Components()) {
        auto* ch = dynamic_cast<TChart*>(c.get());
        if (!ch) continue;
        ++charts;
        const QWidget* w = view->WidgetFor(ch);
        ASSERT_NE(w, nullptr) << ch->Name();
        EXPECT_TRUE(w->isVisibleTo(view->Window())) << ch->Name();
        const QRect r = InWindow(w);
        EXPECT_TRUE(VisibleArea(w).contains(r)) << ch->Name() << " at " << r.y() << ".." << r.bottom()
                                                << " shows only " << VisibleArea(w).y() << ".."
                                                << VisibleArea(w).bottom();
    }
    EXPECT_EQ(charts, 10);  // preview, six live charts, temperature, OCV and charge curve
    // Nothing in the three areas needs a scroll bar either way.
    for (QScrollArea* sa : Visible<QScrollArea>()) {
        const std::string what = sa->widget()->objectName().toStdString();
        EXPECT_EQ(sa->verticalScrollBar()->maximum(), 0) << what;
        EXPECT_EQ(sa->horizontalScrollBar()->maximum(), 0) << what;
    }
}

TEST_F(WindowFit, NoCaptionIsCutShortAtEitherSize) {
    for (ScreenSize s : {kLarge, kSmall}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        ShowAfterARun(s);
        for (QLabel* l : Visible<QLabel>()) {
            if (l->text().isEmpty() || !l->objectName().startsWith("lbl", Qt::CaseInsensitive)) continue;
            const std::string name = l->objectName().toStdString();
            if (l->wordWrap()) {
                // Wrapped: tall enough for every line, no word wider than the label.
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name;
                for (const QString& word : l->text().split(' ', Qt::SkipEmptyParts))
                    EXPECT_LE(TextWidth(l, word), l->contentsRect().width()) << name << ": " << word.toStdString();
            } else {
                EXPECT_LE(TextWidth(l, l->text()), l->contentsRect().width()) << name;
            }
        }
        for (QPushButton* b : Visible<QPushButton>())
            EXPECT_LE(TextWidth(b, b->text()), b->width() - 8) << b->objectName().toStdString();

        // Every pattern tab shows its whole caption, inside the tab row, no two overlapping.
        auto* tabs = qobject_cast<QTabWidget*>(view->WidgetFor(form->PcParams));
        auto* bar = dynamic_cast<TOwnerDrawTabBar*>(tabs->tabBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(bar->RowCount(), 1);
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->TabRect(i);
            EXPECT_TRUE(bar->rect().contains(r)) << bar->tabText(i).toStdString();
            EXPECT_GE(r.width(), TextWidth(bar, bar->tabText(i)) + 8) << bar->tabText(i).toStdString();
            for (int k = 0; k < i; ++k) EXPECT_FALSE(r.intersects(bar->TabRect(k))) << i << " " << k;
        }

        // Chart titles fit, or show cut short with the whole title as the tool tip.
        for (const auto& comp : form->Components()) {
            auto* ch = dynamic_cast<TChart*>(comp.get());
            auto* c = ch ? dynamic_cast<TChartWidget*>(view->WidgetFor(ch)) : nullptr;
            if (!c) continue;
            const QString shown = c->Plotter().ShownTitle();
            const QString full = QString::fromStdString(ch->Title());
            EXPECT_LE(QFontMetrics(c->Plotter().ShownTitleFont()).horizontalAdvance(shown), c->width()) << ch->Name();
            if (shown != full) {
                EXPECT_EQ(c->toolTip(), full) << ch->Name();
            }
        }

        // The centre column and its top panel stay inside their area.
        const QRect centre = InWindow(view->WidgetFor(form->CenterPanel));
        for (const TControl* c : form->TopPanel->Controls())
            EXPECT_TRUE(centre.contains(InWindow(view->WidgetFor(c)))) << c->Name();
    }
}

TEST_F(WindowFit, ALongVariantIsElidedAndWhollyInItsToolTip) {
    ShowAfterARun(kLarge);
    form->pcPack->SetActivePage(form->TapPack);
    form->cbVariant->Items().Assign({"4S Performance Battery Plus  2020-2024  93.4 kWh  (Fixture long variant name)"});
    form->cbVariant->SetItemIndex(0);
    Settle();
    auto* combo = dynamic_cast<TComboWidget*>(view->WidgetFor(form->cbVariant));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->TextClipped());
    EXPECT_TRUE(combo->toolTip().startsWith(combo->currentText() + "\n\n"));
    EXPECT_TRUE(combo->toolTip().endsWith("Variant with pack data: kWh, voltage, max rate, BMS parameters."));
    // A short text fits and leaves the hint alone.
    form->cbVariant->Items().Assign({"Base  2024  60 kWh"});
    form->cbVariant->SetItemIndex(0);
    Settle();
    EXPECT_FALSE(combo->TextClipped());
    EXPECT_EQ(combo->toolTip(), "Variant with pack data: kWh, voltage, max rate, BMS parameters.");
}

TEST_F(WindowFit, SmallScreenKeepsTheMemosReadable) {
    ShowAfterARun(kSmall);
    for (const TMemo* m : {form->MemoSimStats1, form->MemoSimStats2}) {
        auto* w = qobject_cast<QPlainTextEdit*>(view->WidgetFor(m));
        const double columns = w->viewport()->width() / QFontMetricsF(w->font()).horizontalAdvance(QLatin1Char('0'));
        EXPECT_GE(columns, 40) << m->Name();
    }
    // The result memos: ten lines with their sideways scroll bar showing.
    for (const TMemo* m : {form->MemoChargeGain, form->MemoChargeCalc}) {
        auto* w = qobject_cast<QPlainTextEdit*>(view->WidgetFor(m));
        ASSERT_TRUE(w->horizontalScrollBar()->isVisible()) << m->Name();
        const int lines = int((w->viewport()->height() - 2 * w->document()->documentMargin()) /
                              QFontMetricsF(w->font()).lineSpacing());
        EXPECT_GE(lines, 10) << m->Name();
    }
}

TEST(WrapLayout, ChildrenWrapIntoRowsOfTheirMinimumWidths) {
    TestApp();
    QWidget panel;
    auto* layout = new TWrapLayout(&panel, 50);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    std::vector<QWidget*> kids;
    for (int minW : {100, 200, 200}) {
        auto* w = new QWidget;
        w->setMinimumWidth(minW);
        w->setSizePolicy(minW == 100 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(w);
        kids.push_back(w);
    }
    panel.show();
    PumpUntil([&] { return kids.back()->isVisible(); }, 2000);
    struct Case {
        int width, rows;
    };
    for (Case c : {Case{600, 1}, Case{520, 1}, Case{519, 2}, Case{310, 2}, Case{309, 3}, Case{50, 3}}) {
        EXPECT_EQ(layout->RowCount(c.width), c.rows) << c.width;
        EXPECT_EQ(layout->heightForWidth(c.width), c.rows * 50 + (c.rows - 1) * 10) << c.width;
    }
    // One row: the fixed child keeps its width, the expanding ones share the rest.
    layout->setGeometry(QRect(0, 0, 600, 50));
    EXPECT_EQ(kids[0]->geometry(), QRect(0, 0, 100, 50));
    EXPECT_EQ(kids[1]->geometry(), QRect(110, 0, 240, 50));
    EXPECT_EQ(kids[2]->geometry(), QRect(360, 0, 240, 50));
    // Two rows: the last child alone on the second, over the whole width.
    layout->setGeometry(QRect(0, 0, 400, 110));
    EXPECT_EQ(kids[1]->geometry(), QRect(110, 0, 290, 50));
    EXPECT_EQ(kids[2]->geometry(), QRect(0, 60, 400, 50));
    // A hidden child takes no room.
    kids[1]->hide();
    EXPECT_EQ(layout->RowCount(400), 1);
}
