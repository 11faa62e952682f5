#pragma once

#include "platform/converters/ConversionResult.h"

#include <QString>

namespace tw {

constexpr int kDefaultConverterTimeLimitMs = 120000;

// pdftotext beside the program, else on PATH; empty when missing.
QString FindPdfToText();

// Converts a PDF with poppler's pdftotext into a private temporary file,
// then reads it with ReadTextLines. Never writes beside the program.
ConversionResult PdfToText(const QString& pdfPath, int timeLimitMs = kDefaultConverterTimeLimitMs);

} // namespace tw
