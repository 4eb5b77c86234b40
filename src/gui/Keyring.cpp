#include "gui/Keyring.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

#include "common/Debug.h"
#include "gui/QtConvert.h"

namespace {

// A locked keyring asks the user for its password; that answer may take a while.
constexpr int kKeyringWaitMs = 120000;

// Runs the job and waits for it. The job deletes itself when it ends, also after the wait has
// given up on it; its result then reaches nobody.
TSecretStatus Run(QKeychain::Job* job, const char* what, QString* text = nullptr) {
    struct Outcome {
        bool Done = false;
        QKeychain::Error Error = QKeychain::NoError;
        QString ErrorText, Text;
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a plain-text copy somewhere else
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* j) {
        outcome->Done = true;
        outcome->Error = j->error();
        outcome->ErrorText = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) outcome->Text = read->textData();
        if (waiting) waiting->quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->Done) loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!outcome->Done) {
        OutputDebugString(std::string("Keyring ") + what + ": no answer");
        return TSecretStatus::Unavailable;
    }
    switch (outcome->Error) {
        case QKeychain::NoError:
            if (text) *text = outcome->Text;
            return TSecretStatus::Ok;
        case QKeychain::EntryNotFound:
            return TSecretStatus::NotFound;
        default:
            // The keyring's own words, which never carry the secret.
            OutputDebugString(std::string("Keyring ") + what + ": " + StdStr(outcome->ErrorText));
            return TSecretStatus::Unavailable;
    }
}

}  // namespace

TSecretStatus KeyringRead(const std::string& name, std::string& value) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService));
    job->setKey(QStr(name));
    QString text;
    const TSecretStatus st = Run(job, "read", &text);
    if (st == TSecretStatus::Ok) value = StdStr(text);
    return st;
}

TSecretStatus KeyringWrite(const std::string& name, const std::string& value) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
    job->setKey(QStr(name));
    job->setTextData(QStr(value));
    return Run(job, "write");
}
