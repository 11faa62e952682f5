/*
 * Drives one blocking QLocalSocket. connectTo opens it and checks the peer's user, writeAll writes
 * until the socket has sent everything, send follows that by reading a reply with a FrameReader,
 * and post only writes. Every failure goes through fail, which records the reason and drops the
 * socket, so a new connectTo is needed after any error.
 */
#include "band/handoff/HandoffClient.h"

#include "band/handoff/FrameReader.h"
#include "band/handoff/HandoffSocket.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace tw::handoff {

HandoffClient::HandoffClient() = default;
HandoffClient::~HandoffClient() = default;

bool HandoffClient::connectTo(const QString& socketPath, int timeoutMs)
{
    // Aborts any earlier connection before the socket is replaced.
    disconnect();
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(socketPath);
    if (!m_socket->waitForConnected(timeoutMs)) {
        fail(m_socket->errorString());
        return false;
    }
    // A listener running as another user is refused, exactly as if none were there.
    if (!peerIsThisUser(m_socket->socketDescriptor())) {
        fail(QStringLiteral("the listener at %1 is not this user's").arg(socketPath));
        return false;
    }
    m_error.clear();
    return true;
}

bool HandoffClient::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void HandoffClient::disconnect()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}

void HandoffClient::fail(const QString& reason)
{
    m_error = reason;
    disconnect();
}

bool HandoffClient::writeAll(const QByteArray& bytes, int timeoutMs)
{
    if (!isConnected()) {
        fail(QStringLiteral("not connected"));
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    m_socket->write(bytes);
    while (m_socket->bytesToWrite() > 0) {
        // qMax keeps each wait at 1 ms or more, so it never passes 0 or the -1 that a deadline
        // without limit reports.
        if (!m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) ||
            deadline.hasExpired()) {
            // The last bytes may have left even though the wait reported failure.
            if (m_socket->bytesToWrite() == 0)
                break;
            fail(QStringLiteral("the main program did not take the message: %1")
                     .arg(m_socket->errorString()));
            return false;
        }
    }
    return true;
}

std::optional<Frame> HandoffClient::send(const Frame& frame, int timeoutMs)
{
    // The deadline starts before the write, so the reply loop only gets the time the write left
    // over.
    QDeadlineTimer deadline(timeoutMs);
    if (!writeAll(encodeFrame(frame), timeoutMs))
        return std::nullopt;
    // A fresh reader for each call caps a reply at kMaxReplyPayload. Bytes that follow the first
    // reply frame are thrown away along with the reader.
    FrameReader reader(kMaxReplyPayload);
    Frame reply;
    for (;;) {
        reader.append(m_socket->readAll());
        switch (reader.next(&reply)) {
        case FrameReader::Status::FrameReady:
            return reply;
        case FrameReader::Status::Malformed:
            fail(QStringLiteral("the main program sent a broken reply"));
            return std::nullopt;
        case FrameReader::Status::NeedMore:
            break;
        }
        if (deadline.hasExpired() || m_socket->state() != QLocalSocket::ConnectedState ||
            !m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // One last read picks up a reply that arrived together with the close or the timeout.
            reader.append(m_socket->readAll());
            if (reader.next(&reply) == FrameReader::Status::FrameReady)
                return reply;
            fail(QStringLiteral("the main program did not answer"));
            return std::nullopt;
        }
    }
}

bool HandoffClient::post(const Frame& frame)
{
    // Nothing is read back after a post, because the server sends no reply for a message that
    // expectsReply rejects.
    return writeAll(encodeFrame(frame), 10000);
}

} // namespace tw::handoff
