// What the assistant needs from the Qt host: a masked key dialog, and a hand-over to the UI
// thread that closing the window can always get through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <thread>

#include "QtTestApp.h"
#include "gui/QtHost.h"
#include "ui/UiCallGate.h"

TEST(QtAssistantHost, KeyDialogMasksTheText) {
    TestApp();
    QtHost host;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString label;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QInputDialog*>(w)) {
                mode = d->textEchoMode();
                label = d->labelText();
                d->findChild<QLineEdit*>()->setText("sk-typed");
                d->accept();
            }
    });
    std::string value = "sk-old";
    EXPECT_TRUE(host.InputQuery("Claude AI Settings", "Enter your key:\r\n(hint)", value, true));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(label, QStringLiteral("Enter your key:\n(hint)"));
    EXPECT_EQ(value, "sk-typed");
}

TEST(QtAssistantHost, ClosingLetsAWaitingWorkerThrough) {
    TestApp();
    QtHost host;
    std::atomic<int> entered{0};
    auto gate = std::make_shared<TUiCallGate>(
        [&](const std::function<void()>& fn) {
            ++entered;
            host.RunOnUiThreadAndWait(fn);
        },
        [&] { host.ProcessMessages(); });
    ASSERT_TRUE(gate->TryBeginWork());
    bool ran = false, delivered = true;
    std::thread worker([&] {
        delivered = gate->Deliver([&] { ran = true; });
        gate->EndWork();
    });
    while (entered.load() == 0) std::this_thread::yield();
    // The UI thread is not in its event loop (as after the window has closed).
    gate->Close();
    EXPECT_EQ(gate->Workers(), 0);
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(delivered);
}

TEST(QtAssistantHost, TheSettingsFormAnswersARefusedValueInsideAndStaysOpen) {
    TestApp();
    QtHost host;
    TInputForm form;
    form.Caption = "Claude AI Settings";
    form.Prompt = "Enter your key:\r\n(hint)";
    form.Note = "Your key is kept in the desktop keyring.";
    form.Fields = {{"API key", "sk-old", true, ""}, {"Relay URL", "", false, "empty: default"}};
    int checks = 0;
    form.Check = [&](const std::vector<TFormField>& f) {
        ++checks;
        return f[1].Value.rfind("https://", 0) == 0 || f[1].Value.empty() ? std::string() : "Relay URL: use https.";
    };
    QString errorShown, note, placeholder;
    bool stayedOpen = false;
    QLineEdit::EchoMode keyMode = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        QDialog* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("InputForm") && w->isVisible()) d = qobject_cast<QDialog*>(w);
        const auto edits = d ? d->findChildren<QLineEdit*>() : QList<QLineEdit*>();
        if (edits.size() != 2) {  // not the form expected: end it rather than wait forever
            ADD_FAILURE() << "no settings form with two fields";
            if (d) d->reject();
            return;
        }
        keyMode = edits[0]->echoMode();
        placeholder = edits[1]->placeholderText();
        note = d->findChild<QLabel*>(QStringLiteral("InputFormNote"))->text();
        edits[0]->setText(QStringLiteral("sk-typed"));
        edits[1]->setText(QStringLiteral("http://relay.example/v1"));
        d->accept();
        stayedOpen = d->isVisible();
        auto* error = d->findChild<QLabel*>(QStringLiteral("InputFormError"));
        if (error->isVisible()) errorShown = error->text();
        edits[1]->setText(QStringLiteral("https://relay.example/v1"));
        d->accept();
    });
    ASSERT_TRUE(host.ExecuteInputForm(form));
    EXPECT_EQ(keyMode, QLineEdit::Password);
    EXPECT_EQ(placeholder, QStringLiteral("empty: default"));
    EXPECT_EQ(note, QStringLiteral("Your key is kept in the desktop keyring."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(errorShown, QStringLiteral("Relay URL: use https."));
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(form.Fields[0].Value, "sk-typed");
    EXPECT_EQ(form.Fields[1].Value, "https://relay.example/v1");

    // Cancelled: the fields keep what they were given.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    EXPECT_FALSE(host.ExecuteInputForm(form));
    EXPECT_EQ(form.Fields[1].Value, "https://relay.example/v1");
}
