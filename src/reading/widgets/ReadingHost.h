#pragma once

#include <QString>

namespace tw {

class DocumentList;
class SpeechOperations;
class ReadingSession;

// What the reading controller needs from the window it works in. The main
// window implements it; the controller never reaches into its widgets.
class ReadingHost
{
public:
    virtual ~ReadingHost() = default;

    virtual ReadingSession& session() = 0;
    virtual DocumentList& documentList() = 0;
    virtual SpeechOperations& speech() = 0;

    // Re-selects the current voice with its audio going to the sound
    // device; false when no engine could be opened.
    virtual bool reselectEngineForDevice() = 0;
    // Sends the slider positions to the selected engine.
    virtual void applyProsody() = 0;

    // Speak, To File and Close of the tool bar. (Everything else the window
    // shows of a reading follows the session's changes.)
    virtual void setReadingCommandsEnabled(bool enabled) = 0;
    virtual void setProgress(int percent) = 0;
    // Makes the window visible even when it was started hidden.
    virtual void revealWindow() = 0;
    virtual void showError(const QString& message) = 0;
};

} // namespace tw
