#pragma once

#include "platform/converters/ConversionResult.h"
#include "platform/converters/PdfToText.h"

#include <QString>

namespace tw {

// soffice on PATH (or libreoffice); empty when LibreOffice is missing.
QString FindLibreOffice();

// Converts a word-processor document to text with LibreOffice headless:
// a private profile (so a LibreOffice the user has open is neither used
// nor disturbed), output into a private temporary folder, a time limit.
// Each paragraph becomes one line.
ConversionResult WordToText(const QString& documentPath,
                            int timeLimitMs = kDefaultConverterTimeLimitMs);

} // namespace tw
