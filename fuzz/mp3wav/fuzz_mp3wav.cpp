// libFuzzer entry for the MP3 encoder's input side: the WAV header it
// accepts and the conversion of the data that follows into its samples.
#include "export/mp3/SampleConversion.h"
#include "export/mp3/WavHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    tw::mp3::WavHeader header;
    if (tw::mp3::readWavHeader(bytes, qint64(size), &header) != tw::mp3::WavHeaderCheck::Canonical)
        return 0;
    const qsizetype items = qsizetype(size > 44 ? (size - 44) / 2 : 0);
    for (const bool stereo : {false, true}) {
        const tw::mp3::Conversion conversion =
            tw::mp3::conversionFor(header.channels, header.bitsPerSample, stereo);
        const qsizetype count = tw::mp3::convertedSampleCount(conversion, items);
        if (count > 4 * items)
            std::abort();
        std::vector<qint16> out(size_t(count) + 1);
        if (tw::mp3::convertChunk(conversion, bytes + 44, items, out.data()) != count)
            std::abort();
    }
    return 0;
}
