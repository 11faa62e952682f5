#include "app/voxdesk/VOXDESKApp.h"

#include "app/instance/SingleInstance.h"
#include "app/mainwindow/CommandLine.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "app/voxdesk/SplashWindow.h"
#include "platform/converters/ConverterProcess.h"
#include "platform/shell/TerminationSignals.h"
#include "platform/settings/Profile.h"
#include "platform/shell/ProgramPaths.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace tw {

bool CVOXDESKApp::InitInstance(const QStringList& arguments)
{
    // The profile lives under Varrow/Tellwick.
    QCoreApplication::setOrganizationName(Profile::kOrganisation);
    QCoreApplication::setApplicationName(Profile::kApplication);
    // The program ends when the main window's run ends, not when its last
    // visible window closes (it may run hidden with only a tray icon).
    QApplication::setQuitOnLastWindowClosed(false);

    // A broken installation still reads aloud; say what is lost and why.
    const QString missing = ProgramPaths::missingDataMessage();
    if (!missing.isEmpty())
        std::fprintf(stderr, "voxdesk: %s\n", qPrintable(missing));

    // One program per user: a second start hands its files to the first.
    instance::SingleInstance single;
    switch (single.Start(instance::MakeOpenRequest(!IsMinimizeSwitch(arguments),
                                                   FilesOfCommandLine(arguments)))) {
    case instance::SingleInstance::Role::HandedOver:
        return false;
    case instance::SingleInstance::Role::NoAnswer:
        // Starting a second program would give two clipboard prompts for
        // every copy; the user learns why nothing came up instead.
        QMessageBox::warning(nullptr, QStringLiteral("Tellwick"), single.errorString());
        m_exitCode = 1;
        return false;
    case instance::SingleInstance::Role::Alone:
        std::fprintf(stderr, "voxdesk: no hand-off socket (%s); a second start will run "
                             "a program of its own\n",
                     qPrintable(single.errorString()));
        break;
    case instance::SingleInstance::Role::First:
        break;
    }

    // A start at login with "/minimize" shows nothing at all, not even the
    // splash.
    if (!IsMinimizeSwitch(arguments)) {
        CSplashWindow::EnableSplashScreen(true);
        CSplashWindow::ShowSplashScreen();
    }
    CSplashWindow::EnableSplashScreen(false);

    CVOXDESKDlg dlg(arguments, single.server());
    single.SetHandler([&dlg](const handoff::Frame& frame) { return dlg.OnHandoffFrame(frame); });
    // A logout or kill ends the run the way Exit does, so the window
    // releases everything in its order.
    TerminationSignals termination;
    termination.Install([](int) {
        // A converter runs in a process group of its own, out of reach of
        // the terminal's signal: end it, or it outlives the program.
        EndRunningConverters();
        QCoreApplication::exit(0);
    });
    dlg.DoModal();
    single.SetHandler(nullptr);
    return false;
}

} // namespace tw
