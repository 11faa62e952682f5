#pragma once

#include "documents/office/DocxText.h"
#include "platform/converters/ConversionResult.h"

#include <QByteArray>
#include <QString>

namespace tw::office {

// A DOCX package's text, read in this process (see DocxToText); `cause`
// without the file name.
OfficeText DocxBytesToText(const QByteArray& bytes);
// An ODT package's text (see OdtToText).
OfficeText OdtBytesToText(const QByteArray& bytes);

// The files, with the messages of every import. A .docx that is really a
// Word 97-2003 document (an OLE file renamed) is handed to LibreOffice, as
// a .doc is: Word opens such a file, so its users expect it to open here.
ConversionResult DocxFileToText(const QString& path, int converterTimeLimitMs);
ConversionResult OdtFileToText(const QString& path);

} // namespace tw::office
