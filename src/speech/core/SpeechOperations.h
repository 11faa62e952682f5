#pragma once

#include <QString>

namespace tw {

// Engine kinds as the rest of the program tests them: 4 is a Flite voice
// (the older, engine-per-reading kind), anything else the eSpeak NG kind.
enum EngineKind : int {
    kEngineKind4 = 4,
    kEngineKind5 = 5,
};

// The operations the reading controller and speak-to-file need from the
// engine layer, whichever kind of voice is selected.
class SpeechOperations
{
public:
    virtual ~SpeechOperations() = default;

    virtual int engineKind() const = 0;
    // Hands the text over asynchronously; false when the engine refused it.
    virtual bool Speak(const QString& text) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Stops and discards everything not yet spoken; false when it failed.
    virtual bool Purge() = 0;
    // Releases the per-reading engine of a kind-4 voice (nothing for kind 5).
    virtual void ReleaseSapi4Engine() = 0;
    // Completes the kind-4 file destination, when one exists.
    virtual void FlushFile() = 0;
};

} // namespace tw
