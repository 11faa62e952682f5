// libFuzzer entry for the preparation of a reading: the ignored sequence
// blanked (same length kept), word ends, progress, and the word ranges
// lit for whatever events an engine sends.
#include "reading/core/TextPreparation.h"
#include "speech/core/WordHighlight.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int split = data[0] % 8;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const QString sequence = all.left(split);
    const QString text = all.mid(split);
    if (tw::BlankIgnoredSequence(text, sequence).size() != text.size())
        std::abort();
    const int start = data[1] % (text.size() + 1);
    const int end = tw::FindWordEnd(text, start);
    if (end < start || end > text.size())
        std::abort();
    const int progress = tw::ReadingProgress(end, data[2], data[3]);
    if (progress < 0 || progress > 100)
        std::abort();
    tw::WordHighlight highlight;
    highlight.Reset(text);
    int litEnd = 0;
    for (size_t i = 4; i + 1 < size; i += 2) {
        const int offset = int(data[i]) - 8;
        const int length = int(data[i + 1] % 12) - 1;
        if (const std::optional<tw::LitWord> word = highlight.Accept(offset, length)) {
            if (word->offset < litEnd || word->length <= 0 || word->offset + word->length > text.size())
                std::abort();
            litEnd = word->offset + word->length;
        }
    }
    return 0;
}
