// libFuzzer entry for the ODT reader. The input is content.xml, a zero
// byte, then styles.xml; a zip archive goes through the whole package
// reader.
#include "documents/office/OdtText.h"
#include "documents/office/OfficeReader.h"
#include "documents/zip/ZipArchive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (tw::zip::LooksLikeZip(bytes)) {
        (void)tw::office::OdtBytesToText(bytes);
        return 0;
    }
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray content = split < 0 ? bytes : bytes.left(split);
    const QByteArray styles = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const tw::office::OfficeText text = tw::office::OdtToText(content, styles);
    // Text comes from the input: text:s gives at most 100 spaces for some
    // 15 bytes, a list label at most 64 characters per paragraph.
    if (!text.cause.isEmpty() && !text.text.isEmpty())
        __builtin_trap();
    if (size_t(text.text.size()) > 10 * size + 64)
        __builtin_trap();
    return 0;
}
