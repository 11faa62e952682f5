// libFuzzer entry for the e-mail text path of an import: the message read,
// its text parts decoded and web pages among them rendered to text.
#include "documents/import/EmailText.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tw::EmailTextParts(message);
    return 0;
}
