#pragma once

#include "app/instance/InstanceHandoff.h"
#include "band/handoff/HandoffServer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tw::instance {

// One voxdesk per user. The first start listens on the hand-off socket (it
// takes over a socket left by a program that crashed); a later start finds
// it there, hands over its command line and ends.
class SingleInstance
{
public:
    enum class Role {
        First,      // this process listens: run the program
        HandedOver, // a running program took the command line: end with 0
        NoAnswer,   // one runs but did not take it in time: say so and end
        Alone,      // no socket could be had: run without the hand-off
    };

    explicit SingleInstance(QString socketPath = handoff::defaultSocketPath());
    ~SingleInstance();

    Role Start(const OpenRequest& request);
    QString errorString() const { return m_error; }
    // Every frame that reaches the socket goes to this handler once it is
    // set (frames that come earlier are answered as handled).
    void SetHandler(handoff::HandoffServer::Handler handler);
    handoff::HandoffServer* server() const { return m_server.get(); }

    // How long a second start waits for the running program's answer.
    static constexpr int kAnswerTimeLimitMs = 10000;

private:
    bool HandOver(const OpenRequest& request);

    QString m_path;
    QString m_error;
    std::unique_ptr<handoff::HandoffServer> m_server;
    std::shared_ptr<handoff::HandoffServer::Handler> m_handler;
};

} // namespace tw::instance
