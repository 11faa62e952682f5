#include "platform/speech4/EngineRateConverter.h"

#include "platform/speech4/FliteSynthesizer.h"

#include <cmath>
#include <soxr.h>

namespace tw::speech4 {

EngineRateConverter::~EngineRateConverter()
{
    if (m_soxr)
        soxr_delete(m_soxr);
}

std::vector<qint16> EngineRateConverter::convert(const qint16* in, size_t frames, int sampleRate)
{
    if (sampleRate == kEngineSampleRate || frames == 0)
        return std::vector<qint16>(in, in + frames);
    if (!prepare(sampleRate))
        return {};
    const double ratio = double(kEngineSampleRate) / sampleRate;
    std::vector<qint16> out(static_cast<size_t>(std::llround(frames * ratio)));
    size_t done = 0;
    soxr_process(m_soxr, in, frames, nullptr, out.data(), out.size(), &done);
    // The end of the utterance: what the filter still holds.
    size_t tail = 0;
    if (done < out.size())
        soxr_process(m_soxr, nullptr, 0, nullptr, out.data() + done, out.size() - done, &tail);
    out.resize(done + tail);
    soxr_clear(m_soxr);
    return out;
}

bool EngineRateConverter::prepare(int rate)
{
    if (m_soxr && rate == m_rate)
        return true;
    if (m_soxr)
        soxr_delete(m_soxr);
    // The voices are 16-bit speech: a filter of 16-bit precision is as
    // clean as the samples, and cheaper to design and to run than a 20-bit
    // one. No dither: the samples were 16-bit to begin with.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_16_BITQ, 0);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(rate, kEngineSampleRate, 1, &error, &io, &quality, nullptr);
    m_rate = rate;
    if (error) {
        m_soxr = nullptr;
        return false;
    }
    return true;
}

} // namespace tw::speech4
