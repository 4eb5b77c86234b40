#include "gui/ControlWidgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetricsF>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "gui/CaptionLabel.h"
#include "gui/ChartWidget.h"
#include "gui/ComboWidget.h"
#include "gui/QtConvert.h"
#include "ui/Application.h"
#include "ui/Chart.h"

namespace {
// The share of its preferred height a chart keeps at least.
constexpr int kChartMinPercent = 85;
// A memo that holds column tables shows at least this many characters of a line.
constexpr int kTableMemoMinColumns = 40;

// Runs a user action through the dispatcher (errors become a message box).
void User(const std::function<void()>& fn) { Application().Dispatch(fn); }

// Calls `fn` when the widget loses focus to another control of the window. Focus lost to a
// popup, another window or the closing program is not a control's exit.
class TFocusOutFilter : public QObject {
public:
    TFocusOutFilter(QWidget* w, std::function<void()> fn) : QObject(w), FFn(std::move(fn)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !QCoreApplication::closingDown())
                FFn();
        }
        return false;
    }

private:
    std::function<void()> FFn;
};

// An edit whose text the model has marked invalid wears a red frame; its message is the hint.
void ApplyValidation(QLineEdit* w, const TEdit& ed) {
    w->setStyleSheet(ed.Invalid() ? QStringLiteral("QLineEdit { border: 2px solid #D00000; border-radius: 2px; }")
                                  : QString());
    ApplyHint(w, ed);
}

QWidget* MakeEdit(TEdit& ed, QWidget* parent, TBindings& b) {
    auto* w = new QLineEdit(parent);
    auto sync = [w, &ed] {
        const QString t = QStr(ed.ShownText());  // a held-back entry stays on screen, framed
        if (w->text() == t) return;
        QSignalBlocker block(w);
        w->setText(t);
        w->setCursorPosition(0);  // the start of a long value shows, not its end
    };
    sync();
    w->setReadOnly(ed.ReadOnly());
    b.Bind(ed, w, [w, &ed, sync](TProp p) {
        if (p == TProp::Text) sync();
        else if (p == TProp::ReadOnly) w->setReadOnly(ed.ReadOnly());
        else if (p == TProp::Validation) ApplyValidation(w, ed);
    });
    if (ed.Invalid()) ApplyValidation(w, ed);
    // textEdited comes from the user only, never from setText.
    QObject::connect(w, &QLineEdit::textEdited, w, [&ed, sync](const QString& t) {
        User([&] { ed.UserSetText(StdStr(t)); });
        sync();  // a handler may have rewritten or kept the text
    });
    new TFocusOutFilter(w, [&ed] { User([&] { ed.UserExit(); }); });
    return w;
}

QWidget* MakeCombo(TComboBox& cb, QWidget* parent, TBindings& b) {
    const bool editable = cb.Style != TComboStyle::DropDownList;
    auto* w = new TComboWidget(editable, parent);
    if (editable) {
        // Typed text goes to the model as typed: no inline completion, no items added on
        // Enter. A combo that asks for it offers the matching items in a list below instead.
        w->setInsertPolicy(QComboBox::NoInsert);
        if (cb.AutoComplete) {
            auto* completer = new QCompleter(w->model(), w);
            completer->setCompletionMode(QCompleter::PopupCompletion);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setFilterMode(Qt::MatchContains);
            w->setCompleter(completer);
        } else {
            w->setCompleter(nullptr);
        }
    }
    w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    w->setMinimumContentsLength(6);
    // The list that drops down is as wide as its longest item, however narrow the box.
    w->view()->setTextElideMode(Qt::ElideNone);
    auto syncIndex = [w, &cb] {
        QSignalBlocker block(w);
        if (w->currentIndex() != cb.ItemIndex()) w->setCurrentIndex(cb.ItemIndex());
        if (w->isEditable() && w->currentText() != QStr(cb.Text())) w->setEditText(QStr(cb.Text()));
    };
    auto syncItems = [w, &cb, syncIndex] {
        QSignalBlocker block(w);
        QStringList items;
        items.reserve(cb.Items().Count());
        for (const std::string& s : cb.Items().Items()) items << QStr(s);
        w->clear();
        w->addItems(items);
        w->view()->setMinimumWidth(w->view()->sizeHintForColumn(0) + 24);
        w->setCurrentIndex(-1);
        syncIndex();
    };
    syncItems();
    b.Bind(cb, w, [syncItems, syncIndex](TProp p) {
        if (p == TProp::Items) syncItems();
        else if (p == TProp::ItemIndex || p == TProp::Text) syncIndex();
    });
    // activated is the user's choice from the list (also the same item again).
    QObject::connect(w, &QComboBox::activated, w, [&cb, syncIndex](int i) {
        User([&] { cb.UserSelect(i); });
        syncIndex();
    });
    if (editable) {
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, [&cb, syncIndex](const QString& t) {
            User([&] { cb.UserSetText(StdStr(t)); });
            syncIndex();
        });
    }
    new TFocusOutFilter(w, [&cb] { User([&] { if (cb.OnExit) cb.OnExit(); }); });
    return w;
}

