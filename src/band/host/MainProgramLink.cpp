#include "band/host/MainProgramLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace tw::band {

namespace {

constexpr int kPollMs = 20;

bool isExecutable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString mainProgramPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/voxdesk");
    if (isExecutable(beside))
        return beside;
    return QStringLiteral(TW_INSTALL_BINDIR "/voxdesk");
}

MainProgramLink::MainProgramLink(QString socketPath, QString programPath, int waitMs,
                                 QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_programPath(std::move(programPath)),
      m_waitMs(waitMs)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &MainProgramLink::poll);
}

void MainProgramLink::ensure(const QStringList& arguments, std::function<void(bool)> done)
{
    m_waiters.append(std::move(done));
    if (m_timer.isActive())
        return;
    if (m_client.connectTo(m_socketPath)) {
        finish(true);
        return;
    }
    // voxdesk must not write into the browser's message pipe, nor keep it
    // or the browser's error output open after this host has ended.
    QProcess starter;
    starter.setProgram(m_programPath);
    starter.setArguments(arguments);
    starter.setStandardInputFile(QProcess::nullDevice());
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    starter.startDetached();
    m_started.start();
    m_timer.start();
}

void MainProgramLink::poll()
{
    // Looking comes before the clock: a window that is there is taken even
    // when this turn comes late.
    if (m_client.connectTo(m_socketPath, 200)) {
        finish(true);
        return;
    }
    if (m_started.elapsed() > m_waitMs)
        finish(false);
}

void MainProgramLink::finish(bool found)
{
    m_timer.stop();
    const QList<std::function<void(bool)>> waiters = std::exchange(m_waiters, {});
    for (const auto& done : waiters)
        done(found);
}

bool MainProgramLink::connected()
{
    // A main program that was restarted listens again at the same place.
    return m_client.isConnected() || m_client.connectTo(m_socketPath, 200);
}

bool MainProgramLink::sendText(quint32 code, const QString& text)
{
    return connected() && m_client.send(handoff::Frame::copyData(code, text)).has_value();
}

std::optional<handoff::Frame> MainProgramLink::query(quint32 message)
{
    if (!connected())
        return std::nullopt;
    return m_client.send(handoff::Frame::privateMessage(message));
}

bool MainProgramLink::sendMessage(quint32 message)
{
    if (!connected())
        return false;
    if (!handoff::expectsReply(message))
        return m_client.post(handoff::Frame::privateMessage(message));
    return m_client.send(handoff::Frame::privateMessage(message)).has_value();
}

} // namespace tw::band
