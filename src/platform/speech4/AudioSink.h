#pragma once

#include "platform/audio/PcmFormat.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace tw::speech4 {

// The engine's side of an audio destination: a stream of PCM blocks with
// markers stamped at frame positions, reported through the marker handler
// when the audio before them has been consumed (played by the sound device,
// or written to the file). Writes, markers and the handler follow the
// generation scheme of the audio device layer: purge() starts a new
// generation, and writes or markers of an older one are refused with
// kAudioPurged, so a producer that has not yet seen a reset cannot let stale
// audio or events through.
//
// Results are the audio layer's (kAudioOk, kAudioPurged, errors < 0).
class AudioSink
{
public:
    using MarkerHandler = std::function<void(quint64 cookie)>;

    virtual ~AudioSink() = default;

    // Called once by the engine when it is opened on this destination.
    virtual int open(const PcmFormat& format, QString* errorText) = 0;
    // Null detaches; when the call returns no handler call is in flight.
    // The handler may run on any thread and must return quickly.
    virtual void setMarkerHandler(MarkerHandler handler) = 0;

    virtual quint64 generation() const = 0;
    virtual qint64 writePosition() const = 0;
    // May block: a full device queue, real-time pacing, or a pause. A purge
    // wakes it with kAudioPurged.
    virtual int write(const void* pcm, qsizetype bytes, quint64 generation) = 0;
    virtual int addMarker(qint64 frame, quint64 cookie, quint64 generation) = 0;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void purge() = 0;
    // Frames consumed so far (for time stamps).
    virtual qint64 playedPosition() const = 0;
};

} // namespace tw::speech4
