// libFuzzer entry for text decoding: byte-order marks, UTF-16 without one,
// UTF-8 validation, a page's declared charset, the charset detector.
#include "platform/converters/TextDecoding.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tw::DecodeText(bytes, tw::TextKind::Plain);
    (void)tw::DecodeText(bytes, tw::TextKind::Html);
    (void)tw::HtmlDeclaredCharset(bytes);
    return 0;
}
