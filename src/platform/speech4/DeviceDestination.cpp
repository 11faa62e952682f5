#include "platform/speech4/DeviceDestination.h"

#include "platform/audio/AudioDevice.h"

#include <mutex>

namespace tw::speech4 {

// Forwards the device's marker reports to whichever engine listens now.
struct DeviceDestination::Route
{
    std::mutex mutex;
    MarkerHandler handler;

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

namespace {

struct SharedDevice
{
    std::mutex mutex;
    std::unique_ptr<AudioDevice> device;
    bool taken = false;
    std::shared_ptr<void> route;  // the Route of the destination holding it
};

SharedDevice& shared()
{
    static SharedDevice instance;
    return instance;
}

} // namespace

DeviceDestination::DeviceDestination() : m_route(std::make_shared<Route>()) {}

DeviceDestination::~DeviceDestination()
{
    m_route->set(nullptr);
    if (!m_device)
        return;
    m_device->purge();
    m_device->resume();
    if (m_usesShared) {
        std::lock_guard lock(shared().mutex);
        shared().taken = false;
    }
}

int DeviceDestination::DeviceNumSet(int device)
{
    return device == -1 ? kOk : kErrInvalidArg;
}

int DeviceDestination::open(const PcmFormat& format, QString* errorText)
{
    if (m_device)
        return m_device->open(format, errorText);
    std::shared_ptr<Route> route = m_route;
    auto forwarder = [route](quint64 cookie, qint64) { route->forward(cookie); };
    {
        SharedDevice& s = shared();
        std::lock_guard lock(s.mutex);
        if (!s.taken) {
            if (!s.device) {
                s.device = std::make_unique<AudioDevice>();
                // The shared device outlives destinations: it forwards to the
                // route of the current holder.
                s.device->setMarkerHandler([&s](quint64 cookie, qint64) {
                    std::shared_ptr<void> current;
                    {
                        std::lock_guard l(s.mutex);
                        current = s.route;
                    }
                    if (current)
                        static_cast<Route*>(current.get())->forward(cookie);
                });
            }
            const int result = s.device->open(format, errorText);
            if (result != kAudioOk)
                return result;
            s.taken = true;
            s.route = route;
            m_usesShared = true;
            m_device = s.device.get();
        }
    }
    if (!m_device) {
        m_ownDevice = std::make_unique<AudioDevice>();
        m_ownDevice->setMarkerHandler(forwarder);
        const int result = m_ownDevice->open(format, errorText);
        if (result != kAudioOk) {
            m_ownDevice.reset();
            return result;
        }
        m_device = m_ownDevice.get();
    }
    m_device->resume();
    m_playedBase = m_device->playedPosition();
    return kAudioOk;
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
    return m_device ? m_device->playedPosition() - m_playedBase : 0;
}

} // namespace tw::speech4
