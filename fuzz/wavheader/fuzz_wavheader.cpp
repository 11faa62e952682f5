// libFuzzer entry for the canonical WAV header parser.
#include "platform/wav/WavHeader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tw::CanonicalWavHeader header;
    (void)tw::ParseCanonicalWavHeader(bytes, &header);
    return 0;
}
