/*
 * Queues timed marker reports and delivers them from one worker thread once each report's moment
 * is reached. post appends under m_mutex and wakes the thread. run waits for the front entry, pops
 * it and calls the handler with m_mutex released but m_deliveryMutex held, so setHandler and
 * dropOlderThan can wait out a report in progress. Generations below m_minGeneration are removed
 * from the queue and are also skipped at delivery.
 */
#include "platform/audio/MarkerNotifier.h"

#include <algorithm>

namespace tw {

MarkerNotifier::~MarkerNotifier()
{
    stop();
}

void MarkerNotifier::setHandler(Handler handler)
{
    std::lock_guard lock(m_deliveryMutex);
    m_handler = std::move(handler);
}

void MarkerNotifier::start()
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void MarkerNotifier::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    // Stopping from inside the handler would make the thread join itself, so it is detached
    // instead.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void MarkerNotifier::post(std::vector<Due> due)
{
    {
        std::lock_guard lock(m_mutex);
        for (Due& entry : due)
            m_queue.push_back(entry);
    }
    m_wake.notify_all();
}

void MarkerNotifier::dropOlderThan(quint64 generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation > m_minGeneration)
            m_minGeneration = generation;
        // Only queued entries are erased here; an entry that run has already popped is checked
        // against m_minGeneration at the moment of delivery.
        std::erase_if(m_queue, [generation](const Due& d) { return d.generation < generation; });
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        std::lock_guard wait(m_deliveryMutex);
    }
}

bool MarkerNotifier::hasPending() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_delivering;
}

void MarkerNotifier::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Due next = m_queue.front();
        if (Clock::now() < next.when) {
            m_wake.wait_until(lock, next.when);
            continue;
        }
        m_queue.pop_front();
        m_delivering = true;
        lock.unlock();
        {
            std::lock_guard delivery(m_deliveryMutex);
            if (next.generation >= m_minGeneration && m_handler)
                m_handler(next.cookie, next.frame);
        }
        lock.lock();
        m_delivering = false;
    }
}

} // namespace tw
