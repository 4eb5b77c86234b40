#include "ui/HeadlessHost.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "ui/Control.h"

struct THeadlessHost::TUiQueue {
    struct Call {
        std::function<void()> Fn;
        bool Done = false;
        std::exception_ptr Error;
    };
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::shared_ptr<Call>> Pending;
    bool Gone = false;
};

THeadlessHost::THeadlessHost() : FUiThread(std::this_thread::get_id()), FQueue(std::make_shared<TUiQueue>()) {}

THeadlessHost::~THeadlessHost() {
    std::lock_guard<std::mutex> lk(FQueue->Lock);
    FQueue->Gone = true;
    FQueue->Pending.clear();
    FQueue->Changed.notify_all();
}

void THeadlessHost::ProcessMessages() {
    ++ProcessMessagesCalls;
    if (std::this_thread::get_id() != FUiThread) return;
    for (;;) {
        std::shared_ptr<TUiQueue::Call> call;
        {
            std::lock_guard<std::mutex> lk(FQueue->Lock);
            if (FQueue->Pending.empty()) return;
            call = FQueue->Pending.front();
            FQueue->Pending.pop_front();
        }
        try {
            call->Fn();
        } catch (...) {
            call->Error = std::current_exception();
        }
        std::lock_guard<std::mutex> lk(FQueue->Lock);
        call->Done = true;
        FQueue->Changed.notify_all();
    }
}

size_t THeadlessHost::PendingCalls() const {
    std::lock_guard<std::mutex> lk(FQueue->Lock);
    return FQueue->Pending.size();
}

void THeadlessHost::RunOnUiThreadAndWait(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == FUiThread) {
        fn();
        return;
    }
    const std::shared_ptr<TUiQueue> q = FQueue;  // the host may go while this caller waits
    auto call = std::make_shared<TUiQueue::Call>();
    call->Fn = fn;
    std::unique_lock<std::mutex> lk(q->Lock);
    if (q->Gone) return;
    q->Pending.push_back(call);
    q->Changed.wait(lk, [&] { return call->Done || q->Gone; });
    if (call->Error) std::rethrow_exception(call->Error);
}

int THeadlessHost::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
    Messages.push_back({text, type});
    if (!MessageReplies.empty()) {
        int r = MessageReplies.front();
        MessageReplies.pop_front();
        return r;
    }
    return (buttons & mbYes) ? mrYes : mrOk;
}

bool THeadlessHost::InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                               bool password) {
    Queries.push_back({caption, prompt, value, password});
    if (InputReplies.empty()) return false;
    value = InputReplies.front();
    InputReplies.pop_front();
    return true;
}

bool THeadlessHost::ExecuteOpenDialog(TOpenDialog& dlg) {
    if (OpenReplies.empty()) return false;
    dlg.FileName = OpenReplies.front();
    OpenReplies.pop_front();
    return true;
}

bool THeadlessHost::ExecuteSaveDialog(TSaveDialog& dlg) {
    if (SaveReplies.empty()) return false;
    dlg.FileName = SaveReplies.front();
    SaveReplies.pop_front();
    return true;
}

bool THeadlessHost::ExecuteInputForm(TInputForm& form) {
    Forms.push_back(form);
    while (!FormReplies.empty()) {
        std::vector<TFormField> fields = form.Fields;
        const std::vector<std::string> reply = FormReplies.front();
        FormReplies.pop_front();
        for (size_t i = 0; i < reply.size() && i < fields.size(); ++i) fields[i].Value = reply[i];
        const std::string error = form.Check ? form.Check(fields) : std::string();
        if (error.empty()) {
            form.Fields = std::move(fields);
            return true;
        }
        FormErrors.push_back(error);
    }
    return false;
}

bool THeadlessHost::OpenWithDesktop(const std::string& path, std::function<void()> failedLater) {
    if (!DesktopStarts) return false;
    OpenedWithDesktop.push_back(path);
    if (DesktopFailsLater && failedLater) failedLater();
    return true;
}

TSecretStatus THeadlessHost::ReadSecret(const std::string& name, std::string& value) {
    if (!KeyringReachable) return TSecretStatus::Unavailable;
    const auto it = Keyring.find(name);
    if (it == Keyring.end()) return TSecretStatus::NotFound;
    value = it->second;
    return TSecretStatus::Ok;
}

TSecretStatus THeadlessHost::WriteSecret(const std::string& name, const std::string& value) {
    if (!KeyringReachable || KeyringRefusesWrites) return TSecretStatus::Unavailable;
    Keyring[name] = value;
    return TSecretStatus::Ok;
}
