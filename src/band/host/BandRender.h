#pragma once

#include "export/tofile/SpeakToFile.h"
#include "reading/core/ReadingSession.h"

#include <functional>

namespace tw::band {

class BandSpeech;

// The band's side of a conversion: no window; progress goes to the browser,
// and Stop or the browser going away cancel it.
class BandRenderHost final : public tofile::ToFileHost
{
public:
    BandRenderHost(BandSpeech& speech, std::function<void(int)> progress);

    ReadingSession& session() override { return m_session; }
    CSpeechEngine& engine() override;
    bool selectEngineForFile() override;
    tofile::SpeakOutcome speakIntoFile(const QString& text) override;
    void stopReading() override {}
    void showStatus(const QString&) override {}
    void setProgress(int percent) override;
    void setCommandsEnabled(bool, bool) override {}

    // Stop while converting: the engine is purged and the conversion ends
    // as cancelled.
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    BandSpeech& m_speech;
    std::function<void(int)> m_progress;
    ReadingSession m_session;
    int m_lastPercent = -1;
    bool m_cancelled = false;
};

} // namespace tw::band
