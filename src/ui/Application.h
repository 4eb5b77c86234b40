#pragma once
// The application object: holds the Host and runs every handler the view invokes through
// one dispatcher, which turns an escaping exception into a message box (the window's
// general error display) instead of tearing the program down.
#include <exception>
#include <functional>

#include "ui/Host.h"

class TApplication {
public:
    Host* host() const { return FHost; }
    void SetHost(Host* h) { FHost = h; }

    // Runs fn; an exception is shown as an error message.
    void Dispatch(const std::function<void()>& fn);
    void ShowException(const std::exception& e);

private:
    Host* FHost = nullptr;
};

TApplication& Application();
// Shortcut for handlers.
Host& TheHost();

// Sets a re-entrancy flag for its lifetime and clears it on every way out.
class TScopedFlag {
public:
    explicit TScopedFlag(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TScopedFlag() { FFlag = false; }
    TScopedFlag(const TScopedFlag&) = delete;
    TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
    bool& FFlag;
};
