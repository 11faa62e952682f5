#pragma once

namespace tw::mp3 {

// A WAV file that its writer (a voice speaking into a file, on the voice's
// own thread) is still filling while the encoder reads it. Encoding then
// runs alongside the synthesis instead of after it.
//
// The encoder reads whatever the file holds and asks, between chunks and
// whenever it has caught up with the writer, whether more may come. Every
// call comes from the encoder's (the caller's) thread.
class GrowingWav
{
public:
    enum class State {
        Writing,  // more may come: read again
        Complete, // the writer has finished and closed a whole file
        Failed,   // the writer could not complete the file (full disk...)
    };

    virtual ~GrowingWav() = default;

    // Where the writer is, after waiting up to `waitMs` for it to finish.
    // Once it has returned Complete or Failed, it keeps returning that.
    virtual State poll(int waitMs) = 0;

    // The encoding was stopped before the writer finished: the writer stops
    // and closes the file, whose content no longer matters.
    virtual void abandon() = 0;
};

} // namespace tw::mp3
