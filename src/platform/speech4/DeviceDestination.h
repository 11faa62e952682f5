#pragma once

#include "platform/speech4/AudioSink.h"
#include "platform/speech4/Speech4.h"

#include <memory>

namespace tw {
class AudioDevice;
}

namespace tw::speech4 {

// The sound device as an engine destination. The device is open from the
// engine's opening to the destination's release, that is for one reading:
// keeping it open in between would hold the sound device while the other
// speech kind or the alarm wants it, and drivers that offer one device (SDL's
// dummy driver, a bare ALSA card) refuse a second stream.
class DeviceDestination final : public IAudioMultiMediaDevice, private AudioSink
{
public:
    DeviceDestination();
    ~DeviceDestination() override;

    int DeviceNumSet(int device) override;
    AudioSink* Sink() override { return this; }

private:
    int open(const PcmFormat& format, QString* errorText) override;
    void setMarkerHandler(MarkerHandler handler) override;
    quint64 generation() const override;
    qint64 writePosition() const override;
    int write(const void* pcm, qsizetype bytes, quint64 generation) override;
    int addMarker(qint64 frame, quint64 cookie, quint64 generation) override;
    void pause() override;
    void resume() override;
    void purge() override;
    qint64 playedPosition() const override;

    struct Route;
    std::unique_ptr<AudioDevice> m_device;
    std::shared_ptr<Route> m_route;
};

} // namespace tw::speech4
