// libFuzzer entry for the text chunker: every piece inside the text, in
// order, and every word position eSpeak NG could report mapped back inside
// the text.
#include "platform/speech5/TextChunker.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype maxLength = 1 + data[0] % 64;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    tw::TextChunker chunker(text, maxLength);
    tw::TextChunk chunk;
    qsizetype end = 0;
    while (chunker.next(&chunk)) {
        if (chunk.start < end || chunk.length <= 0 || chunk.start + chunk.length > text.size())
            std::abort();
        end = chunk.start + chunk.length;
        const tw::PreparedChunk prepared(text, chunk);
        for (int position = 0; position < 8; ++position) {
            int offset = 0, length = 0;
            if (prepared.mapWord(position, 1 + position % 3, &offset, &length) &&
                (offset < 0 || length < 0 || offset + length > text.size()))
                std::abort();
        }
    }
    return 0;
}
