// Hand-over of worker results to the UI thread, and its closing when the window goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/HeadlessHost.h"
#include "ui/UiCallGate.h"

namespace {

struct GateOnHost {
    THeadlessHost host;
    std::atomic<int> entered{0};
    std::shared_ptr<TUiCallGate> gate = std::make_shared<TUiCallGate>(
        [this](const std::function<void()>& fn) {
            ++entered;
            host.RunOnUiThreadAndWait(fn);
        },
        [this] { host.ProcessMessages(); });
};

void WaitFor(const std::atomic<int>& v, int n) {
    while (v.load() < n) std::this_thread::yield();
}

}  // namespace

TEST(UiCallGate, DeliversOnTheUiThreadWhileOpen) {
    GateOnHost g;
    const auto ui = std::this_thread::get_id();
    std::thread::id ranOn;
    bool delivered = false;
    ASSERT_TRUE(g.gate->TryBeginWork());
    std::thread worker([&] {
        delivered = g.gate->Deliver([&] { ranOn = std::this_thread::get_id(); });
        g.gate->EndWork();
    });
    while (g.gate->Workers() > 0) g.host.ProcessMessages();
    worker.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(ranOn, ui);
}

TEST(UiCallGate, CloseLetsWaitingWorkersThroughWithoutRunningTheirCalls) {
    GateOnHost g;
    bool ran = false, delivered = true;
    ASSERT_TRUE(g.gate->TryBeginWork());
    std::thread worker([&] {
        delivered = g.gate->Deliver([&] { ran = true; });
        g.gate->EndWork();
    });
    WaitFor(g.entered, 1);  // the worker now waits for the UI thread
    g.gate->Close();
    // Close pumped the queue: the worker is gone, its call did not run.
    EXPECT_EQ(g.gate->Workers(), 0);
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(g.gate->Closed());
    EXPECT_FALSE(g.gate->TryBeginWork());
    EXPECT_FALSE(g.gate->Deliver([&] { ran = true; }));
    EXPECT_EQ(g.entered, 1);  // nothing reaches the dispatcher after Close
}

TEST(UiCallGate, DestroyedHostReleasesWaitingCallers) {
    auto host = std::make_unique<THeadlessHost>();
    bool ran = false, back = false;
    std::thread worker([&, h = host.get()] {
        h->RunOnUiThreadAndWait([&] { ran = true; });
        back = true;
    });
    while (host->PendingCalls() == 0) std::this_thread::yield();
    host.reset();
    worker.join();
    EXPECT_TRUE(back);
    EXPECT_FALSE(ran);
}
