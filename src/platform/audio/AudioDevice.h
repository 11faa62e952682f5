#pragma once

#include "platform/audio/PcmFormat.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace tw {

// Results of the audio layer: 0 is success, negative values are failures.
enum AudioResult : int {
    kAudioOk = 0,
    kAudioErrInit = -1,     // the audio subsystem could not start (no driver)
    kAudioErrOpen = -2,     // no output device could be opened
    kAudioErrFormat = -3,   // the PCM format is not one the layer plays
    kAudioErrNotOpen = -4,  // the device is not open
    kAudioPurged = -5,      // the write or marker belongs to a purged generation
    kAudioErrFile = -6,     // a sound file could not be read
    kAudioErrTimeout = -7,  // a bounded wait ran out
};

// One open output device of the SDL2 audio layer, shared by both speech kinds
// and the alarm sound. A device is meant to stay open for the life of its
// owner: between readings it plays silence, because reopening a stream on an
// idle sound server can hold back the first second of the next reading.
//
// Usage (a producer thread feeding a reading):
//
//     tw::AudioDevice device;
//     device.setMarkerHandler([](quint64 cookie, qint64 frame) { ... });
//     QString error;
//     if (device.open(tw::PcmFormat{22050, 1, 16}, &error) < 0) { report error; }
//
//     // producer thread:
//     const quint64 gen = device.generation();
//     device.addMarker(device.writePosition(), kStartCookie, gen);
//     for each block:
//         device.addMarker(device.writePosition() + offsetInBlock, wordCookie, gen);
//         if (device.write(block.data(), block.size(), gen) == tw::kAudioPurged) stop;
//     device.addMarker(device.writePosition(), kEndCookie, gen);  // "end of stream"
//
//     // any thread: device.pause(); device.resume(); device.purge();
//
// Positions are frames (one sample per channel) counted from the opening of
// the device, over the audio written to it; the silence played while the
// queue is empty is not counted. A marker stamped at frame f is reported when
// playback reaches f, i.e. after every frame before f has been heard; a
// marker at the write position after the last block therefore reports the end
// of that audio. Markers at the same frame are reported in the order added; a
// marker at a frame already played is reported at once.
//
// The queue between producer and device is bounded: write() blocks while it
// is full (also while paused), so a long text never holds more than the
// capacity in memory. purge() drops the queued audio and the pending markers
// at once, starts a new generation and wakes a blocked writer; writes and
// markers carrying an older generation are refused with kAudioPurged, so a
// producer that has not yet noticed the purge cannot let stale audio through.
//
// pause() and resume() take effect at the next device buffer (about 10 ms)
// and neither lose nor repeat a sample.
//
// Some drivers (SDL's dummy driver used by the tests, ALSA without a mixer)
// play one device at a time. There an open device that is idle (nothing
// queued, no marker pending) lends the driver to another device that is
// being opened, and takes it back by itself on its next write() or
// addMarker(); it stays open for its owner throughout. Two devices with
// audio at the same moment cannot share such a driver: the second gets
// kAudioErrOpen.
//
// Handlers are called on the layer's own notification thread, in frame order,
// never while a lock of the device is held. They must return quickly and must
// not call close() or destroy the device; all other calls are allowed. Set
// them before open().
class AudioDevice
{
public:
    using MarkerHandler = std::function<void(quint64 cookie, qint64 frame)>;

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void setMarkerHandler(MarkerHandler handler);
    // Queue capacity in frames (default: half a second). Takes effect at open().
    void setQueueCapacity(qint64 frames);

    // Opens the default output device in `format` (8-bit unsigned or 16-bit
    // signed PCM, 1 or 2 channels, 4000..192000 Hz) and starts playing
    // silence. Opening again with the same format does nothing; with another
    // format the device is closed (dropping queued audio) and reopened. On
    // failure `errorText` (if given) receives a readable reason.
    int open(const PcmFormat& format, QString* errorText = nullptr);
    void close();
    bool isOpen() const;
    PcmFormat format() const;

    // Producer side.
    quint64 generation() const;
    qint64 writePosition() const;
    // Blocks until all of `bytes` (whole frames) is queued.
    int write(const void* pcm, qsizetype bytes, quint64 generation);
    int addMarker(qint64 frame, quint64 cookie, quint64 generation);

    // Playback control; effective at once for the queue.
    void pause();
    void resume();
    bool isPaused() const;
    void purge();

    // Frames handed to the sound device so far.
    qint64 playedPosition() const;
    // True when nothing is queued and no marker is pending.
    bool isIdle() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Plays a sound file (any format libsndfile reads; WAV for the alarm) on a
// device of its own and returns when the last sample has played, or after
// `timeoutMs` (negative: no limit). Returns kAudioOk, kAudioErrFile with
// `errorText` naming the file, or the device's error.
int PlaySoundFile(const QString& path, QString* errorText = nullptr, int timeoutMs = -1);

} // namespace tw
