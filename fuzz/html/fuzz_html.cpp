// libFuzzer entry for the HTML converter and its character references, fed
// whole web pages the way an import reads them (decoded first).
#include "platform/converters/HtmlToText.h"
#include "platform/converters/TextDecoding.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tw::HtmlToText(tw::DecodeText(bytes, tw::TextKind::Html));
    return 0;
}
