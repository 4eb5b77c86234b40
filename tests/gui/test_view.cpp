// The window view: one widget per control, both-way binding without echo, the error display
// of the dispatcher, the mirrored timer, key preview and owner-drawn tabs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "QtTestApp.h"
#include "app/TFormPreview.h"
#include "common/Exceptions.h"
#include "gui/ChartWidget.h"
#include "gui/QtView.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace {
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        host.ProgDir = dir.path().toStdString();
        Application().SetHost(&host);
        form = std::make_unique<TFormPreview>();
        view = std::make_unique<TQtView>(*form);
    }
    void TearDown() override {
        view.reset();
        form.reset();
        Application().SetHost(nullptr);
    }
    template <typename W>
    W* Get(const TControl* c) {
        W* w = qobject_cast<W*>(view->WidgetFor(c));
        EXPECT_NE(w, nullptr) << c->Name();
        return w;
    }
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
    QTemporaryDir dir;
    THeadlessHost host;
    std::unique_ptr<TFormPreview> form;
    std::unique_ptr<TQtView> view;
};

// Counts the key presses that reach a widget past the application's filters.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};
}  // namespace

TEST_F(ViewTest, EveryControlHasAWidgetWithItsName) {
    int controls = 0;
    for (const auto& comp : form->Components()) {
        if (dynamic_cast<TTimer*>(comp.get())) {
            EXPECT_NE(view->TimerFor(static_cast<TTimer*>(comp.get())), nullptr);
            continue;
        }
        auto* c = dynamic_cast<TControl*>(comp.get());
        if (!c) continue;  // file dialogs are run by the host
        ++controls;
        QWidget* w = view->Widget(c->Name());
        ASSERT_NE(w, nullptr) << c->Name();
        EXPECT_EQ(w, view->WidgetFor(c)) << c->Name();
        if (dynamic_cast<TChart*>(c)) {
            EXPECT_NE(dynamic_cast<TChartWidget*>(w), nullptr) << c->Name();
        }
    }
    EXPECT_GT(controls, 200);
    EXPECT_EQ(view->Window()->objectName(), "FormPreview");
    // Hidden controls start hidden; hints are tool tips.
    EXPECT_TRUE(view->WidgetFor(form->edtMegaC)->isHidden());
    EXPECT_TRUE(view->WidgetFor(form->EdClampMax)->toolTip().startsWith("I Limit Max (A): Hard hardware"));
    EXPECT_FALSE(view->WidgetFor(form->EdClampMax)->toolTip().contains('\r'));
}

TEST_F(ViewTest, EditTypingFiresOnceAndModelChangesDoNotEcho) {
    int changes = 0, exits = 0;
    form->EdSineMin->OnChange = [&] { ++changes; };
    form->EdSineMin->OnExit = [&] { ++exits; };
    auto* w = Get<QLineEdit>(form->EdSineMin);
    w->setCursorPosition(w->text().size());
    Key(w, Qt::Key_7, Qt::NoModifier, "7");
    EXPECT_EQ(form->EdSineMin->Text(), "0.47");
    EXPECT_EQ(changes, 1);

    form->EdSineMin->SetText("1.5");  // fires OnChange itself, once
    EXPECT_EQ(w->text(), "1.5");
    EXPECT_EQ(changes, 2);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
    EXPECT_EQ(exits, 1);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(w, &popup);
    EXPECT_EQ(exits, 1);

    // A handler that rewrites the text is shown what it wrote.
    form->EdSineMax->OnChange = [&] { form->EdSineMax->SetText("9"); };
    auto* w2 = Get<QLineEdit>(form->EdSineMax);
    Key(w2, Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(w2->text(), "9");
}

TEST_F(ViewTest, ComboCheckTrackBarAndPagesReachTheModel) {
    int comboChanges = 0, clicks = 0, speed = 0, pages = 0;
    form->cbIShape->OnChange = [&] { ++comboChanges; };
    auto* combo = Get<QComboBox>(form->cbIShape);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "S-curve");
    Key(combo, Qt::Key_Down);
    EXPECT_EQ(form->cbIShape->ItemIndex(), 2);
    EXPECT_EQ(comboChanges, 1);
    form->cbIShape->SetItemIndex(0);  // from code: no OnChange
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(comboChanges, 1);
    form->cbIShape->Items().Assign({"a", "b"});
    EXPECT_EQ(combo->count(), 2);
    EXPECT_FALSE(Get<QComboBox>(form->CbTriMode)->isEditable());

    form->chkIRamp->OnClick = [&] { ++clicks; };
    Get<QCheckBox>(form->chkIRamp)->click();
    EXPECT_FALSE(form->chkIRamp->Checked());
    EXPECT_EQ(clicks, 1);
    form->chkIRamp->SetChecked(true);
    EXPECT_TRUE(Get<QCheckBox>(form->chkIRamp)->isChecked());
    EXPECT_EQ(clicks, 2);

    form->tbSpeed->OnChange = [&] { ++speed; };
    auto* slider = Get<QSlider>(form->tbSpeed);
    EXPECT_EQ(slider->tickInterval(), 5);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->tbSpeed->Position(), 101);
    EXPECT_EQ(speed, 1);
    form->tbSpeed->SetPosition(40);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(speed, 2);

    form->PcParams->OnChange = [&] { ++pages; };
    auto* tabs = Get<QTabWidget>(form->PcParams);
    EXPECT_EQ(tabs->currentIndex(), form->TsSigmoid->PageIndex());
    tabs->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(form->PcParams->ActivePage(), form->TsSuper);
    EXPECT_EQ(pages, 1);
    form->PcParams->SetActivePage(form->TsGaussian);
    EXPECT_EQ(tabs->currentIndex(), form->TsGaussian->PageIndex());
    EXPECT_EQ(pages, 1);
}

