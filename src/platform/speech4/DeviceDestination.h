#pragma once

#include "platform/speech4/AudioSink.h"
#include "platform/speech4/Speech4.h"

#include <memory>

namespace tw {
class AudioDevice;
}

namespace tw::speech4 {

// The sound device as an engine destination. The process keeps one device
// open across selections (an engine is opened for every reading, and
// reopening a stream on an idle sound server can hold back the first second
// of audio); a destination that finds it taken by another live destination
// opens a device of its own.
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
    AudioDevice* m_device = nullptr;
    std::unique_ptr<AudioDevice> m_ownDevice;
    std::shared_ptr<Route> m_route;
    bool m_usesShared = false;
    qint64 m_playedBase = 0;
};

} // namespace tw::speech4
