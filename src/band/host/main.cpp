// lumbra: the browser band's native-messaging host, and its registration
// with the browsers.

#include "band/handoff/HandoffSocket.h"
#include "band/host/BandMessages.h"
#include "band/host/LumbraHost.h"
#include "band/host/MainProgramLink.h"
#include "band/install/HostManifests.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

// Printed by usage(): to standard output for --help or -h, and to standard error for every refused
// call.
const char kUsage[] =
    "Usage: lumbra --register [--system | --user-data-dir DIR]\n"
    "       lumbra --unregister [--system | --user-data-dir DIR]\n"
    "\n"
    "lumbra is the native-messaging host of Tellwick's browser band: the browser\n"
    "starts it for the band's extension and talks to it over standard input and\n"
    "output. Run by hand, it only registers or unregisters itself.\n"
    "\n"
    "  --register         write the host manifests that let Chromium, Google Chrome\n"
    "                     and Firefox start this lumbra for the band's extension\n"
    "                     (registering again replaces them with the same content)\n"
    "  --unregister       remove the manifests that name this lumbra, and the\n"
    "                     folders registering made when they are left empty\n"
    "  --system           the system-wide folders (/etc/chromium, /etc/opt/chrome,\n"
    "                     /usr/lib/mozilla) instead of the user's\n"
    "  --user-data-dir DIR  only DIR/NativeMessagingHosts, for one Chromium profile\n"
    "  --help             this text\n";

// Process exit codes. ExitUsage (2) means the arguments were refused and the usage text was
// printed.
enum Exit { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

int usage(FILE* to, int code)
{
    std::fputs(kUsage, to);
    return code;
}

// The browser names the extension that opened the port: Chromium its
// origin, Firefox the manifest's path and the add-on's id.
bool startedByBand(const QStringList& args)
{
    using namespace tw::band;
    if (args.size() == 1)
        return args[0] == QStringLiteral("chrome-extension://%1/").arg(kChromiumExtensionId);
    if (args.size() == 2)
        return args[1] == kFirefoxExtensionId ||
               args[0] == QStringLiteral("chrome-extension://%1/").arg(kChromiumExtensionId);
    return false;
}

int registration(const QStringList& args)
{
    using namespace tw::band;
    bool doRegister = false, doUnregister = false, system = false;
    QString userDataDir;
    // Both "--user-data-dir DIR" and "--user-data-dir=DIR" are accepted. mid(16) skips the 16
    // characters of "--user-data-dir=", so "--user-data-dir=/tmp/p" gives "/tmp/p". A trailing
    // "--user-data-dir" with no DIR, or any unknown word, ends in usage with exit 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--register"))
            doRegister = true;
        else if (a == QLatin1String("--unregister"))
            doUnregister = true;
        else if (a == QLatin1String("--system"))
            system = true;
        else if (a == QLatin1String("--user-data-dir") && i + 1 < args.size())
            userDataDir = args[++i];
        else if (a.startsWith(QLatin1String("--user-data-dir=")))
            userDataDir = a.mid(16);
        else
            return usage(stderr, ExitUsage);
    }
    // Exactly one of --register and --unregister is required, and --system excludes a profile
    // folder. An explicitly empty DIR (as in --user-data-dir "") is also refused, since an empty
    // userDataDir would silently fall back to the user scope.
    if (doRegister == doUnregister || (system && !userDataDir.isEmpty()) ||
        (args.contains(QStringLiteral("--user-data-dir")) && userDataDir.isEmpty()))
        return usage(stderr, ExitUsage);
    // The canonical path of the running binary goes into each manifest. Unregistering compares
    // manifests against it, so only manifests naming this very file are removed.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QList<ManifestPlace> places =
        manifestPlaces(system ? ManifestScope::System : ManifestScope::User, userDataDir);
    const RegistrationResult result =
        doRegister ? registerHost(places, self) : unregisterHost(places, self);
    // Each manifest written or removed is listed on standard output and each problem on standard
    // error. The exit code follows result.ok().
    for (const QString& file : result.written)
        std::printf("%s %s\n", doRegister ? "wrote" : "removed", qPrintable(file));
    for (const QString& problem : result.problems)
        std::fprintf(stderr, "lumbra: %s\n", qPrintable(problem));
    return result.ok() ? ExitOk : ExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // The browser may close the port while a reply is written: the write
    // fails and the host ends at the end of input instead of being killed.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumbra"));
    const QStringList args = app.arguments().mid(1);
    // Help is checked first, so "--register --help" only prints the help.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))
        return usage(stdout, ExitOk);
    // Registration is checked before the browser-argument test, so a hand-run --register never
    // starts the host.
    if (args.contains(QStringLiteral("--register")) || args.contains(QStringLiteral("--unregister")))
        return registration(args);
    if (!startedByBand(args))
        return usage(stderr, ExitUsage);

    // The descriptors keep their defaults (0 and 1), the browser's pipe. Only the hand-off socket
    // and the voxdesk path are filled in.
    tw::band::LumbraHost::Options options;
    options.socketPath = tw::handoff::defaultSocketPath();
    options.mainProgram = tw::band::mainProgramPath();
    tw::band::LumbraHost host(options);
    host.start();
    // Runs until the host quits the application, which start() ties to the end of input.
    return QCoreApplication::exec();
}
