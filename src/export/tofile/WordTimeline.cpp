#include "export/tofile/WordTimeline.h"

#include "reading/core/ReadingSession.h"
#include "speech/engine/CSpeechEngine.h"

namespace tw::tofile {

namespace {

// Both kinds of voice write at this rate before any conversion of the file.
constexpr qint64 kVoiceRate = 22050;

qint64 framesToMs(qint64 frames)
{
    return frames * 1000 / kVoiceRate;
}

} // namespace

WordTimeline::WordTimeline(CSpeechEngine& engine, ReadingSession& session)
    : m_engine(engine), m_session(session)
{
    connect(&engine, &SpeechEvents::wordReached, this, [this](int offset, int) { onWord(offset); });
}

void WordTimeline::onWord(int offset)
{
    // A Flite voice speaks the whole text; an eSpeak NG voice what the host
    // handed over from the start of the spoken range.
    if (m_engine.engineKind() == kEngineKind4) {
        m_words.push_back({offset, m_engine.sapi4().lastWordFileMs()});
        return;
    }
    m_words.push_back(
        {m_session.m_nSpeakStart + offset, framesToMs(m_engine.sapi5().lastWordFrame())});
}

void WordTimeline::addJoined(const std::vector<parallel::RenderEvent>& events)
{
    for (const parallel::RenderEvent& e : events) {
        if (!e.sentence)
            m_words.push_back({m_session.m_nSpeakStart + e.offset, framesToMs(e.frame)});
    }
}

} // namespace tw::tofile
