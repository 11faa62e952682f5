/*
 * Starts one worker with posix_spawn and keeps its pid, the read end of its report pipe and its
 * unnamed audio file. start puts the text into a memory file for standard input and makes the
 * audio file, plus a scratch file for an MP3. It then maps these onto the child's descriptors 0, 3
 * and 4, with standard output and error on the pipe. The caller polls reportFd, calls readReport
 * until it returns false, then reap for the exit status. kill and the destructor end the worker
 * and close what is still open.
 */
#include "export/parallel/PieceProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn, so the worker inherits this process's environment.
extern char** environ;

namespace tw::parallel {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Leaves the descriptor at -1, so later calls and checks see it closed.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The piece's text as the worker's standard input: in memory, so that a
// large piece never blocks on a pipe.
int textFile(const QByteArray& utf8, QString* error)
{
    // MFD_CLOEXEC keeps the file out of other children; the dup2 in the spawn actions gives the
    // worker a copy without the flag.
    const int fd = ::memfd_create("tellwick-piece", MFD_CLOEXEC);
    if (fd < 0) {
        *error = systemError();
        return -1;
    }
    qsizetype done = 0;
    while (done < utf8.size()) {
        const ssize_t n = ::write(fd, utf8.constData() + done, size_t(utf8.size() - done));
        if (n <= 0) {
            *error = systemError();
            ::close(fd);
            return -1;
        }
        done += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    // Rewound by the lseek above, so the worker reads its standard input from the start.
    return fd;
}

} // namespace

int AnonymousFile(const QString& folder, QString* error)
{
    const QByteArray dir = QFile::encodeName(folder);
    // O_TMPFILE makes a file with no name on the folder's file system, readable only by this user.
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // File systems without unnamed files: a named one, unlinked at once.
    QByteArray pattern = dir + "/.tellwick-piece.XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = systemError();
        return -1;
    }
    ::unlink(pattern.constData());
    return fd;
}

// kill reaps the worker before the audio descriptor closes.
PieceProcess::~PieceProcess()
{
    kill();
    closeAudio();
}

bool PieceProcess::start(const QString& program, const PieceOrder& spec, const QByteArray& utf8,
                         const QString& folder, QString* error)
{
    const bool mp3 = spec.format == output::OutputFormat::Mp3;
    int text = textFile(utf8, error);
    m_audio = AnonymousFile(folder, error);
    // The text and audio files are both attempted; `error` keeps the message of the last step that
    // failed.
    int scratch = mp3 && m_audio >= 0 ? AnonymousFile(folder, error) : -1;
    int pipeFds[2] = {-1, -1};
    const bool ready = text >= 0 && m_audio >= 0 && (!mp3 || scratch >= 0);
    if (ready && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        *error = systemError();
    // pipeFds[0] stays -1 when pipe2 failed.
    if (!ready || pipeFds[0] < 0) {
        closeFd(text);
        closeFd(scratch);
        closeAudio();
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, text, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // Standard output and error share the pipe, so anything the worker prints to either lands
    // among its report lines.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_adddup2(&actions, m_audio, kWorkerAudioFd);
    if (scratch >= 0)
        posix_spawn_file_actions_adddup2(&actions, scratch, kWorkerScratchFd);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args{path};
    for (const QString& a : spec.toArguments())
        args.push_back(a.toUtf8());
    std::vector<char*> argv;
    // argv points into `args`, which must live until posix_spawn returns.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn takes the path as given, with no search of PATH.
    const int spawned = ::posix_spawn(&m_pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    closeFd(text);
    closeFd(scratch);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        // posix_spawn returns its error number instead of setting errno; it is copied so
        // systemError can word it.
        errno = spawned;
        *error = QStringLiteral("%1: %2").arg(program, systemError());
        ::close(pipeFds[0]);
        m_pid = -1;
        closeAudio();
        return false;
    }
    m_report = pipeFds[0];
    ::fcntl(m_report, F_SETFL, ::fcntl(m_report, F_GETFL) | O_NONBLOCK);
    return true;
}

// Drains the pipe: true at EAGAIN, when more may come; at end of file or another error it closes
// the descriptor, so reportFd becomes -1, and returns false.
bool PieceProcess::readReport(QByteArray* into)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_report, buffer, sizeof buffer);
        if (n > 0) {
            into->append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        closeFd(m_report);
        return false;
    }
}

bool PieceProcess::reap()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // A worker ended by a signal, including SIGKILL from kill, counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PieceProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap();
    }
    closeFd(m_report);
}

void PieceProcess::closeAudio()
{
    closeFd(m_audio);
}

} // namespace tw::parallel
