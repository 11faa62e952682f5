/*
 * Decides at start-up whether this process serves the hand-off socket or passes its open request
 * to the process already serving it. Start prepares the socket's folder, takes a lock file beside
 * the socket and tries to listen. If another process is listening, Start drops its own server and
 * calls HandOver, which sends the encoded request and waits for a frame back. The handler lives in
 * a shared holder, so SetHandler can fill it in after the server is running.
 */
#include "app/instance/SingleInstance.h"

#include "band/handoff/HandoffClient.h"
#include "band/handoff/HandoffSocket.h"

#include <QFileInfo>
#include <QLockFile>

namespace tw::instance {

namespace {

// Two starts at the same moment must not both find the socket free.
constexpr int kLockWaitMs = 5000;

} // namespace

SingleInstance::SingleInstance(QString socketPath)
    : m_path(std::move(socketPath)),
      m_handler(std::make_shared<handoff::HandoffServer::Handler>())
{
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::SetHandler(handoff::HandoffServer::Handler handler)
{
    *m_handler = std::move(handler);
}

bool SingleInstance::HandOver(const OpenRequest& request)
{
    handoff::HandoffClient client;
    if (!client.connectTo(m_path))
        return false;
    const std::optional<handoff::Frame> answer =
        client.send(EncodeOpenRequest(request), kAnswerTimeLimitMs);
    // A missing answer is the only case that writes an error here; a failed connect leaves m_error
    // as it was, for Start to fill in.
    if (!answer)
        m_error = QStringLiteral("Tellwick is already running but did not answer: %1")
                      .arg(client.errorString());
    return answer.has_value();
}

SingleInstance::Role SingleInstance::Start(const OpenRequest& request)
{
    if (!handoff::prepareSocketFolder(m_path, &m_error))
        return Role::Alone;
    QLockFile lock(QFileInfo(m_path).absolutePath() + QStringLiteral("/voxdesk.lock"));
    // The lock is held across listen, so two starts made at the same moment are taken one after
    // the other.
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = QStringLiteral("the start lock %1 is held").arg(lock.fileName());
        return Role::Alone;
    }
    auto handler = m_handler;
    m_server = std::make_unique<handoff::HandoffServer>(
        [handler](const handoff::Frame& frame) -> std::optional<handoff::Frame> {
            if (*handler)
                return (*handler)(frame);
            return std::nullopt;
        });
    switch (m_server->listen(m_path)) {
    case handoff::HandoffServer::ListenResult::Listening:
        return Role::First;
    case handoff::HandoffServer::ListenResult::AlreadyRunning:
        m_server.reset();
        // The lock is released before the hand-over, so other starts are not held back while this
        // one waits up to kAnswerTimeLimitMs for the answer.
        lock.unlock();
        if (HandOver(request))
            return Role::HandedOver;
        if (m_error.isEmpty())
            m_error = QStringLiteral("Tellwick is already running but could not be reached.");
        return Role::NoAnswer;
    case handoff::HandoffServer::ListenResult::Failed:
        break;
    }
    // Read before the reset, which destroys the server that holds the text.
    m_error = m_server->errorString();
    m_server.reset();
    return Role::Alone;
}

} // namespace tw::instance
