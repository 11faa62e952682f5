#pragma once

#include "platform/converters/ConversionResult.h"

#include <QByteArray>
#include <QString>

namespace tw::epub {

struct EpubBook
{
    ConversionResult content; // the whole book as one text
    QString title;            // the book's own title; empty when it has none
};

// An EPUB 2 or 3 book as one text: the package document that
// META-INF/container.xml names, then each document of its spine in reading
// order through the HTML-to-text converter, the chapters apart by an empty
// line. A book whose text is encrypted (DRM) is refused with a message
// saying so. Messages name the file at `path`.
EpubBook ReadEpubFile(const QString& path);

// The same for the bytes of a book; `cause` texts without the file name.
EpubBook ReadEpubBytes(const QByteArray& bytes);

} // namespace tw::epub
