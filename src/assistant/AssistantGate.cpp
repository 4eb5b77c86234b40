/*
 * Builds the shared gate on the first Get, binding the host of that moment; later Gets, even after
 * Close, return that same gate.
 */
#include "assistant/AssistantGate.h"

#include "ui/Application.h"

std::shared_ptr<TUiCallGate> TAssistantGate::Get() {
    if (!FGate) {
        Host* host = &TheHost();
        // The first callback runs a call on the UI thread and waits for it; the second pumps the
        // host's pending messages.
        FGate = std::make_shared<TUiCallGate>([host](const std::function<void()>& fn) { host->RunOnUiThreadAndWait(fn); },
                                              [host] { host->ProcessMessages(); });
    }
    return FGate;
}

void TAssistantGate::Close() {
    if (FGate) FGate->Close();
}
