#pragma once

#include "band/handoff/HandoffFrame.h"
#include "band/handoff/HandoffSocket.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tw::handoff {

struct ConnectionState;

// The listening side of the hand-off socket, owned by the main window.
// Every frame from a peer of this user is handed to the handler on the
// thread the server lives on (the UI thread); what the handler returns is
// sent back on the same connection before the next frame of that
// connection is read. A frame that expects a reply and gets none from the
// handler is answered with HANDOFF_HANDLED, so the sender knows it was
// handled, as a synchronous window message tells it.
//
// Other users' connections, oversized and malformed frames close the
// connection; nothing of them reaches the handler.
class HandoffServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::optional<Frame>(const Frame&)>;
    enum class ListenResult {
        Listening,
        AlreadyRunning, // another process of this user listens there
        Failed,
    };

    explicit HandoffServer(Handler handler, QObject* parent = nullptr);
    ~HandoffServer() override;

    ListenResult listen(const QString& socketPath = defaultSocketPath());
    void close();
    bool isListening() const;
    QString socketPath() const { return m_path; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // A connection was closed unread: another user, or a broken frame.
    void connectionRefused(const QString& reason);

private:
    void acceptConnections();
    void serve(QLocalSocket* socket, ConnectionState& connection);

    Handler m_handler;
    QLocalServer* m_server = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace tw::handoff
