// What the window shows, checked on the real widgets off-screen at the small screen size:
// memos open at their first line, long captions wrap without squeezing their edits, short
// charts keep their axis labels apart, the time axis follows the user's zoom until a
// double-click, inline validation, the status bar, and the page list of the pattern tabs.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "QtTestApp.h"
#include "app/TFormPreview.h"
#include "gui/ChartWidget.h"
#include "gui/LookAndFeel.h"
#include "gui/QtView.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"
#include "support/TestPaths.h"

namespace {
class Presentation : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        InstallLookAndFeel(400);
        // A pack catalogue beside the program, so Apply Pack finds a pack.
        host.ProgDir = dir.path().toStdString();
        QFile::copy(QString::fromStdString(FixturesDir() + "/packs/window_packs.json"), dir.path() + "/VehiclePacks.json");
        host.DataDir = (dir.path() + "/data").toStdString();
        Application().SetHost(&host);
        form = std::make_unique<TFormPreview>();
        Application().Dispatch([&] { form->FormCreate(); });
        view = std::make_unique<TQtView>(*form);
        view->Window()->resize(1366, 768);
        view->Window()->show();
        Settle();
    }
    void TearDown() override {
        view.reset();
        Application().Dispatch([&] { form->FormDestroy(); });
        form.reset();
        Application().SetHost(nullptr);
    }
    static void Settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    template <typename W>
    W* Get(const TControl* c) {
        W* w = dynamic_cast<W*>(view->WidgetFor(c));
        EXPECT_NE(w, nullptr) << c->Name();
        return w;
    }
    QTemporaryDir dir;
    THeadlessHost host;
    std::unique_ptr<TFormPreview> form;
    std::unique_ptr<TQtView> view;
};

// Pixel distance between neighbouring tick labels must leave room for the labels.
void ExpectLabelsApart(QCPAxis* axis, const char* what) {
    SCOPED_TRACE(what);
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 2) << "an axis with a single label says little";
    const QFontMetrics fm(axis->tickLabelFont());
    for (int i = 1; i < ticks.size(); ++i) {
        const double gap = std::fabs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]));
        const double need = axis->orientation() == Qt::Vertical
                                ? fm.height()
                                : (fm.horizontalAdvance(labels[i]) + fm.horizontalAdvance(labels[i - 1])) / 2.0;
        EXPECT_GE(gap, need) << labels[i - 1].toStdString() << " / " << labels[i].toStdString();
    }
}
}  // namespace

