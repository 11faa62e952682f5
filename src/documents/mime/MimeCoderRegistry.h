#pragma once

#include "documents/mime/MimeCoders.h"

#include <QByteArray>
#include <QHash>

namespace tw::mime {

// Which decoder handles a transfer encoding and a header field. Built once
// on first use and kept for the program's life; read-only afterwards. No
// part constructors are registered by media type: every part, whatever its
// type, is a plain MimePart.
class MimeCoderRegistry
{
public:
    using TransferDecoder = QByteArray (*)(const char* data, qsizetype length);
    using FieldDecoder = EncodedWordsResult (*)(const char* data, qsizetype length);

    static const MimeCoderRegistry& instance();

    // By Content-Transfer-Encoding value (whole value, any case). Unknown,
    // empty or missing names copy the bytes unchanged.
    TransferDecoder transferDecoder(const QByteArray& encodingName) const;
    // By field name. Every kind decodes encoded words alike when reading.
    FieldDecoder fieldDecoder(const QByteArray& fieldName) const;

    EncodedWordsResult decodeField(const QByteArray& fieldName, const QByteArray& value) const
    {
        return fieldDecoder(fieldName)(value.constData(), value.size());
    }

private:
    MimeCoderRegistry();

    QHash<QByteArray, TransferDecoder> m_transferDecoders; // keys lower case
    QHash<QByteArray, FieldDecoder> m_fieldDecoders;       // keys lower case
};

} // namespace tw::mime
