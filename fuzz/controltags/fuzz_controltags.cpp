// libFuzzer entry for the control tags of Flite's tagged text.
#include "platform/speech4/ControlTags.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tw::speech4::ParseControlTags(text);
    return 0;
}
