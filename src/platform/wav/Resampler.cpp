/*
 * Wraps a soxr stream for interleaved 16-bit samples. start chooses pass-through when the rates
 * match; otherwise process sends each chunk through run, and flush drains the tail the filter
 * holds back. start must come before process and flush, and flush ends the stream.
 */
#include "platform/wav/Resampler.h"

#include <soxr.h>

#include <cmath>

namespace tw {

Resampler::~Resampler()
{
    if (m_soxr)
        soxr_delete(m_soxr);
}

bool Resampler::start(int inputRate, int outputRate, int channels, QString* error)
{
    // Set before the early return, because pass-through copying needs the channel count too.
    m_channels = channels;
    if (inputRate == outputRate)
        return true;
    m_ratio = double(outputRate) / double(inputRate);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    soxr_io_spec_t ioNoDither = io;
    // No dither, so zero input stays exactly zero.
    ioNoDither.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t failure = nullptr;
    m_soxr = soxr_create(inputRate, outputRate, unsigned(channels), &failure, &ioNoDither, &quality,
                         nullptr);
    if (failure || !m_soxr) {
        if (error)
            *error = QStringLiteral("The rate converter could not start: %1")
                         .arg(QString::fromUtf8(soxr_strerror(failure)));
        return false;
    }
    return true;
}

bool Resampler::process(const qint16* in, qint64 frames, std::vector<qint16>& out, QString* error)
{
    if (!m_soxr) {
        // Pass-through copies frames × channels samples unchanged.
        out.insert(out.end(), in, in + frames * m_channels);
        return true;
    }
    // An empty chunk never reaches soxr, where a null input pointer means end of input.
    return frames == 0 || run(in, frames, out, error);
}

bool Resampler::flush(std::vector<qint16>& out, QString* error)
{
    return !m_soxr || run(nullptr, 0, out, error);
}

bool Resampler::run(const qint16* in, qint64 frames, std::vector<qint16>& out, QString* error)
{
    // Room for this chunk's share plus what the filter holds back.
    const size_t room = size_t(std::ceil(double(frames) * m_ratio)) + 1024;
    std::vector<qint16> chunk(room * size_t(m_channels));
    size_t remaining = size_t(frames);
    const qint16* next = in;
    for (;;) {
        size_t used = 0;
        size_t produced = 0;
        const soxr_error_t failure =
            soxr_process(m_soxr, next, remaining, &used, chunk.data(), room, &produced);
        if (failure) {
            if (error)
                *error = QStringLiteral("Rate conversion failed: %1").arg(QString::fromUtf8(failure));
            return false;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + qsizetype(produced) * m_channels);
        // A full output buffer may mean more is waiting, so the loop only ends once all input is
        // used and a call produced less than room.
        if (next) {
            next += used * size_t(m_channels);
            remaining -= used;
            if (remaining == 0 && produced < room)
                return true;
        } else if (produced == 0) {
            return true;
        }
    }
}

} // namespace tw
