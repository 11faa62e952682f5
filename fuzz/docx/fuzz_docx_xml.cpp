// libFuzzer entry for the DOCX reader. The input is the document part, a
// zero byte, then one part that serves as notes and numbering at once (so
// note and list elements meet); a zip archive goes through the whole
// package reader.
#include "documents/office/DocxText.h"
#include "documents/office/OfficeReader.h"
#include "documents/zip/ZipArchive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (tw::zip::LooksLikeZip(bytes)) {
        (void)tw::office::DocxBytesToText(bytes);
        return 0;
    }
    const qsizetype split = bytes.indexOf('\0');
    tw::office::DocxParts parts;
    parts.document = split < 0 ? bytes : bytes.left(split);
    if (split >= 0) {
        parts.footnotes = bytes.mid(split + 1);
        parts.numbering = parts.footnotes;
    }
    const tw::office::OfficeText text = tw::office::DocxToText(parts);
    // Text comes from the input: a list label (at most 64 characters) per
    // paragraph of some 40 bytes, a note's text once whatever its references.
    if (!text.cause.isEmpty() && !text.text.isEmpty())
        __builtin_trap();
    if (size_t(text.text.size()) > 4 * size + 64)
        __builtin_trap();
    (void)tw::office::ParseRelationships(parts.document);
    return 0;
}