QWidget* MakeCheckBox(TCheckBox& cb, QWidget* parent, TBindings& b) {
    auto* w = new QCheckBox(QStr(cb.Caption()), parent);
    auto sync = [w, &cb] {
        QSignalBlocker block(w);
        w->setChecked(cb.Checked());
    };
    sync();
    b.Bind(cb, w, [w, &cb, sync](TProp p) {
        if (p == TProp::Checked) sync();
        else if (p == TProp::Caption) w->setText(QStr(cb.Caption()));
    });
    QObject::connect(w, &QCheckBox::clicked, w, [&cb, sync](bool) {
        User([&] { cb.UserClick(); });
        sync();  // the model decides the state
    });
    return w;
}

QWidget* MakeLabel(TLabel& l, QWidget* parent, TBindings& b) {
    // A caption that grows at run time (limits, verdicts) wraps instead of pushing the edit
    // beside it out of view or widening the panel.
    auto* w = new TCaptionLabel(QStr(l.Caption()), parent);
    b.Bind(l, w, [w, &l](TProp p) {
        if (p == TProp::Caption) w->SetCaption(QStr(l.Caption()));
    });
    return w;
}

QWidget* MakeButton(TButton& btn, QWidget* parent, TBindings& b) {
    auto* w = new QPushButton(QStr(btn.Caption()), parent);
    w->setAutoDefault(false);
    b.Bind(btn, w, [w, &btn](TProp p) {
        if (p == TProp::Caption) w->setText(QStr(btn.Caption()));
    });
    QObject::connect(w, &QPushButton::clicked, w, [&btn] { User([&] { btn.Click(); }); });
    return w;
}

// A memo asks for no more height than its minimum: spare height reaches it anyway (it
// expands), and a panel that scrolls sizes its content by what its children ask for.
class TMemoWidget : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return QSize(QPlainTextEdit::sizeHint().width(), minimumHeight()); }
    QSize minimumSizeHint() const override { return QSize(QPlainTextEdit::minimumSizeHint().width(), minimumHeight()); }
};

