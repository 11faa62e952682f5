#pragma once

#include "band/handoff/HandoffFrame.h"

#include <QString>
#include <memory>
#include <optional>

class QLocalSocket;

namespace tw::handoff {

// The band's end of the hand-off socket: one connection to the main window,
// used the way the band used SendMessage and PostMessage. A send writes the
// frame and waits until the main window has handled it (its reply, or
// HANDOFF_HANDLED); a post only writes it.
class HandoffClient
{
public:
    HandoffClient();
    ~HandoffClient();
    HandoffClient(const HandoffClient&) = delete;
    HandoffClient& operator=(const HandoffClient&) = delete;

    // Connects when a main window of this user listens at the path. Another
    // user's listener counts as none.
    bool connectTo(const QString& socketPath, int timeoutMs = 1000);
    bool isConnected() const;
    void disconnect();

    // Nothing when the main window went away, broke the protocol or did not
    // answer in time; the connection is closed then.
    std::optional<Frame> send(const Frame& frame, int timeoutMs = kDefaultReplyTimeoutMs);
    bool post(const Frame& frame);

    QString errorString() const { return m_error; }

    // Long enough for a main window that opens a page of many megabytes.
    static constexpr int kDefaultReplyTimeoutMs = 120000;

private:
    bool writeAll(const QByteArray& bytes, int timeoutMs);
    void fail(const QString& reason);

    std::unique_ptr<QLocalSocket> m_socket;
    QString m_error;
};

} // namespace tw::handoff
