#include "band/handoff/HandoffServer.h"

#include "band/handoff/FrameReader.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

namespace tw::handoff {

// What the server keeps per connection: its reader, and whether a handler
// is running for it (a handler may run a local event loop, during which the
// same connection must not be served again).
struct ConnectionState
{
    FrameReader reader{kMaxRequestPayload};
    bool busy = false;
};

namespace {

bool isServerListeningAt(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool up = probe.waitForConnected(1000) && peerIsThisUser(probe.socketDescriptor());
    probe.abort();
    return up;
}

} // namespace

HandoffServer::HandoffServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

HandoffServer::~HandoffServer()
{
    close();
}

HandoffServer::ListenResult HandoffServer::listen(const QString& socketPath)
{
    close();
    m_path = socketPath;
    if (!prepareSocketFolder(socketPath, &m_error))
        return ListenResult::Failed;
    // Qt binds the user-only socket elsewhere and renames it into place,
    // which would silently take the path over from a running program: ask
    // first.
    if (isServerListeningAt(socketPath)) {
        m_error = QStringLiteral("Another main program listens at %1").arg(socketPath);
        return ListenResult::AlreadyRunning;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandoffServer::acceptConnections);
    if (m_server->listen(socketPath))
        return ListenResult::Listening;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by a program that ended without closing it.
        QLocalServer::removeServer(socketPath);
        if (m_server->listen(socketPath))
            return ListenResult::Listening;
    }
    m_error = m_server->errorString();
    delete m_server;
    m_server = nullptr;
    return ListenResult::Failed;
}

void HandoffServer::close()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool HandoffServer::isListening() const
{
    return m_server && m_server->isListening();
}

void HandoffServer::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT connectionRefused(QStringLiteral("peer of another user"));
            continue;
        }
        // The state lives as long as the socket's readyRead connection.
        auto state = std::make_shared<ConnectionState>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, state] { serve(socket, *state); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            serve(socket, *state);
    }
}

void HandoffServer::serve(QLocalSocket* rawSocket, ConnectionState& connection)
{
    if (connection.busy)
        return;
    // A handler may run the event loop and the peer may go meanwhile: the
    // guard tells, and with the socket the state is gone too.
    QPointer<QLocalSocket> socket(rawSocket);
    ConnectionState* state = &connection;
    state->busy = true;
    while (socket) {
        state->reader.append(socket->readAll());
        Frame frame;
        const FrameReader::Status status = state->reader.next(&frame);
        if (status == FrameReader::Status::NeedMore)
            break;
        if (status == FrameReader::Status::Malformed) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT connectionRefused(QStringLiteral("malformed frame"));
            return;
        }
        std::optional<Frame> reply = m_handler ? m_handler(frame) : std::nullopt;
        if (!socket)
            return;
        if (!reply && expectsReply(frame.message))
            reply = Frame::handled();
        if (reply && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(encodeFrame(*reply));
            socket->flush();
        }
    }
    if (socket)
        state->busy = false;
}

} // namespace tw::handoff
