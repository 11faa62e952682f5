/*
 * Buffers voice events under one mutex and wakes the owner with at most one notification in
 * flight. push filters each event by the queued mask and posts only for kinds in the notify mask;
 * take drains in arrival order. The owner must call notificationArrived when a notification
 * arrives, or no further one is posted.
 */
#include "platform/speech5/VoiceEventQueue.h"

namespace tw {

namespace {
// Both masks start as bits 1 and 2 (0x6), the stream start and end kinds, until setInterest
// replaces them.
constexpr quint64 kStreamEvents =
    VoiceEventBit(VoiceEventKind::StartInputStream) | VoiceEventBit(VoiceEventKind::EndInputStream);
}

VoiceEventQueue::VoiceEventQueue(std::function<void()> postNotification)
    : m_notifyInterest(kStreamEvents)
    , m_queuedInterest(kStreamEvents)
    , m_post(std::move(postNotification))
{
}

void VoiceEventQueue::setInterest(quint64 notifyInterest, quint64 queuedInterest)
{
    std::lock_guard lock(m_mutex);
    m_notifyInterest = notifyInterest;
    m_queuedInterest = queuedInterest;
}

void VoiceEventQueue::push(const VoiceEvent& event)
{
    const quint64 bit = VoiceEventBit(event.kind);
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        // A kind outside the queued mask is dropped, so it never posts even when the notify mask
        // holds it.
        if (!(m_queuedInterest & bit))
            return;
        m_events.push_back(event);
        if ((m_notifyInterest & bit) && !m_posted) {
            m_posted = true;
            post = true;
        }
    }
    // The callback runs after the lock is released, so it may call back into the queue without
    // deadlocking on the non-recursive mutex.
    if (post)
        m_post();
}

bool VoiceEventQueue::take(VoiceEvent* event)
{
    std::lock_guard lock(m_mutex);
    if (m_events.empty())
        return false;
    *event = m_events.front();
    m_events.pop_front();
    return true;
}

bool VoiceEventQueue::notificationArrived()
{
    std::lock_guard lock(m_mutex);
    // Clearing m_posted lets the next event of interest post again.
    m_posted = false;
    return !m_events.empty();
}

} // namespace tw
