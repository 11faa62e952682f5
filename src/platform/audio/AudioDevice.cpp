/*
 * Plays PCM through SDL2. A producer writes frames into a bounded ring, and SDL's callback takes
 * them out, pads any gap with silence, and turns markers that playback has reached into timed
 * notifications for the notifier thread. Each device has its own mutex guarding its ring,
 * positions, markers and generation. A process-wide mutex makes opening, closing and parking take
 * turns across devices. A generation number, raised by purge and close, lets waiting writers and
 * queued notifications recognise audio that no longer counts.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/FrameRing.h"
#include "platform/audio/MarkerNotifier.h"
#include "platform/audio/SdlAudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace tw {

// Holds the state shared by the owner's threads and the SDL callback, read and written under
// `mutex`.
struct AudioDevice::Impl
{
    mutable std::mutex mutex;
    // Signalled after each callback, purge and close, so a writer blocked on a full ring checks
    // its condition again.
    std::condition_variable spaceFreed;
    // Open for the owner, with a format and a queue.
    bool isOpen = false;
    // The SDL device playing the queue; 0 while parked (see park()).
    SDL_AudioDeviceID device = 0;
    // Set while this device holds a reference on the SDL audio system; closeLocked releases it and
    // clears the flag.
    bool holdsSystem = false;
    PcmFormat format;
    // Requested queue size in frames; 0 means half a second of the format, applied at open.
    qint64 capacityFrames = 0;
    FrameRing ring;
    // Frames queued since opening; written minus played is what the ring holds.
    qint64 written = 0;
    qint64 played = 0;
    // Raised by purge and close; writes and markers must carry the current value.
    quint64 generation = 1;
    // While set, the callback plays silence without taking frames, so the ring stays full and
    // writers block.
    bool paused = false;
    // Pending markers by frame, each with its cookie; a multimap keeps markers at equal frames in
    // the order they were added.
    std::multimap<qint64, quint64> markers;
    MarkerNotifier notifier;

    static void SDLCALL feed(void* user, Uint8* stream, int len);
    void feedLocked(Uint8* stream, int len, std::vector<MarkerNotifier::Due>& due);
    void closeLocked(std::unique_lock<std::mutex>& lock);
    int startPlaying(QString* errorText);
    int ensurePlaying();
    bool parkIfIdle();
};

namespace {

// Opening, closing, parking and unparking run one at a time in the process,
// always in the order: this lock, then a device's own lock.
std::mutex g_openMutex;
// Lists every open device so an opening device can ask idle ones to park. It changes only under
// g_openMutex.
std::vector<AudioDevice::Impl*> g_openDevices;

} // namespace

namespace {

Uint8 silenceByte(const PcmFormat& format)
{
    // Silence is the midpoint 0x80 for unsigned 8-bit samples and zero for signed 16-bit ones.
    return format.bitsPerSample == 8 ? 0x80 : 0x00;
}

// About 10 ms per device buffer, so that the first sample of a reading is
// handed over soon after it is ready and pause and purge are heard at once.
// Powers of two only: SDL plays other sizes at the wrong pace.
Uint16 bufferFramesFor(int sampleRate)
{
    // Doubles from 128 until the buffer covers at least a hundredth of a second: 22050 Hz gives
    // 256 frames (about 11.6 ms), and 44100 Hz gives 512.
    int frames = 128;
    while (frames * 100 < sampleRate)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

} // namespace

void SDLCALL AudioDevice::Impl::feed(void* user, Uint8* stream, int len)
{
    auto* self = static_cast<Impl*>(user);
    std::vector<MarkerNotifier::Due> due;
    {
        std::lock_guard lock(self->mutex);
        self->feedLocked(stream, len, due);
    }
    // Notifies and posts after the lock is released, so neither the writer nor the marker handler
    // runs while the device is locked.
    self->spaceFreed.notify_all();
    if (!due.empty())
        self->notifier.post(std::move(due));
}

void AudioDevice::Impl::feedLocked(Uint8* stream, int len, std::vector<MarkerNotifier::Due>& due)
{
    const int frameBytes = format.bytesPerFrame();
    // While paused the output is all silence, and positions and markers are left alone, so resume
    // neither loses nor repeats a sample.
    if (paused) {
        std::memset(stream, silenceByte(format), static_cast<size_t>(len));
        return;
    }
    const qint64 wanted = len / frameBytes;
    // Takes at most what is queued and pads the rest of the buffer with silence, which is not
    // counted in `played`.
    const qint64 frames = std::min(wanted, ring.frames());
    ring.take(reinterpret_cast<char*>(stream), frames);
    std::memset(stream + frames * frameBytes, silenceByte(format),
                static_cast<size_t>(len - frames * frameBytes));

    const qint64 start = played;
    played += frames;
    const auto now = std::chrono::steady_clock::now();
    auto it = markers.begin();
    // Every marker up to the new play position is due, delayed by how far into this buffer its
    // frame lies. At 22050 Hz, a marker 100 frames past `start` fires 100 * 1000000 / 22050 = 4535
    // µs from now. A marker already behind `start` fires with no delay.
    for (; it != markers.end() && it->first <= played; ++it) {
        const qint64 ahead = std::max<qint64>(0, it->first - start);
        const auto delay = std::chrono::microseconds(ahead * 1000000 / format.sampleRate);
        due.push_back({now + delay, it->second, it->first, generation});
    }
    // Removes only the markers handed to the notifier; later ones wait for a later callback.
    markers.erase(markers.begin(), it);
}

void AudioDevice::Impl::closeLocked(std::unique_lock<std::mutex>& lock)
{
    // Resets to the closed state under the lock before the device is shut, so a callback running
    // meanwhile finds an empty ring. Raising the generation sends any blocked writer kAudioPurged.
    const SDL_AudioDeviceID old = device;
    device = 0;
    isOpen = false;
    // Leaves the open list first, so no other opening tries to park this device.
    std::erase(g_openDevices, this);
    ring.clear();
    markers.clear();
    written = played = 0;
    ++generation;
    paused = false;
    if (old != 0) {
        // Closing waits for a running callback, which takes the same lock.
        lock.unlock();
        SDL_CloseAudioDevice(old);
        lock.lock();
    }
    // Releases the system reference taken by open, once the device is closed.
    if (holdsSystem) {
        SdlAudioSystem::release();
        holdsSystem = false;
    }
    spaceFreed.notify_all();
}

AudioDevice::AudioDevice()
    : d(std::make_unique<Impl>())
{
}

AudioDevice::~AudioDevice()
{
    // Closing first shuts the SDL device, so no callback posts to the notifier after it stops.
    close();
    d->notifier.stop();
}

void AudioDevice::setMarkerHandler(MarkerHandler handler)
{
    d->notifier.setHandler(std::move(handler));
}

void AudioDevice::setQueueCapacity(qint64 frames)
{
    std::lock_guard lock(d->mutex);
    // A negative value counts as 0, which picks the default at the next open.
    d->capacityFrames = std::max<qint64>(frames, 0);
}

// Some drivers (SDL's dummy driver among them, and ALSA on a device without
// mixing) give one device at a time. When opening fails, devices that are
// open but idle hand theirs back ("park") and opening is tried again; a
// parked device takes a device again as soon as it is given audio.
bool AudioDevice::Impl::parkIfIdle()
{
    std::unique_lock lock(mutex);
    // Only a device with an SDL device, an empty queue and no pending marker gives its device up.
    // isOpen stays set, so the next write or addMarker reopens it through ensurePlaying.
    if (device == 0 || ring.frames() != 0 || !markers.empty())
        return false;
    const SDL_AudioDeviceID old = device;
    device = 0;
    lock.unlock();
    // Closed outside the lock because SDL waits for a running callback, which takes the same lock.
    SDL_CloseAudioDevice(old);
    return true;
}

int AudioDevice::Impl::startPlaying(QString* errorText)
{
    SDL_AudioSpec want{};
    {
        std::lock_guard lock(mutex);
        // Already playing, as happens after a second open with the same format.
        if (device != 0)
            return kAudioOk;
        want.freq = format.sampleRate;
        want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = bufferFramesFor(format.sampleRate);
        want.callback = &Impl::feed;
        want.userdata = this;
    }
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always sees our own format.
    SDL_AudioSpec have{};
    // Callers hold g_openMutex, so the list of open devices cannot change during the retry below.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        bool parked = false;
        // Asks every other idle device to park, not just the first, and tries once more only if at
        // least one did.
        for (Impl* other : g_openDevices)
            if (other != this && other->parkIfIdle())
                parked = true;
        if (parked)
            id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (id == 0) {
        if (errorText)
            *errorText = QStringLiteral("The audio device could not be opened: %1")
                             .arg(QString::fromUtf8(SDL_GetError()));
        return kAudioErrOpen;
    }
    {
        std::lock_guard lock(mutex);
        device = id;
    }
    // SDL opens devices paused; unpausing starts the callback, which plays silence until frames
    // arrive.
    SDL_PauseAudioDevice(id, 0);
    return kAudioOk;
}

int AudioDevice::Impl::ensurePlaying()
{
    {
        std::lock_guard lock(mutex);
        // Takes the fast path without g_openMutex. A parked device is reopened under that mutex,
        // and startPlaying checks the device again in case another thread reopened it first.
        if (!isOpen)
            return kAudioErrNotOpen;
        if (device != 0)
            return kAudioOk;
    }
    std::lock_guard opening(g_openMutex);
    return startPlaying(nullptr);
}

int AudioDevice::open(const PcmFormat& format, QString* errorText)
{
    if (!format.isValid()) {
        if (errorText)
            *errorText = QStringLiteral("Unsupported audio format: %1 Hz, %2 bit, %3 channel(s)")
                             .arg(format.sampleRate)
                             .arg(format.bitsPerSample)
                             .arg(format.channels);
        return kAudioErrFormat;
    }
    std::lock_guard opening(g_openMutex);
    {
        std::unique_lock lock(d->mutex);
        // A parked device with the same format only needs its device back; a playing one with the
        // same format needs nothing.
        const bool sameFormat = d->isOpen && d->format == format;
        if (sameFormat && d->device != 0)
            return kAudioOk;
        if (!sameFormat) {
            if (d->isOpen)
                d->closeLocked(lock);
            QString reason;
            if (!SdlAudioSystem::acquire(&reason)) {
                if (errorText)
                    *errorText = QStringLiteral("The audio system could not start: %1").arg(reason);
                return kAudioErrInit;
            }
            d->holdsSystem = true;
            d->format = format;
            // The default is half a second, for example 11025 frames at 22050 Hz. The ring is
            // never smaller than one device buffer, so a capacity of 100 frames at 22050 Hz
            // becomes 256.
            const qint64 capacity = d->capacityFrames > 0 ? d->capacityFrames : format.sampleRate / 2;
            d->ring.reset(format.bytesPerFrame(),
                          std::max<qint64>(capacity, bufferFramesFor(format.sampleRate)));
            d->written = d->played = 0;
            d->paused = false;
            d->isOpen = true;
            g_openDevices.push_back(d.get());
        }
    }
    const int started = d->startPlaying(errorText);
    // A device that cannot start is closed completely, releasing its system reference.
    if (started < 0) {
        std::unique_lock lock(d->mutex);
        d->closeLocked(lock);
        return started;
    }
    d->notifier.start();
    return kAudioOk;
}

void AudioDevice::close()
{
    {
        std::lock_guard opening(g_openMutex);
        std::unique_lock lock(d->mutex);
        d->closeLocked(lock);
    }
    // Pending notifications from before the close carry an older generation and are dropped.
    d->notifier.dropOlderThan(generation());
}

bool AudioDevice::isOpen() const
{
    std::lock_guard lock(d->mutex);
    return d->isOpen;
}

PcmFormat AudioDevice::format() const
{
    std::lock_guard lock(d->mutex);
    return d->format;
}

quint64 AudioDevice::generation() const
{
    std::lock_guard lock(d->mutex);
    return d->generation;
}

qint64 AudioDevice::writePosition() const
{
    std::lock_guard lock(d->mutex);
    return d->written;
}

qint64 AudioDevice::playedPosition() const
{
    std::lock_guard lock(d->mutex);
    return d->played;
}

int AudioDevice::write(const void* pcm, qsizetype bytes, quint64 generation)
{
    const char* data = static_cast<const char*>(pcm);
    // Reopens a parked device before queueing; a closed one fails with kAudioErrNotOpen.
    if (const int playing = d->ensurePlaying(); playing < 0)
        return playing;
    std::unique_lock lock(d->mutex);
    const int frameBytes = d->format.bytesPerFrame();
    // Partial frames are refused, and zero bytes succeed without waiting.
    if (bytes < 0 || bytes % frameBytes != 0)
        return kAudioErrFormat;
    qint64 remaining = bytes / frameBytes;
    while (remaining > 0) {
        // Wakes on a purge or close (a new generation), on parking, or on free space.
        d->spaceFreed.wait(lock, [&] {
            return d->generation != generation || d->device == 0 || d->ring.freeFrames() > 0;
        });
        // A purge or close that happens during this write stops it, and the frames it had queued
        // are cleared with the ring.
        if (d->generation != generation)
            return kAudioPurged;
        if (d->device == 0) {
            // Closed, or parked for another device while the queue ran dry.
            lock.unlock();
            if (const int playing = d->ensurePlaying(); playing < 0)
                return playing;
            lock.lock();
            continue;
        }
        // Fills whatever space is free, so a large write goes through in chunks as the callback
        // drains the ring.
        const qint64 chunk = std::min(remaining, d->ring.freeFrames());
        d->ring.put(data, chunk);
        d->written += chunk;
        data += chunk * frameBytes;
        remaining -= chunk;
    }
    return kAudioOk;
}

int AudioDevice::addMarker(qint64 frame, quint64 cookie, quint64 generation)
{
    if (const int playing = d->ensurePlaying(); playing < 0)
        return playing;
    std::lock_guard lock(d->mutex);
    // Checked again under the lock, since the device may have closed after ensurePlaying.
    if (!d->isOpen)
        return kAudioErrNotOpen;
    if (d->generation != generation)
        return kAudioPurged;
    // A marker at a frame already played is kept, and the next callback reports it with no delay.
    d->markers.emplace(frame, cookie);
    return kAudioOk;
}

void AudioDevice::pause()
{
    std::lock_guard lock(d->mutex);
    d->paused = true;
}

void AudioDevice::resume()
{
    std::lock_guard lock(d->mutex);
    d->paused = false;
}

bool AudioDevice::isPaused() const
{
    std::lock_guard lock(d->mutex);
    return d->paused;
}

void AudioDevice::purge()
{
    quint64 current = 0;
    {
        std::lock_guard lock(d->mutex);
        d->ring.clear();
        d->markers.clear();
        // Positions keep counting from the opening. The write position drops back to the played
        // position, so the next marker stamped at writePosition matches the next audio heard.
        d->written = d->played;
        // The new generation is read under the lock and used to drop notifications posted before
        // the purge.
        current = ++d->generation;
    }
    d->spaceFreed.notify_all();
    d->notifier.dropOlderThan(current);
}

bool AudioDevice::isIdle() const
{
    std::lock_guard lock(d->mutex);
    // A notification that has been posted but is still pending also counts as busy.
    return d->ring.frames() == 0 && d->markers.empty() && !d->notifier.hasPending();
}

} // namespace tw
