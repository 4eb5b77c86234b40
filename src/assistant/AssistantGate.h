#pragma once
// The window's end of the assistant's hand-over from worker threads: made on first use with
// the host of that moment, closed when the window shuts down (or is destroyed), after which
// no answer reaches the window any more.
#include <memory>

#include "ui/UiCallGate.h"

class TAssistantGate {
public:
    TAssistantGate() = default;
    TAssistantGate(const TAssistantGate&) = delete;
    TAssistantGate& operator=(const TAssistantGate&) = delete;
    ~TAssistantGate() { Close(); }

    std::shared_ptr<TUiCallGate> Get();
    void Close();

private:
    std::shared_ptr<TUiCallGate> FGate;
};
