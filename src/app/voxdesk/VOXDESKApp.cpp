#include "app/voxdesk/VOXDESKApp.h"

#include "app/mainwindow/CommandLine.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "app/voxdesk/SplashWindow.h"
#include "app/voxdesk/TerminationSignals.h"
#include "platform/settings/Profile.h"
#include "platform/shell/ProgramPaths.h"

#include <QApplication>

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

    // A start at login with "/minimize" shows nothing at all, not even the
    // splash.
    if (!IsMinimizeSwitch(arguments)) {
        CSplashWindow::EnableSplashScreen(true);
        CSplashWindow::ShowSplashScreen();
    }
    CSplashWindow::EnableSplashScreen(false);

    CVOXDESKDlg dlg(arguments);
    // A logout or kill ends the run the way Exit does, so the window
    // releases everything in its order.
    TerminationSignals termination;
    termination.Install([] { QCoreApplication::exit(0); });
    dlg.DoModal();
    return false;
}

} // namespace tw
