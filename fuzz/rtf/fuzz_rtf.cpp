// libFuzzer entry for the RTF reader, with the normal limit and a tiny one
// (the cut must never split a character or read past the text).
#include "documents/rtf/RtfReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray rtf = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = tw::rtf::RtfToText(rtf);
    if (text.size() > tw::rtf::kRichTextLimit)
        __builtin_trap();
    const QString cut = tw::rtf::RtfToText(rtf, 7);
    if (cut.size() > 7)
        __builtin_trap();
    return 0;
}