TEST_F(ViewTest, ModelPropertiesAreMirrored) {
    auto* lbl = Get<QLabel>(form->lblSpeed);
    form->lblSpeed->SetCaption("Speed: 42x");
    EXPECT_EQ(lbl->text(), "Speed: 42x");
    form->lblSpeed->SetVisible(false);
    EXPECT_TRUE(lbl->isHidden());
    form->btnStart->SetEnabled(false);
    EXPECT_FALSE(view->WidgetFor(form->btnStart)->isEnabled());
    form->lblSpeed->SetFontColor(clRed);
    EXPECT_EQ(lbl->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    form->lblDbg->ShowHint = true;
    form->lblDbg->SetHint("a\r\nb");
    EXPECT_EQ(view->WidgetFor(form->lblDbg)->toolTip(), "a\nb");

    auto* memo = Get<QPlainTextEdit>(form->MemoChargeGain);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0x1A, 0x1A, 0x1A));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0, 255, 0));
    for (int i = 0; i < 50; ++i) form->MemoChargeGain->Lines().Add("line " + std::to_string(i));
    PumpUntil([&] { return memo->blockCount() == 50; }, 2000);
    EXPECT_EQ(memo->toPlainText().section('\n', 49, 49), "line 49");

    form->TapPack->SetCaption("Packs");
    EXPECT_EQ(Get<QTabWidget>(form->pcPack)->tabText(0), "Packs");
    form->TapPack->SetVisible(false);
    EXPECT_FALSE(Get<QTabWidget>(form->pcPack)->isTabVisible(0));
}

TEST_F(ViewTest, HandlerErrorIsShownAndWindowStaysUsable) {
    form->btnStart->OnClick = [] { throw Exception("Start failed: no pattern"); };
    view->Window()->show();
    Get<QPushButton>(form->btnStart)->click();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text, "Start failed: no pattern");
    EXPECT_EQ(host.Messages[0].Type, TMsgDlgType::Error);

    int changes = 0;
    form->edtRU->OnChange = [&] { ++changes; };
    auto* w = Get<QLineEdit>(form->edtRU);
    Key(w, Qt::Key_1, Qt::NoModifier, "1");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(view->Window()->isVisible());
    EXPECT_TRUE(view->Window()->isEnabled());
}

TEST_F(ViewTest, TimerFollowsTheModel) {
    QTimer* t = view->TimerFor(form->tmPlay);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isActive());
    int ticks = 0;
    form->tmPlay->OnTimer = [&] { ++ticks; };
    form->tmPlay->SetEnabled(true);
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->interval(), 30);
    PumpUntil([&] { return ticks >= 2; }, 3000);
    EXPECT_GE(ticks, 2);
    form->tmPlay->SetEnabled(false);
    EXPECT_FALSE(t->isActive());
}

