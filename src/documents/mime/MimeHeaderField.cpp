/*
 * Reads one header field: the name up to the colon, then the value up to the first CR LF not
 * followed by a space or tab, so folded lines stay inside the value. The raw value goes to the
 * registry's decoder for that name, and its decoded bytes and charset fill the field.
 */
#include "documents/mime/MimeHeaderField.h"

#include "documents/mime/MimeCharClass.h"
#include "documents/mime/MimeCoderRegistry.h"

namespace tw::mime {

namespace {

qsizetype FindCrLf(const char* data, qsizetype length, qsizetype from)
{
    for (qsizetype i = from; i + 1 < length; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n')
            return i;
    }
    return -1;
}

bool IsBlank(const char* data, qsizetype length, qsizetype at)
{
    return at < length && (data[at] == ' ' || data[at] == '\t');
}

// The first CR LF from `from` on that is not a fold, or -1.
qsizetype FindValueEnd(const char* data, qsizetype length, qsizetype from)
{
    qsizetype crlf = FindCrLf(data, length, from);
    // A CR LF followed by a blank is a fold, so the search resumes after it.
    while (crlf >= 0 && IsBlank(data, length, crlf + 2))
        crlf = FindCrLf(data, length, crlf + 2);
    return crlf;
}

} // namespace

qsizetype LoadField(const char* data, qsizetype length, MimeHeaderField* field)
{
    qsizetype lineStart = 0;
    // Lines that begin with white space where a field should start are
    // continuation lines without a field: dropped.
    while (lineStart < length && IsMimeWhiteSpace(static_cast<unsigned char>(data[lineStart]))) {
        // An empty line reached while skipping such lines means no field follows.
        if (data[lineStart] == '\r')
            return 0;
        const qsizetype crlf = FindCrLf(data, length, lineStart);
        if (crlf < 0)
            return 0;
        lineStart = crlf + 2;
    }

    qsizetype colon = -1;
    for (qsizetype i = lineStart; i < length; ++i) {
        const char c = data[i];
        // A NUL, CR or LF before any colon leaves the name empty and the whole line as the value.
        if (c == '\0' || c == '\r' || c == '\n')
            break;
        if (c == ':') {
            colon = i;
            break;
        }
    }
    qsizetype valueStart = lineStart;
    QByteArray name;
    if (colon >= 0) {
        name = QByteArray(data + lineStart, colon - lineStart);
        valueStart = colon + 1;
        while (IsBlank(data, length, valueStart))
            ++valueStart;
    }

    const qsizetype valueEnd = FindValueEnd(data, length, valueStart);
    // The field's closing CR LF is required: "Subject: Hi\r\n there\r\nTo: x\r\n" gives name
    // "Subject", value "Hi\r\n there" and 21 consumed, while "Subject: Hi" alone gives 0.
    if (valueEnd < 0)
        return 0;

    const QByteArray rawValue(data + valueStart, valueEnd - valueStart);
    const EncodedWordsResult decoded = MimeCoderRegistry::instance().decodeField(name, rawValue);
    field->name = name;
    field->value = decoded.text;
    field->charset = decoded.charset;
    return valueEnd + 2;
}

} // namespace tw::mime
