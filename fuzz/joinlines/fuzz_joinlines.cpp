// libFuzzer entry for line joining: the copying and the in-place forms
// must agree, and every line must end with one line feed.
#include "platform/converters/ReadTextLines.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QString copied = tw::JoinLines(QStringView(text));
    const QString inPlace = tw::JoinLines(QString(text));
    if (copied != inPlace || (!copied.isEmpty() && !copied.endsWith(u'\n')))
        std::abort();
    return 0;
}
