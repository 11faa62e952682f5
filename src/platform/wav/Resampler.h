#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

struct soxr;

namespace tw {

// A streaming 16-bit rate converter (soxr, high quality, no dither so that
// silence stays silent). Fed in chunks, it yields the same total as a
// one-shot conversion of the whole signal once flushed.
class Resampler
{
public:
    ~Resampler();
    bool start(int inputRate, int outputRate, int channels, QString* error);
    // Appends the converted frames for `frames` input frames to `out`.
    bool process(const qint16* in, qint64 frames, std::vector<qint16>& out, QString* error);
    // Appends what is still held back and ends the stream.
    bool flush(std::vector<qint16>& out, QString* error);
    bool isPassThrough() const { return m_soxr == nullptr; }

private:
    bool run(const qint16* in, qint64 frames, std::vector<qint16>& out, QString* error);

    soxr* m_soxr = nullptr;
    int m_channels = 1;
    double m_ratio = 1.0;
};

} // namespace tw
