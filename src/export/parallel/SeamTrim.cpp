/*
 * Works out how much encoder silence each MP3 piece of a parallel render adds at its seams, and
 * how much of a piece's closing pause to cut so that this silence cancels out. SilenceToTrim calls
 * ExtraSilence once for every candidate cut, after converting lengths from the voice rate to the
 * MP3 rate.
 */
#include "export/parallel/SeamTrim.h"

#include <cmath>

namespace tw::parallel {

int Mp3FrameSamples(int mp3Rate)
{
    // MPEG-1 (32 kHz and up) has 1152 samples a frame, MPEG-2 and 2.5 576.
    return mp3Rate >= 32000 ? 1152 : 576;
}

double ExtraSilence(const SeamGeometry& g, double mp3Samples)
{
    const int frame = Mp3FrameSamples(g.mp3Rate);
    double extra = g.first ? 0 : kEncoderDelay;
    if (!g.last) {
        // LAME pads the end to whole frames plus half a long block.
        const qint64 filled = qint64(std::llround(mp3Samples)) + 2 * kEncoderDelay;
        // Samples needed to round filled up to a whole frame. For 1000 samples at 44 100 Hz,
        // filled is 2152, -2152 % 1152 is -1000, and adding 1152 gives 152, so the end is padded
        // to 2304.
        const qint64 missing = ((-filled) % frame + frame) % frame;
        extra += kEncoderDelay + double(missing);
    }
    return extra;
}

qint64 SilenceToTrim(const SeamGeometry& g, qint64 voiceSamples, qint64 trailingSilence,
                     qint64 keep)
{
    const double ratio = double(g.mp3Rate) / double(g.voiceRate);
    const qint64 most = std::max<qint64>(0, trailingSilence - keep);
    qint64 best = 0;
    double bestError = std::abs(ExtraSilence(g, double(voiceSamples) * ratio));
    // Every cut from 1 to most is tried. A strict improvement is needed to replace best, so on a
    // tie the smaller cut wins, and a pause no longer than keep gives 0.
    for (qint64 t = 1; t <= most; ++t) {
        const double kept = double(voiceSamples - t) * ratio;
        const double error = std::abs(ExtraSilence(g, kept) - double(t) * ratio);
        if (error < bestError) {
            bestError = error;
            best = t;
        }
    }
    return best;
}

} // namespace tw::parallel
