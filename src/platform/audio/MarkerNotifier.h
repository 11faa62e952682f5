#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tw {

// Reports markers at the moment their frame is heard. The device callback
// hands over whole buffers, so a marker in the middle of a buffer is due some
// milliseconds after the callback ran; this thread waits for that moment
// instead of reporting the whole buffer's markers early.
class MarkerNotifier
{
public:
    using Handler = std::function<void(quint64 cookie, qint64 frame)>;
    using Clock = std::chrono::steady_clock;

    struct Due
    {
        Clock::time_point when;
        quint64 cookie;
        qint64 frame;
        quint64 generation;
    };

    ~MarkerNotifier();

    void setHandler(Handler handler);
    void start();
    void stop();

    void post(std::vector<Due> due);
    // Forgets markers of generations before `generation`. Unless called from
    // the notifier thread itself, it also waits for a report in progress, so
    // that no stale marker is reported after it returns.
    void dropOlderThan(quint64 generation);
    bool hasPending() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Due> m_queue;
    bool m_stopping = false;
    bool m_delivering = false;
    std::thread m_thread;
    std::mutex m_deliveryMutex;
    std::atomic<quint64> m_minGeneration{0};
    Handler m_handler;
};

} // namespace tw
