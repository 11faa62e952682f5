// libFuzzer entry for the output record parser: whatever it reads, it reads
// a prefix of the fields, formats back into a record that parses the same,
// and never keeps a semicolon in the folder.
#include "band/handoff/OutputRecord.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const tw::handoff::ParsedOutputRecord parsed = tw::handoff::parseOutputRecord(text);
    if (parsed.fieldsFound < 0 || parsed.fieldsFound > tw::handoff::kOutputFieldCount)
        __builtin_trap();
    if (parsed.values.folder.contains(QLatin1Char(';')))
        __builtin_trap();
    const tw::handoff::ParsedOutputRecord again =
        tw::handoff::parseOutputRecord(tw::handoff::formatOutputRecord(parsed.values));
    if (again.fieldsFound != tw::handoff::kOutputFieldCount || !(again.values == parsed.values))
        __builtin_trap();
    return 0;
}
