/*
 * Carries a message number and two parameters to a QObject as a custom Qt event. The event type is
 * registered once, on first use, and shared by every instance. SendPrivateMessage delivers the
 * event at once and returns its result after the receiver has handled it. PostPrivateMessage
 * queues a heap copy for later, which Qt then owns. Both do nothing for a null target, and
 * SendPrivateMessage then returns 0.
 */
#include "app/mainwindow/PrivateMessage.h"

#include <QCoreApplication>

namespace tw {

PrivateMessageEvent::PrivateMessageEvent(int message, qintptr wParam, qintptr lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type PrivateMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

qintptr SendPrivateMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    if (!target)
        return 0;
    PrivateMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}

void PostPrivateMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new PrivateMessageEvent(message, wParam, lParam));
}

} // namespace tw
