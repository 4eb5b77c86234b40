#include "ui/UiCallGate.h"

#include <utility>

TUiCallGate::TUiCallGate(TDispatch dispatch, TPump pump) : FDispatch(std::move(dispatch)), FPump(std::move(pump)) {}

bool TUiCallGate::TryBeginWork() {
    std::lock_guard<std::mutex> lk(FLock);
    if (Closed()) return false;
    ++FWorkers;
    return true;
}

void TUiCallGate::EndWork() {
    std::lock_guard<std::mutex> lk(FLock);
    --FWorkers;
    FChanged.notify_all();
}

int TUiCallGate::Workers() const {
    std::lock_guard<std::mutex> lk(FLock);
    return FWorkers;
}

bool TUiCallGate::Deliver(const std::function<void()>& fn) {
    {
        std::lock_guard<std::mutex> lk(FLock);
        if (Closed()) return false;
        ++FHandingOver;
    }
    struct Leave {
        TUiCallGate& g;
        ~Leave() {
            std::lock_guard<std::mutex> lk(g.FLock);
            --g.FHandingOver;
            g.FChanged.notify_all();
        }
    } leave{*this};
    bool ran = false;
    // Close runs on the UI thread too, so this test cannot race with it.
    FDispatch([&] {
        if (Closed()) return;
        ran = true;
        fn();
    });
    return ran;
}

void TUiCallGate::Close(std::chrono::milliseconds grace) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + grace;
    std::unique_lock<std::mutex> lk(FLock);
    FClosed.store(true, std::memory_order_release);
    while (FWorkers > 0 && Clock::now() < deadline) {
        if (FHandingOver > 0) {
            // A worker waits for this thread: let it through (its closure now does nothing),
            // so no worker is left inside the dispatcher once the window is gone.
            lk.unlock();
            if (FPump) FPump();
            lk.lock();
            FChanged.wait_for(lk, std::chrono::milliseconds(2));
        } else {
            FChanged.wait_until(lk, deadline, [&] { return FWorkers == 0 || FHandingOver > 0; });
        }
    }
}
