/*
 * Places the per-user socket and checks it with POSIX calls. prepareSocketFolder creates or checks
 * the folder that holds the socket, and peerUid reads the connected peer's credentials through
 * SO_PEERCRED. The server prepares the folder before it listens, and both ends run peerIsThisUser
 * on each connection.
 */
#include "band/handoff/HandoffSocket.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::handoff {

QString defaultSocketPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/tellwick/voxdesk.sock");
}

bool prepareSocketFolder(const QString& socketPath, QString* error)
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is accepted here, because its type and owner are checked next.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    struct stat info{};
    // lstat does not follow a symlink at this path, so a link fails S_ISDIR instead of being
    // followed.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder of this user").arg(folder);
        return false;
    }
    // chmod runs only when group or other bits are set, so 0755 becomes 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("Cannot protect %1").arg(folder);
        return false;
    }
    return true;
}

qint64 peerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return -1;
    struct ucred credentials{};
    socklen_t size = sizeof credentials;
    // A short answer from getsockopt is treated the same as a failure.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return -1;
    return credentials.uid;
}

bool peerIsThisUser(qintptr socketDescriptor)
{
    // geteuid is unsigned, so the -1 meaning "cannot tell" never matches and an unknown peer is
    // refused.
    return peerUid(socketDescriptor) == qint64(::geteuid());
}

} // namespace tw::handoff
