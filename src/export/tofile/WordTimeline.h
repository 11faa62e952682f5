#pragma once

#include "export/parallel/ParallelRender.h"
#include "export/subtitles/SubtitleLines.h"

#include <QObject>

#include <vector>

namespace tw {
class CSpeechEngine;
class ReadingSession;
} // namespace tw

// The words of a conversion with the time each is heard in the output: what
// the subtitles beside the audio are made of. Words come from the engine as
// it writes (either kind of voice), or from the pieces of a parallel render
// as they are joined.
namespace tw::tofile {

class WordTimeline final : public QObject
{
public:
    WordTimeline(CSpeechEngine& engine, ReadingSession& session);

    // The words of pieces joined into the output (frames from its start).
    void addJoined(const std::vector<parallel::RenderEvent>& events);

    const std::vector<subtitles::TimedWord>& words() const { return m_words; }

private:
    void onWord(int offset);

    CSpeechEngine& m_engine;
    ReadingSession& m_session;
    std::vector<subtitles::TimedWord> m_words;
};

} // namespace tw::tofile