TEST_F(Presentation, LongCaptionsWrapBesideTheirEdits) {
    form->edPackId->SetText("zeta_hauler_max");
    Application().Dispatch([&] { form->btnApplyPack->Click(); });
    ASSERT_EQ(form->lblIStep->Caption(), "I Step (min,A;...)  <- per-PS avg target");
    form->LblI_Limit_Max->SetCaption(
        "I-max: 82A  |  ! BMS: Duration 500ms < safe 750ms -- suggest Scale Max <= 98A (1.2C)");
    Settle();
    for (const TLabel* l : {form->lblIStep, form->LblI_Limit_Max}) {
        SCOPED_TRACE(l->Name());
        auto* label = Get<QLabel>(l);
        // Tall enough for every wrapped line, and the edit beside it keeps a usable width.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_GT(label->heightForWidth(label->width()), QFontMetrics(label->font()).height());
    }
    for (const TEdit* e : {form->edtIStep, form->EdClampMax}) EXPECT_GE(view->WidgetFor(e)->width(), 150) << e->Name();
    // No sideways scroll bar over the panel.
    auto* area = qobject_cast<QScrollArea*>(view->WidgetFor(form->LeftPanel)->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

TEST_F(Presentation, MemosOpenAtTheirFirstLine) {
    auto* memo = Get<QPlainTextEdit>(form->MemoChargeCalc);
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i) lines.push_back("line " + std::to_string(i));
    form->MemoChargeCalc->Lines().Assign(lines);
    PumpUntil([&] { return memo->blockCount() == 80; }, 2000);
    Settle();
    QScrollBar* bar = memo->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    // The user scrolls; appending a line leaves the view alone; a rewrite starts at the top.
    bar->setValue(10);
    form->MemoChargeCalc->Lines().Add("more");
    PumpUntil([&] { return memo->blockCount() == 81; }, 2000);
    EXPECT_EQ(bar->value(), 10);
    form->MemoChargeCalc->Lines().Assign(lines);
    PumpUntil([&] { return memo->blockCount() == 80; }, 2000);
    EXPECT_EQ(bar->value(), 0);

    // A memo without a permanent scroll bar shows one once its text runs past the box.
    auto* status = Get<QPlainTextEdit>(form->MemoAIStatus);
    form->MemoAIStatus->Lines().Assign(lines);
    PumpUntil([&] { return status->blockCount() == 80; }, 2000);
    Settle();
    EXPECT_TRUE(status->verticalScrollBar()->isVisible());
    EXPECT_EQ(status->verticalScrollBar()->value(), 0);
    // The statistics tables scroll sideways instead of wrapping.
    EXPECT_EQ(Get<QPlainTextEdit>(form->MemoSimStats1)->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(Presentation, ShortChartsKeepTheirLabelsApart) {
    // A source chart (130 px) as a run leaves it: currents 0..10 A, voltage axis of a 348 V
    // pack, a 30 s time window; and the temperature chart.
    form->serPS1_I->SetData({600, 615, 630}, {0, 10, 5});
    form->serPS1_V->SetData({600, 615, 630}, {340, 341, 342});
    form->chPS1->RightAxis().SetMinMax(0.925 * 348, 1.025 * 348);
    form->chPS1->BottomAxis().SetMinMax(600, 630);
    form->serTemp->SetData({0, 700, 1400}, {24, 30, 33});
    form->chT->LeftAxis().SetMinMax(22, 57);
    form->chT->BottomAxis().SetMinMax(0, 1494);
    auto* ps1 = Get<TChartWidget>(form->chPS1);
    auto* temp = Get<TChartWidget>(form->chT);
    PumpUntil([&] { return !ps1->RedrawPending() && !temp->RedrawPending(); }, 2000);
    Settle();
    ASSERT_LE(ps1->height(), 140);
    ExpectLabelsApart(ps1->yAxis, "PS1 current");
    ExpectLabelsApart(ps1->yAxis2, "PS1 voltage");
    ExpectLabelsApart(ps1->xAxis, "PS1 time");
    ExpectLabelsApart(temp->yAxis, "temperature");
    ExpectLabelsApart(temp->xAxis, "temperature time");
    // A fixed label increment is kept or shown at a round multiple of itself.
    const QVector<double> t = temp->xAxis->tickVector();
    ASSERT_GE(t.size(), 2);
    const double step = t[1] - t[0];
    EXPECT_TRUE(step == 5 || step == 10 || step == 25 || step == 50 || step == 100 || step == 250 || step == 500 ||
                step == 1000)
        << step;
}

TEST_F(Presentation, WheelScrollsTheStackOrZoomsTheChartTheUserChose) {
    form->serPS2_I->SetData({0, 15, 30}, {0, 10, 5});
    form->chPS2->BottomAxis().SetMinMax(0, 30);
    auto* chart = Get<TChartWidget>(form->chPS2);
    PumpUntil([&] { return !chart->RedrawPending(); }, 2000);
    Settle();
    auto* stack = qobject_cast<QScrollArea*>(view->WidgetFor(form->sbPSCharts));
    ASSERT_NE(stack, nullptr);
    ASSERT_GT(stack->verticalScrollBar()->maximum(), 0);
    auto wheel = [&](Qt::KeyboardModifiers mods, int delta) {
        const QPointF at = chart->axisRect()->rect().center();
        QWheelEvent e(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(chart, &e);
        Settle();
    };

    // Without focus or Ctrl the wheel scrolls the stack and leaves the chart alone.
    const int before = stack->verticalScrollBar()->value();
    wheel(Qt::NoModifier, -120);
    EXPECT_GT(stack->verticalScrollBar()->value(), before);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().size(), 30);
    EXPECT_FALSE(chart->UserTimeRange());

    // With Ctrl it zooms the time axis, and a live refresh keeps the user's range.
    wheel(Qt::ControlModifier, 120);
    const QCPRange zoomed = chart->xAxis->range();
    EXPECT_LT(zoomed.size(), 30);
    EXPECT_TRUE(chart->UserTimeRange());
    form->chPS2->BottomAxis().SetMinMax(10, 40);
    chart->RedrawNow();
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, zoomed.lower);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, zoomed.upper);

    // A double-click hands the axes back to the model.
    const QPointF at = chart->axisRect()->rect().center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, chart->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(chart, &dbl);
    EXPECT_FALSE(chart->UserTimeRange());
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, 10);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 40);
}

TEST_F(Presentation, InvalidNumbersAreFramedAndNamedInTheStatusBar) {
    auto* edit = Get<QLineEdit>(form->edtFs);
    edit->setFocus();
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    ASSERT_EQ(form->edtFs->Text(), "");
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(edit->styleSheet().contains("border"));
    EXPECT_EQ(edit->toolTip(), "'' is not a valid floating point value");
    auto* status = view->Window()->findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    auto* text = status->findChild<QLabel*>("StatusBar_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Output Tick / PS Update (ms): '' is not a valid floating point value");

    edit->setText("1000");
    Application().Dispatch([&] { form->edtFs->UserSetText("1000"); });
    EXPECT_TRUE(edit->styleSheet().isEmpty());
    EXPECT_EQ(text->text(), "");
}

TEST_F(Presentation, EveryPatternPageIsOneClickAway) {
    auto* tabs = Get<QTabWidget>(form->PcParams);
    auto* button = qobject_cast<QToolButton*>(tabs->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 13);
    EXPECT_EQ(actions.front()->text(), "Sinisoidal");
    EXPECT_EQ(actions.back()->text(), "CC_CV");
    actions[11]->trigger();  // Custom LUT
    EXPECT_EQ(form->PcParams->ActivePage(), form->TsCustom);
    // Short page rows get no list.
    EXPECT_EQ(Get<QTabWidget>(form->pcPack)->cornerWidget(Qt::TopRightCorner), nullptr);
}
