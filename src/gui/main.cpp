// Program entry: the application, the Qt host, the main window and its message loop.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <memory>

#include "app/TFormPreview.h"
#include "common/Locale.h"
#include "common/TextFile.h"
#include "gui/LookAndFeel.h"
#include "gui/QtHost.h"
#include "gui/QtView.h"
#include "gui/WindowPlacement.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    // Ties the window to its desktop entry and icon once installed (task bars, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.ondrix.WQSim"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.ondrix.WQSim")));
    // Qt switches the C library to the user's locale; file formats need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    InitRegionalSettingsFromEnvironment();

    QtHost host;
    Application().SetHost(&host);

    auto form = std::make_unique<TFormPreview>();
    InstallLookAndFeel(form->HintPause);
    Application().Dispatch([&] { form->FormCreate(); });

    int rc = 0;
    {
        TQtView view(*form);
        host.SetMainWindow(view.Window());
        Application().Dispatch([&] { form->FormShow(); });
        if (!ShowPlaced(*view.Window(), form->FPlacement)) view.Show();
        rc = app.exec();
        form->FPlacement = PlacementOf(*view.Window());
        Application().Dispatch([&] { form->FormDestroy(); });
    }
    form.reset();
    Application().SetHost(nullptr);
    return rc;
}
