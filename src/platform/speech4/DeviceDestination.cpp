/*
 * Adapts an AudioDevice to the AudioSink interface. The device is created on the first open and
 * dropped when an open fails. Every sink call forwards to the device or, when there is none,
 * returns 0 or kAudioErrNotOpen or does nothing. Marker reports pass from the device through a
 * shared Route, whose mutex lets the engine swap or detach its handler while a report may be
 * running.
 */
#include "platform/speech4/DeviceDestination.h"

#include "platform/audio/AudioDevice.h"

#include <mutex>

namespace tw::speech4 {

// The device's handler is set once, before it opens; engines come and go
// through this, and detaching waits for a report in progress.
struct DeviceDestination::Route
{
    std::mutex mutex;
    MarkerHandler handler;

    // The handler runs under the mutex, so set() returns only once no report is in progress.
    void forward(quint64 cookie)
    {
        std::lock_guard lock(mutex);
        if (handler)
            handler(cookie);
    }
    void set(MarkerHandler h)
    {
        std::lock_guard lock(mutex);
        handler = std::move(h);
    }
};

DeviceDestination::DeviceDestination() : m_route(std::make_shared<Route>()) {}

DeviceDestination::~DeviceDestination()
{
    // Detaching first means no report reaches the engine's handler while the device is torn down.
    m_route->set(nullptr);
    m_device.reset();
}

// Only -1 is accepted; any other device number is refused with kErrInvalidArg.
int DeviceDestination::DeviceNumSet(int device)
{
    return device == -1 ? kOk : kErrInvalidArg;
}

int DeviceDestination::open(const PcmFormat& format, QString* errorText)
{
    if (!m_device) {
        m_device = std::make_unique<AudioDevice>();
        // The lambda holds its own reference to the Route, so the Route stays valid for as long as
        // the device may call it.
        std::shared_ptr<Route> route = m_route;
        m_device->setMarkerHandler([route](quint64 cookie, qint64) { route->forward(cookie); });
    }
    const int result = m_device->open(format, errorText);
    // A failed open discards the device, so the next open builds a new one and installs the
    // handler again.
    if (result != kAudioOk)
        m_device.reset();
    return result;
}

void DeviceDestination::setMarkerHandler(MarkerHandler handler)
{
    m_route->set(std::move(handler));
}

quint64 DeviceDestination::generation() const
{
    return m_device ? m_device->generation() : 0;
}

qint64 DeviceDestination::writePosition() const
{
    return m_device ? m_device->writePosition() : 0;
}

int DeviceDestination::write(const void* pcm, qsizetype bytes, quint64 generation)
{
    return m_device ? m_device->write(pcm, bytes, generation) : kAudioErrNotOpen;
}

int DeviceDestination::addMarker(qint64 frame, quint64 cookie, quint64 generation)
{
    return m_device ? m_device->addMarker(frame, cookie, generation) : kAudioErrNotOpen;
}

void DeviceDestination::pause()
{
    if (m_device)
        m_device->pause();
}

void DeviceDestination::resume()
{
    if (m_device)
        m_device->resume();
}

void DeviceDestination::purge()
{
    if (m_device)
        m_device->purge();
}

qint64 DeviceDestination::playedPosition() const
{
    return m_device ? m_device->playedPosition() : 0;
}

} // namespace tw::speech4
