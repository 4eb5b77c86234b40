#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/Application.h"
#include "ui/Chart.h"
#include "ui/Control.h"
#include "ui/HeadlessHost.h"

TEST(ControlEvents, EditFiresOnChangeOnlyWhenTheTextChanges) {
    TEdit e(nullptr, "e");
    int changes = 0, notified = 0;
    e.OnChange = [&] { ++changes; };
    e.AddObserver([&](TControl&, TProp p) { notified += p == TProp::Text; });
    e.SetText("1");
    e.SetText("1");
    e.UserSetText("2");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(notified, 2);
}

TEST(ControlEvents, ComboFromCodeIsSilentButUserSelectionFires) {
    TComboBox c(nullptr, "c");
    c.Items().Assign({"a", "b"});
    int changes = 0;
    c.OnChange = [&] { ++changes; };
    c.SetItemIndex(1);
    EXPECT_EQ(c.Text(), "b");
    c.SetText("a");
    EXPECT_EQ(c.ItemIndex(), 0);
    c.SetText("zzz");  // free text in a drop-down combo: no item selected
    EXPECT_EQ(c.ItemIndex(), -1);
    EXPECT_EQ(c.Text(), "zzz");
    EXPECT_EQ(changes, 0);
    c.UserSelect(1);
    c.UserSetText("typed");
    EXPECT_EQ(changes, 2);
    c.SetItemIndex(7);  // out of range clears the selection
    EXPECT_EQ(c.ItemIndex(), -1);
    EXPECT_EQ(c.Text(), "");
}

TEST(ControlEvents, ListOnlyComboKeepsItsChoiceForUnknownText) {
    TComboBox c(nullptr, "c");
    c.Style = TComboStyle::DropDownList;
    c.Items().Assign({"up", "down"});
    c.SetItemIndex(1);
    c.SetText("sideways");
    EXPECT_EQ(c.ItemIndex(), 1);
    c.Items().Assign({"only"});  // shrinking the list drops an index that no longer exists
    EXPECT_EQ(c.ItemIndex(), -1);
}

TEST(ControlEvents, CheckBoxFromCodeFiresOnClickOnChange) {
    TCheckBox b(nullptr, "b");
    int clicks = 0;
    b.OnClick = [&] { ++clicks; };
    b.SetChecked(true);
    b.SetChecked(true);
    b.UserClick();
    EXPECT_FALSE(b.Checked());
    EXPECT_EQ(clicks, 2);
}

TEST(ControlEvents, TrackBarClampsAndFiresOnChange) {
    TTrackBar t(nullptr, "t");
    t.SetRange(0, 150);
    int changes = 0;
    t.OnChange = [&] { ++changes; };
    t.SetPosition(200);
    EXPECT_EQ(t.Position(), 150);
    t.SetPosition(150);
    t.SetRange(0, 100);  // shrinking the range moves the position inside it
    EXPECT_EQ(t.Position(), 100);
    EXPECT_EQ(changes, 2);
}

TEST(ControlEvents, PageControlFiresOnlyForTheUser) {
    TPageControl pc(nullptr, "pc");
    TTabSheet a(&pc, "a", "A"), b(&pc, "b", "B");
    int changes = 0;
    pc.OnChange = [&] { ++changes; };
    EXPECT_EQ(pc.ActivePage(), &a);
    pc.SetActivePage(&b);
    EXPECT_EQ(pc.ActivePageIndex(), 1);
    EXPECT_EQ(changes, 0);
    pc.UserSelectPage(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.PageIndex(), 1);
}

TEST(ControlEvents, MemoLinesBatchNotifications) {
    TMemo m(nullptr, "m");
    int notified = 0;
    m.AddObserver([&](TControl&, TProp p) { notified += p == TProp::Lines; });
    m.Lines().BeginUpdate();
    m.Lines().Add("a");
    m.Lines().Add("b");
    m.Lines().EndUpdate();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(m.Text(), "a\r\nb\r\n");
    m.SetText("x\r\ny");
    EXPECT_EQ(m.Lines().Count(), 2);
    EXPECT_EQ(m.Lines()[1], "y");
}

TEST(ControlEvents, MemoRewriteAsksForTheFirstLine) {
    TMemo m(nullptr, "m");
    int positions = 0;
    m.AddObserver([&](TControl&, TProp p) { positions += p == TProp::Position; });
    m.ScrollToEnd();
    EXPECT_EQ(m.TopLine(), TMemo::EndLine);
    EXPECT_EQ(positions, 1);
    // Appending asks for nothing: the view stays where it is.
    uint64_t serial = m.ScrollSerial();
    m.Lines().Add("a");
    EXPECT_EQ(m.ScrollSerial(), serial);
    EXPECT_EQ(m.TopLine(), TMemo::EndLine);
    // Every way of replacing the text asks for the first line, inside a batch too.
    const std::function<void()> rewrites[] = {
        [&] { m.SetText("x\r\ny"); },
        [&] { m.Lines().Assign({"p", "q"}); },
        [&] {
            m.Lines().BeginUpdate();
            m.Lines().Clear();
            m.Lines().Add("r");
            m.Lines().EndUpdate();
        },
    };
    for (const auto& rewrite : rewrites) {
        m.ScrollTo(5);
        serial = m.ScrollSerial();
        rewrite();
        EXPECT_EQ(m.TopLine(), 0);
        EXPECT_GT(m.ScrollSerial(), serial);
    }
}

TEST(ChartModel, NotifiesOnceUntilTheViewHasDrawn) {
    TChart ch(nullptr, "ch");
    int notified = 0;
    ch.AddObserver([&](TControl&, TProp p) { notified += p == TProp::Chart; });
    TChartSeries* s = ch.AddSeries("s", TSeriesKind::Line);
    for (int i = 0; i < 1000; ++i) s->AddXY(i, i);
    ch.LeftAxis().SetMinMax(0, 5);
    EXPECT_EQ(notified, 1);
    ch.ClearDirty();
    s->BeginUpdate();
    s->Clear();
    s->AddXY(1, 2);
    EXPECT_EQ(notified, 1);  // held back inside the update bracket
    s->EndUpdate();
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(ch.LeftAxis().Automatic);
}

TEST(ChartModel, SeriesMoveBetweenChartsAndFreeAll) {
    TChart a(nullptr, "a"), b(nullptr, "b");
    TChartSeries* s = a.AddSeries("s", TSeriesKind::FastLine);
    b.AdoptSeries(s);
    EXPECT_EQ(a.SeriesCount(), 0);
    EXPECT_EQ(b.SeriesCount(), 1);
    EXPECT_EQ(s->ParentChart(), &b);
    EXPECT_EQ(b.FindSeries("s"), s);
    b.FreeAllSeries();
    EXPECT_EQ(b.SeriesCount(), 0);
}

TEST(Dispatcher, ShowsTheMessageAndClearsGuards) {
    THeadlessHost host;
    Application().SetHost(&host);
    bool guard = false;
    Application().Dispatch([&] {
        TScopedFlag g(guard);
        throw std::runtime_error("boom");
    });
    EXPECT_FALSE(guard);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text, "boom");
    EXPECT_EQ(host.Messages[0].Type, TMsgDlgType::Error);
    Application().Dispatch([] { throw 42; });
    EXPECT_EQ(host.LastMessage(), "Unknown error");
    Application().SetHost(nullptr);
}
