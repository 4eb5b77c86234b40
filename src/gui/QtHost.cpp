#include "gui/QtHost.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <exception>
#include <memory>

#include "common/Locale.h"
#include "common/Paths.h"
#include "gui/AboutDialog.h"
#include "gui/ChartImage.h"
#include "gui/FormDialog.h"
#include "gui/Keyring.h"
#include "gui/QtConvert.h"
#include "ui/Control.h"

QStringList DesktopFilterToQt(const std::string& filter) {
    QStringList out;
    const QStringList parts = QStr(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // Qt reads the patterns from the last parenthesised group; drop one the text already shows.
        static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)$"));
        desc.remove(trailingGroup);
        if (desc.isEmpty()) desc = patterns.join(QLatin1Char(' '));
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QWidget* QtHost::DialogParent() const {
    if (QWidget* w = QApplication::activeWindow()) return w;
    return FMainWindow.data();
}

int QtHost::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
    QMessageBox box(DialogParent());
    switch (type) {
        case TMsgDlgType::Information: box.setIcon(QMessageBox::Information); box.setWindowTitle("Information"); break;
        case TMsgDlgType::Warning: box.setIcon(QMessageBox::Warning); box.setWindowTitle("Warning"); break;
        case TMsgDlgType::Error: box.setIcon(QMessageBox::Critical); box.setWindowTitle("Error"); break;
        case TMsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle("Confirm"); break;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(QStr(text));
    QMessageBox::StandardButtons b;
    if (buttons & mbYes) b |= QMessageBox::Yes;
    if (buttons & mbNo) b |= QMessageBox::No;
    if (buttons & mbOK) b |= QMessageBox::Ok;
    if (buttons & mbCancel) b |= QMessageBox::Cancel;
    if (!b) b = QMessageBox::Ok;
    box.setStandardButtons(b);
    switch (box.exec()) {
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        case QMessageBox::Cancel: return mrCancel;
        case QMessageBox::Ok: return mrOk;
        default: return (buttons & mbCancel) ? mrCancel : mrNone;  // closed with Esc or the frame
    }
}

bool QtHost::InputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool password) {
    bool ok = false;
    const QString r = QInputDialog::getText(DialogParent(), QStr(caption), QStr(prompt),
                                            password ? QLineEdit::Password : QLineEdit::Normal, QStr(value), &ok);
    if (ok) value = StdStr(r);
    return ok;
}

bool QtHost::ExecuteInputForm(TInputForm& form) {
    TFormDialog dlg(form, DialogParent());
    if (dlg.exec() != QDialog::Accepted) return false;
    form.Fields = dlg.Fields();
    return true;
}

namespace {
bool RunFileDialog(QWidget* parent, TFileDialog& dlg, bool save, bool overwritePrompt, const std::string& documentsDir) {
    QFileDialog fd(parent, QStr(dlg.Title));
    fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    fd.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !overwritePrompt) fd.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = DesktopFilterToQt(dlg.Filter);
    if (!filters.isEmpty()) {
        fd.setNameFilters(filters);
        const int idx = dlg.FilterIndex - 1;
        if (idx >= 0 && idx < filters.size()) fd.selectNameFilter(filters[idx]);
    }
    QString ext = QStr(dlg.DefaultExt);
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (!ext.isEmpty()) fd.setDefaultSuffix(ext);
    // Without a folder of its own (and a bare proposed name) the dialog opens in the user's
    // documents folder, not in whatever folder the program was started from.
    if (!dlg.InitialDir.empty()) fd.setDirectory(QStr(dlg.InitialDir));
    else if (!QFileInfo(QStr(dlg.FileName)).isAbsolute())
        fd.setDirectory(QFileInfo(QStr(documentsDir)).isDir() ? QStr(documentsDir) : QDir::homePath());
    if (!dlg.FileName.empty()) fd.selectFile(QStr(dlg.FileName));
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
    dlg.FileName = StdStr(fd.selectedFiles().first());
    const qsizetype chosen = filters.indexOf(fd.selectedNameFilter());
    if (chosen >= 0) dlg.FilterIndex = int(chosen) + 1;
    return true;
}
}  // namespace

bool QtHost::ExecuteOpenDialog(TOpenDialog& dlg) {
    return RunFileDialog(DialogParent(), dlg, false, false, DocumentsDir());
}

bool QtHost::ExecuteSaveDialog(TSaveDialog& dlg) {
    return RunFileDialog(DialogParent(), dlg, true, dlg.OverwritePrompt, DocumentsDir());
}

void QtHost::ShowAboutBox(const TAboutInfo& about) {
    std::unique_ptr<QDialog> dlg = MakeAboutDialog(about, DialogParent());
    dlg->exec();
}

void QtHost::SetBusyCursor(bool busy) {
    // Balanced: the override cursor stack must not grow with repeated "busy" calls.
    if (busy) {
        if (FBusyDepth++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (FBusyDepth > 0) {
        if (--FBusyDepth == 0) QApplication::restoreOverrideCursor();
    }
}

void QtHost::ProcessMessages() { QCoreApplication::processEvents(); }

void QtHost::RunOnUiThreadAndWait(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    // An exception must not unwind through the event loop; it is carried back to the caller.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

uint64_t QtHost::TickCountMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint64_t(timer.elapsed());
}

bool QtHost::DrawChart(TChart& chart, int w, int h, std::vector<uint8_t>& rgb) {
    bool ok = false;
    // Widgets may only be created on the UI thread.
    RunOnUiThreadAndWait([&] { ok = RenderChartRgb(chart, w, h, rgb); });
    return ok;
}

bool QtHost::SaveChartBitmap(TChart& chart, const std::string& path, int w, int h) {
    bool ok = false;
    RunOnUiThreadAndWait([&] { ok = SaveChartBmp(chart, path, w, h); });
    return ok;
}

bool QtHost::OpenWithDesktop(const std::string& path, std::function<void()> failedLater) {
    // xdg-open is how a Linux desktop opens a file with the user's handler; it reports through
    // its exit status whether a handler was found and ran.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(QStr(path)));
    // Not parented: closing the window must not end a browser that xdg-open runs in its place.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QStr(path)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedLater](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failedLater) failedLater();
                         process->deleteLater();
                     });
    process->start();
    if (process->waitForStarted(5000)) return true;
    delete process;
    return false;
}

TSecretStatus QtHost::ReadSecret(const std::string& name, std::string& value) { return KeyringRead(name, value); }
TSecretStatus QtHost::WriteSecret(const std::string& name, const std::string& value) {
    return KeyringWrite(name, value);
}

std::string QtHost::UserDataDir() { return XdgDataHome(); }
std::string QtHost::UserConfigDir() { return XdgConfigHome(); }
std::string QtHost::HomeDir() { return HomeDirectory(); }
std::string QtHost::DocumentsDir() { return XdgDocumentsDir(); }
std::string QtHost::ProgramDir() { return ExecutableDir(); }
char QtHost::DecimalSeparator() { return FormatSettings().DecimalSeparator; }
