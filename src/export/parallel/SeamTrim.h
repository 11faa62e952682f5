#pragma once

#include <QtGlobal>

// Every MP3 piece brings its encoder's silence: a delay before its audio
// (dropped for the whole file's start by a player that reads the tag) and
// padding after it up to whole frames (dropped for the file's end). Between
// pieces both stay, so each piece gives back as much of the pause it ends
// with: the joined file then lasts as long as one encoding of the whole,
// and each piece starts within half a frame of where it would have.
namespace tw::parallel {

struct SeamGeometry
{
    int voiceRate = 22050; // the rate of the samples being trimmed
    int mp3Rate = 44100;   // the rate the encoder writes
    bool first = true;
    bool last = true;
};

// The encoder's delay in samples at the MP3's rate (LAME 3.100).
inline constexpr int kEncoderDelay = 576;

int Mp3FrameSamples(int mp3Rate);

// Samples of the encoder's silence a piece of `mp3Samples` samples brings
// into the joined file beyond its own length (may be negative after a trim).
double ExtraSilence(const SeamGeometry& geometry, double mp3Samples);

// How many of the `trailingSilence` samples (voice rate) that end a piece
// of `voiceSamples` to leave out so that its extra silence comes closest
// to none, keeping at least `keep` of them.
qint64 SilenceToTrim(const SeamGeometry& geometry, qint64 voiceSamples, qint64 trailingSilence,
                     qint64 keep);

} // namespace tw::parallel
