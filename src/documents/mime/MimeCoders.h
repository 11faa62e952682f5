#pragma once

#include <QByteArray>

namespace tw::mime {

// Transfer decoders. Both accept any bytes and never read outside
// [data, data + length).
QByteArray DecodeQuotedPrintable(const char* data, qsizetype length);
QByteArray DecodeBase64(const char* data, qsizetype length);

inline QByteArray DecodeQuotedPrintable(const QByteArray& bytes)
{
    return DecodeQuotedPrintable(bytes.constData(), bytes.size());
}
inline QByteArray DecodeBase64(const QByteArray& bytes)
{
    return DecodeBase64(bytes.constData(), bytes.size());
}

// Copies the bytes unchanged ("7bit", "8bit", "binary", unknown names).
QByteArray CopyBytes(const char* data, qsizetype length);

struct EncodedWordsResult
{
    QByteArray text;    // decoded bytes, not converted from the charset
    QByteArray charset; // named by the first encoded word; empty when none
};

// Decodes "=?charset?b|q?text?=" words inside a header value.
EncodedWordsResult DecodeEncodedWords(const char* data, qsizetype length);

inline EncodedWordsResult DecodeEncodedWords(const QByteArray& value)
{
    return DecodeEncodedWords(value.constData(), value.size());
}

} // namespace tw::mime
