#pragma once

#include "platform/speech5/VoiceTypes.h"

#include <deque>
#include <functional>
#include <mutex>

namespace tw {

// The voice's event queue between the threads that produce events (the
// playback notifier, the synthesis thread) and the owner that drains it.
// One notification is outstanding at a time: a new one is posted for an
// event of interest only after the owner has received the previous one, so
// a burst of events costs one notification and none is left unannounced.
class VoiceEventQueue
{
public:
    explicit VoiceEventQueue(std::function<void()> postNotification);

    void setInterest(quint64 notifyInterest, quint64 queuedInterest);
    // Any thread.
    void push(const VoiceEvent& event);
    // Owner thread.
    bool take(VoiceEvent* event);
    // Owner thread, when a posted notification arrives: true if events wait.
    bool notificationArrived();

private:
    std::mutex m_mutex;
    std::deque<VoiceEvent> m_events;
    quint64 m_notifyInterest;
    quint64 m_queuedInterest;
    bool m_posted = false;
    std::function<void()> m_post;
};

} // namespace tw
