// libFuzzer entry for the hand-off frame reader: the input is fed in pieces
// whose sizes come from its first byte; no frame may exceed the limit, and
// a stream once malformed stays so.
#include "band/handoff/FrameReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0] % 32;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    constexpr qsizetype limit = 4096;
    tw::handoff::FrameReader reader(limit);
    qsizetype taken = 0;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        reader.append(bytes.mid(at, chunk));
        tw::handoff::Frame frame;
        for (;;) {
            const auto status = reader.next(&frame);
            if (status == tw::handoff::FrameReader::Status::FrameReady) {
                if (frame.payload.size() > limit)
                    __builtin_trap();
                taken += tw::handoff::kLengthBytes + tw::handoff::kHeaderBytes + frame.payload.size();
                (void)frame.text();
                continue;
            }
            if (status == tw::handoff::FrameReader::Status::Malformed && reader.pending() != 0)
                __builtin_trap();
            break;
        }
    }
    if (!reader.malformed() && taken + reader.pending() != bytes.size())
        __builtin_trap();
    return 0;
}
