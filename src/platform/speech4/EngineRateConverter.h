#pragma once

#include <QtGlobal>
#include <vector>

struct soxr;

namespace tw::speech4 {

// The voices' 8 or 16 kHz output at the engine's rate, one utterance at a
// time: each utterance is converted on its own (its audio starts and ends
// with it), so its word positions stay those of its own samples. Designing
// the converter's filter is costly (sin and exp by the thousand): one
// converter serves every utterance of a text.
class EngineRateConverter
{
public:
    EngineRateConverter() = default;
    ~EngineRateConverter();
    EngineRateConverter(const EngineRateConverter&) = delete;
    EngineRateConverter& operator=(const EngineRateConverter&) = delete;

    // Empty when the converter could not be made.
    std::vector<qint16> convert(const qint16* samples, size_t frames, int sampleRate);

private:
    bool prepare(int rate);

    soxr* m_soxr = nullptr;
    int m_rate = 0;
};

} // namespace tw::speech4
