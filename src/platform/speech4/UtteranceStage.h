#pragma once

#include "platform/speech4/EngineRateConverter.h"
#include "platform/speech4/FliteSynthesizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tw::speech4 {

// One synthesised utterance at the voice's own rate.
struct SpokenUtterance
{
    struct Word
    {
        float seconds = 0.f;  // start from the utterance's start
        qsizetype offset = 0; // UTF-16 offset of the word in the text
    };
    std::vector<qint16> samples;
    int sampleRate = 0;
    std::vector<Word> words;
    quint32 volume = 0xFFFFFFFF;
};

// The second half of speaking a text: converts each utterance to the
// engine's rate, scales it and hands it with its words to the output, on a
// thread of its own, while the synthesiser makes the next one. Utterances
// reach the output in the order they were pushed; drain() lets the caller
// act on the output itself (a control tag) after everything before it.
class UtteranceStage
{
public:
    explicit UtteranceStage(SynthesisOutput& output);
    // Delivers what is queued, unless the output stopped or was cancelled.
    ~UtteranceStage();
    UtteranceStage(const UtteranceStage&) = delete;
    UtteranceStage& operator=(const UtteranceStage&) = delete;

    // False once the output has stopped the text.
    bool push(SpokenUtterance utterance);
    // Waits until every pushed utterance is delivered; false once the
    // output has stopped the text.
    bool drain();

private:
    void run();
    bool deliver(const SpokenUtterance& utterance);

    // Utterances synthesised ahead of the one being delivered: enough to
    // keep both threads busy, few enough to bound the memory.
    static constexpr size_t kMaxQueued = 2;

    SynthesisOutput& m_output;
    EngineRateConverter m_converter; // used by the stage's thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SpokenUtterance> m_queue;
    bool m_delivering = false;
    bool m_stopped = false;
    bool m_closing = false;
    std::thread m_thread;
};

} // namespace tw::speech4