TEST_F(ViewTest, WindowSeesKeysBeforeItsControlsAndShowsHints) {
    form->KeyPreview = true;
    view->Window()->show();
    view->Window()->activateWindow();
    auto* edit = Get<QLineEdit>(form->EdTotalMs);
    edit->setFocus();
    PumpUntil([&] { return QApplication::focusWidget() == edit; }, 2000);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    KeyCounter counter;
    edit->installEventFilter(&counter);

    Key(edit, Qt::Key_F1);  // help: consumed by the window
    EXPECT_EQ(counter.presses, 0);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text.rfind("Help file not found:\r\n", 0), 0u);

    Key(edit, Qt::Key_B, Qt::NoModifier, "b");  // not a window command: the edit gets it
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(host.Messages.size(), 1u);
    edit->removeEventFilter(&counter);

    // Hovering a control with a hint shows it as a tool tip.
    QWidget* hinted = view->WidgetFor(form->EdClampMax);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), hinted->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(hinted, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("I Limit Max (A)"));
    QToolTip::hideText();
}

TEST_F(ViewTest, OwnerDrawnTabsPaintThroughTheModel) {
    int calls = 0, activeCalls = 0;
    form->PageControlPS->OnDrawTab = [&](TCanvas& c, int index, const TRect& r, bool active) {
        ++calls;
        if (active) ++activeCalls;
        c.FillRect(r, active ? 0x222222 : 0x111111);
        TFont f;
        f.Bold = true;
        f.Color = index == 0 ? clRed : 0x666666;
        c.TextCentered(r, "PS" + std::to_string(index + 1), f);
    };
    form->PageControlPS->SetOwnerDraw(true);
    auto* tabs = Get<QTabWidget>(form->PageControlPS);
    const QImage img = tabs->tabBar()->grab().toImage();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(activeCalls, 1);
    const QRect first = tabs->tabBar()->tabRect(0);
    EXPECT_EQ(img.pixelColor(first.left() + 1, first.top() + 1), QColor(0x22, 0x22, 0x22));
    bool red = false;
    for (int y = first.top(); y <= first.bottom() && !red; ++y)
        for (int x = first.left(); x <= first.right() && !red; ++x) {
            const QColor c = img.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);
}

TEST(ViewLifetime, ModelOutlivingTheViewIsSafe) {
    TestApp();
    TFormPreview form;
    { TQtView view(form); }
    // No observer or timer callback may reach the deleted widgets.
    form.EdSineMin->SetText("3");
    form.chSim->Repaint();
    form.tmPlay->SetEnabled(true);
    form.MemoChargeGain->Lines().Add("x");
    QApplication::processEvents();
    EXPECT_EQ(form.EdSineMin->Text(), "3");
}

TEST_F(ViewTest, AHeldBackEntryStaysOnScreenFramedWhileTheEarlierValueIsInForce) {
    auto* w = Get<QLineEdit>(form->edTargetSOC);
    w->setCursorPosition(w->text().size());
    Key(w, Qt::Key_0, Qt::NoModifier, "0");  // 800 %
    EXPECT_EQ(w->text(), "800");
    EXPECT_EQ(form->edTargetSOC->Text(), "80");
    EXPECT_TRUE(w->styleSheet().contains("#D00000"));
    EXPECT_EQ(w->toolTip(), "'800' is outside 0..100; 80 stays in force");
    Key(w, Qt::Key_Backspace);
    EXPECT_EQ(form->edTargetSOC->Text(), "80");
    EXPECT_TRUE(w->styleSheet().isEmpty());
}

TEST_F(ViewTest, CtrlASelectsAllInTextControlsAndOpensAboutElsewhere) {
    form->KeyPreview = true;
    view->Window()->show();
    view->Window()->activateWindow();
    auto focusOn = [&](QWidget* w) {
        w->setFocus();
        PumpUntil([&] { return QApplication::focusWidget() == w; }, 2000);
        return QApplication::focusWidget() == w;
    };
    auto* edit = Get<QLineEdit>(form->EdTotalMs);
    ASSERT_TRUE(focusOn(edit));
    edit->deselect();
    Key(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), edit->text());
    auto* memo = Get<QPlainTextEdit>(form->MemoChargeCalc);
    form->MemoChargeCalc->SetText("first line\r\nsecond line");
    ASSERT_TRUE(focusOn(memo));
    Key(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());
    EXPECT_TRUE(host.AboutShown.empty());

    auto* button = Get<QPushButton>(form->btnStart);
    ASSERT_TRUE(focusOn(button));
    Key(button, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(host.AboutShown.size(), 1u);
}
