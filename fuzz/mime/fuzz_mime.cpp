// libFuzzer entry for the message reader: parse, walk the tree, read every
// field and parameter, render the text parts as the importer does.
#include "documents/mime/MimePart.h"
#include "platform/converters/HtmlToText.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void Exercise(const tw::mime::MimePart& part)
{
    (void)part.GetMediaType();
    (void)part.GetParameter("Content-Type", "boundary");
    (void)part.GetParameter("Content-Type", "charset");
    (void)part.GetParameter("Content-Disposition", "filename");
    for (const auto& child : part.children())
        Exercise(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly `size` bytes, no terminating zero: any read at the end is
    // caught by AddressSanitizer, stricter than the reader's contract.
    std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    tw::mime::MimePart message;
    (void)message.Load(buffer.get(), qsizetype(size));
    Exercise(message);
    QList<const tw::mime::MimePart*> leaves;
    message.CollectLeaves(leaves);
    for (const tw::mime::MimePart* leaf : leaves) {
        if (leaf->GetMediaType() == tw::mime::MediaText)
            (void)tw::HtmlToText(QString::fromLatin1(leaf->GetContent()));
    }
    return 0;
}
