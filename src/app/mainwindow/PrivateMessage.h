#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

namespace tw {

// A private window message: its number and two parameters, and a result
// the handler fills in for a synchronous send.
class PrivateMessageEvent : public QEvent
{
public:
    PrivateMessageEvent(int message, qintptr wParam, qintptr lParam);

    static QEvent::Type eventType();

    int message() const { return m_message; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    qintptr result() const { return m_result; }
    void setResult(qintptr result) { m_result = result; }

private:
    int m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};

// Delivers the message at once and returns the handler's result (0 when
// nobody handled it).
qintptr SendPrivateMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);
// Queues the message for the event loop.
void PostPrivateMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);

} // namespace tw