QWidget* MakeMemo(TMemo& m, QWidget* parent, TBindings& b) {
    auto* w = new TMemoWidget(parent);
    w->setReadOnly(m.ReadOnly);
    // A memo without a permanent scroll bar still shows one when its text runs past the box.
    w->setVerticalScrollBarPolicy(m.VerticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    w->setLineWrapMode(m.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    w->setUndoRedoEnabled(false);
    w->setMinimumHeight(m.Height > 0 ? m.Height : 60);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    struct State {
        bool pending = false, linesDirty = true;
        uint64_t scrollSerial = UINT64_MAX;  // the model's last scroll request carried out
    };
    auto st = std::make_shared<State>();
    // Refills the text when it changed and scrolls where the model asks; without a new
    // request the view stays where the user has scrolled it.
    auto sync = [w, &m, st] {
        st->pending = false;
        QScrollBar* v = w->verticalScrollBar();
        QScrollBar* h = w->horizontalScrollBar();
        const int keepV = v->value(), keepH = h->value();
        if (st->linesDirty) {
            st->linesDirty = false;
            QStringList lines;
            lines.reserve(m.Lines().Count());
            for (const std::string& line : m.Lines().Items()) lines << QStr(line);
            w->setPlainText(lines.join(QLatin1Char('\n')));
        }
        if (st->scrollSerial != m.ScrollSerial()) {
            st->scrollSerial = m.ScrollSerial();
            v->setValue(m.TopLine() == TMemo::EndLine ? v->maximum() : m.TopLine());
            h->setValue(0);
        } else {
            v->setValue(keepV);
            h->setValue(keepH);
        }
    };
    sync();
    // A handler writes a report line by line; the memo is refilled once when it is done.
    b.Bind(m, w, [w, st, sync](TProp p) {
        if (p == TProp::Lines) st->linesDirty = true;
        else if (p != TProp::Position) return;
        if (st->pending) return;
        st->pending = true;
        QMetaObject::invokeMethod(w, sync, Qt::QueuedConnection);
    });
    if (!m.WordWrap) {  // after the binding has given it its font
        // Column tables lose their meaning when a narrow box cuts every line short.
        w->ensurePolished();
        const QFontMetricsF fm(w->font());
        const double text = fm.horizontalAdvance(QString(kTableMemoMinColumns, QLatin1Char('0')));
        const int chrome = int(2 * w->document()->documentMargin()) + 2 * w->frameWidth() +
                           w->verticalScrollBar()->sizeHint().width();
        w->setMinimumWidth(int(std::ceil(text)) + chrome + 1);
    }
    return w;
}

QWidget* MakeStatusBar(TStatusBar& sb, QWidget* parent, TBindings& b) {
    auto* w = new QStatusBar(parent);
    w->setSizeGripEnabled(false);
    auto* text = new QLabel(QStr(sb.SimpleText()), w);
    text->setObjectName(QStr(sb.Name() + "_text"));
    text->setTextFormat(Qt::PlainText);
    // A long message must not widen the window; it is cut at the window's edge.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    w->addWidget(text, 1);
    b.Bind(sb, w, [text, &sb](TProp p) {
        if (p != TProp::Caption) return;
        text->setText(QStr(sb.SimpleText()));
        text->setToolTip(text->text());
    });
    return w;
}

QWidget* MakeTrackBar(TTrackBar& tb, QWidget* parent, TBindings& b) {
    auto* w = new QSlider(Qt::Horizontal, parent);
    w->setTickPosition(QSlider::TicksBelow);
    auto sync = [w, &tb] {
        QSignalBlocker block(w);
        w->setRange(tb.Min(), tb.Max());
        w->setTickInterval(tb.Frequency);
        w->setValue(tb.Position());
    };
    sync();
    b.Bind(tb, w, [sync](TProp p) {
        if (p == TProp::Position || p == TProp::Range) sync();
    });
    // Programmatic changes are made with signals blocked, so this is the user moving it.
    QObject::connect(w, &QSlider::valueChanged, w, [&tb, sync](int v) {
        User([&] { tb.UserSetPosition(v); });
        sync();
    });
    return w;
}

QWidget* MakeChart(TChart& ch, QWidget* parent, TBindings& b) {
    auto* w = new TChartWidget(ch, parent);
    // A chart takes the height it is given down to most of its model height, so a full-size
    // screen shows every chart at once before its area has to scroll.
    w->setMinimumHeight(ch.Height > 0 ? ch.Height * kChartMinPercent / 100 : 120);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b.Bind(ch, w, [w](TProp p) {
        if (p == TProp::Chart || p == TProp::Geometry) w->ScheduleRedraw();
    });
    return w;
}
}  // namespace

QWidget* CreateControlWidget(TControl& c, QWidget* parent, TBindings& b) {
    if (auto* x = dynamic_cast<TEdit*>(&c)) return MakeEdit(*x, parent, b);
    if (auto* x = dynamic_cast<TComboBox*>(&c)) return MakeCombo(*x, parent, b);
    if (auto* x = dynamic_cast<TCheckBox*>(&c)) return MakeCheckBox(*x, parent, b);
    if (auto* x = dynamic_cast<TLabel*>(&c)) return MakeLabel(*x, parent, b);
    if (auto* x = dynamic_cast<TButton*>(&c)) return MakeButton(*x, parent, b);
    if (auto* x = dynamic_cast<TMemo*>(&c)) return MakeMemo(*x, parent, b);
    if (auto* x = dynamic_cast<TStatusBar*>(&c)) return MakeStatusBar(*x, parent, b);
    if (auto* x = dynamic_cast<TTrackBar*>(&c)) return MakeTrackBar(*x, parent, b);
    if (auto* x = dynamic_cast<TChart*>(&c)) return MakeChart(*x, parent, b);
    return nullptr;
}
