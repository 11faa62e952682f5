/*
 * Creates a hidden temporary file beside the target and registers it for removal on termination
 * signals. It then either renames that file onto the target (commit, commitAs) or unlinks it
 * (discard, which the destructor also calls). m_path is non-empty while a temporary file is owned,
 * and each path that gives it up clears m_path and unregisters m_handle.
 */
#include "platform/shell/TemporaryOutput.h"

#include "platform/shell/TempFileRegistry.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

TemporaryOutput::TemporaryOutput(QString target) : m_target(std::move(target)) {}

TemporaryOutput::~TemporaryOutput()
{
    discard();
}

bool TemporaryOutput::create(QString* error)
{
    discard();
    const QFileInfo info(m_target);
    // For a target /data/out.wav the pattern is /data/.out.wav.XXXXXX; mkstemp overwrites the X's
    // in place, so once it succeeds the buffer holds the real name.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                           info.fileName() + QStringLiteral(".XXXXXX"));
    // A termination signal between creating the file and registering it
    // would leave it behind: they are held back until both are done.
    sigset_t termination;
    // The old mask is restored afterwards rather than the signals simply unblocked, so a caller
    // that had already blocked them keeps them blocked.
    sigset_t previous;
    sigemptyset(&termination);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &termination, &previous);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        // errno is saved before the mask is restored, since that call may change it.
        const int error_ = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        *error = QString::fromLocal8Bit(std::strerror(error_));
        return false;
    }
    // mkstemp makes the file private; the output gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    m_path = QFile::decodeName(pattern);
    m_handle = RegisterTempFile(m_path);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

bool TemporaryOutput::commit(QString* error)
{
    return commitAs(m_target, error);
}

bool TemporaryOutput::commitAs(const QString& other, QString* error)
{
    if (m_path.isEmpty())
        return false;
    // The temporary file is in the target's folder and so on the same file system, which lets
    // rename replace the target in one step; on failure the file stays owned and registered, for a
    // later discard.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(other).constData()) !=
        0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    UnregisterTempFile(m_handle);
    m_handle = -1;
    m_path.clear();
    return true;
}

void TemporaryOutput::discard()
{
    if (m_path.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    UnregisterTempFile(m_handle);
    m_handle = -1;
    m_path.clear();
}

} // namespace tw
