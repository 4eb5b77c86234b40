// What the assistant needs from the Qt host: a masked key dialog, and a hand-over to the UI
// thread that closing the window can always get through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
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
