#pragma once

namespace tw::mp3 {

// What the caller of the encoder supplies to stay responsive: the encoder
// runs on the caller's thread and calls in between chunks. A window lets
// its events run in stopRequested() and answers whether Stop was used; the
// command line prints progress; the band host forwards it.
class EncodeProgress
{
public:
    virtual ~EncodeProgress() = default;

    // Called before every chunk (one MP3 frame of audio, so thousands of
    // times a minute of encoding: a sink that processes window events may
    // do so only every few tens of milliseconds). true ends the encoding
    // there: what was encoded so far is finished as a shorter, complete MP3.
    virtual bool stopRequested() = 0;

    // Share of the WAV file consumed, 0..100; called when it changes.
    virtual void progressChanged(int percent) = 0;
};

} // namespace tw::mp3
