// The Qt host's pure pieces: file-dialog filters and running code on the UI thread.
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "QtTestApp.h"
#include "common/Exceptions.h"
#include "gui/QtHost.h"

TEST(QtHost, DesktopFilterBecomesQtNameFilters) {
    struct Case {
        const char* in;
        QStringList out;
    };
    const Case cases[] = {
        {"Session (*.wqsim)|*.wqsim|All files (*.*)|*.*", {"Session (*.wqsim)", "All files (*)"}},
        {"JSON|*.json;*.wqsim", {"JSON (*.json *.wqsim)"}},
        {"CSV files|*.csv|", {"CSV files (*.csv)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopFilterToQt(c.in), c.out) << c.in;
}

TEST(QtHost, RunsOnUiThreadAndCarriesErrorsBack) {
    TestApp();
    QtHost host;
    QThread* ui = QThread::currentThread();
    QThread* ranOn = nullptr;
    bool done = false, caught = false;
    std::thread worker([&] {
        host.RunOnUiThreadAndWait([&] { ranOn = QThread::currentThread(); });
        try {
            host.RunOnUiThreadAndWait([] { throw Exception("boom"); });
        } catch (const Exception& e) {
            caught = std::string(e.what()) == "boom";
        }
        done = true;
    });
    PumpUntil([&] { return done; }, 5000);
    worker.join();
    EXPECT_EQ(ranOn, ui);
    EXPECT_TRUE(caught);
    // On the UI thread it is a direct call.
    int n = 0;
    host.RunOnUiThreadAndWait([&] { ++n; });
    EXPECT_EQ(n, 1);
}
