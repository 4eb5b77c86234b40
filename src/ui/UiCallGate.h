#pragma once
// Hands results from worker threads to the user-interface thread for as long as the window
// that asked for them is alive.
//
// A worker registers with TryBeginWork / EndWork for its whole life and hands its result
// over with Deliver, which runs the closure on the UI thread (through the dispatcher, which
// waits for it). The window calls Close on the UI thread when it goes away: from then on no
// closure runs, Closed() tells transfers to give up, and Close waits a short moment for the
// workers to leave, so nothing of the window is touched after it is gone and shutdown never
// hangs on a slow peer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class TUiCallGate {
public:
    // Runs fn on the UI thread and waits for it.
    using TDispatch = std::function<void(const std::function<void()>&)>;
    // Lets the UI thread run pending hand-overs (processes its event queue).
    using TPump = std::function<void()>;

    TUiCallGate(TDispatch dispatch, TPump pump);
    TUiCallGate(const TUiCallGate&) = delete;
    TUiCallGate& operator=(const TUiCallGate&) = delete;

    // Worker side. False when the gate is already closed (the work should not start).
    bool TryBeginWork();
    void EndWork();
    // Worker side: runs fn on the UI thread unless the gate is closed; true when fn ran.
    // An exception from fn is carried back to the caller.
    bool Deliver(const std::function<void()>& fn);

    // UI side, idempotent. After it returns no closure runs and the dispatcher is not called
    // again; workers still busy after `grace` are left to finish on their own.
    void Close(std::chrono::milliseconds grace = std::chrono::milliseconds(500));
    // Any thread; cheap enough to poll from a transfer loop.
    bool Closed() const { return FClosed.load(std::memory_order_acquire); }
    // Workers registered and not yet gone (for tests and diagnostics).
    int Workers() const;

private:
    TDispatch FDispatch;
    TPump FPump;
    std::atomic<bool> FClosed{false};
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    int FWorkers = 0;     // between TryBeginWork and EndWork
    int FHandingOver = 0; // inside the dispatcher, waiting for the UI thread
};
