/*
 * Hands synthesised utterances to a SynthesisOutput on a worker thread of its own, so synthesis
 * can run ahead of delivery. push starts the thread on first use and blocks while kMaxQueued
 * utterances wait. deliver resamples each utterance, places its word marks and applies its volume.
 * Once the output cancels or refuses audio, the queue is dropped and push and drain return false.
 */
#include "platform/speech4/UtteranceStage.h"

#include <algorithm>
#include <cmath>

namespace tw::speech4 {

UtteranceStage::UtteranceStage(SynthesisOutput& output) : m_output(output) {}

// The worker returns only when closing with an empty queue, so utterances already pushed are still
// delivered before the join unless delivery has stopped.
UtteranceStage::~UtteranceStage()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool UtteranceStage::push(SpokenUtterance utterance)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.wait(lock, [this] { return m_stopped || m_queue.size() < kMaxQueued; });
    if (m_stopped)
        return false;
    m_queue.push_back(std::move(utterance));
    m_changed.notify_all();
    return true;
}

bool UtteranceStage::drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || (m_queue.empty() && !m_delivering); });
    return !m_stopped;
}

void UtteranceStage::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        SpokenUtterance utterance = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        m_changed.notify_all();
        lock.unlock();
        const bool going = !m_output.cancelled() && deliver(utterance);
        lock.lock();
        m_delivering = false;
        if (!going) {
            m_stopped = true;
            m_queue.clear();
        }
        m_changed.notify_all();
    }
}

bool UtteranceStage::deliver(const SpokenUtterance& utterance)
{
    std::vector<qint16> samples = m_converter.convert(
        utterance.samples.data(), utterance.samples.size(), utterance.sampleRate);
    if (samples.empty())
        return true;
    std::vector<WordMark> words;
    words.reserve(utterance.words.size());
    for (const SpokenUtterance::Word& w : utterance.words) {
        // A word at 0.5 s lands on frame 11 025, clamped to the converted audio. A mark earlier
        // than the one before it is dropped, so frames never go backwards.
        const auto frame = std::clamp<qsizetype>(std::llround(w.seconds * kEngineSampleRate), 0,
                                                 static_cast<qsizetype>(samples.size()));
        if (!words.empty() && frame < words.back().frame)
            continue;
        words.push_back({frame, w.offset});
    }
    ApplyVolume(samples, utterance.volume);
    return m_output.audio(samples, words);
}

} // namespace tw::speech4
