/*
 * Fills two name-to-function tables from the decoders of MimeCoders and answers lookups on them:
 * Content-Transfer-Encoding names lead to DecodeQuotedPrintable or DecodeBase64, and header field
 * names to one of the field decoders below. Lookups lower-case the asked name, since both tables
 * are keyed in lower case, and fall back to CopyBytes or DecodeDefaultField for any name not
 * registered.
 */
#include "documents/mime/MimeCoderRegistry.h"

namespace tw::mime {

namespace {

// The three kinds of header fields. When reading they all decode encoded
// words; they are kept apart because that is how the fields are defined.
EncodedWordsResult DecodeUnstructuredField(const char* data, qsizetype length)
{
    return DecodeEncodedWords(data, length);
}
EncodedWordsResult DecodeAddressListField(const char* data, qsizetype length)
{
    return DecodeEncodedWords(data, length);
}
EncodedWordsResult DecodeParameterListField(const char* data, qsizetype length)
{
    return DecodeEncodedWords(data, length);
}
EncodedWordsResult DecodeDefaultField(const char* data, qsizetype length)
{
    return DecodeEncodedWords(data, length);
}

} // namespace

const MimeCoderRegistry& MimeCoderRegistry::instance()
{
    // A function-local static is initialized once, on the first call, even when threads reach it
    // together.
    static const MimeCoderRegistry registry;
    return registry;
}

MimeCoderRegistry::MimeCoderRegistry()
{
    m_transferDecoders.insert("quoted-printable", &DecodeQuotedPrintable);
    m_transferDecoders.insert("base64", &DecodeBase64);

    for (const char* name : {"subject", "comments", "content-description"})
        m_fieldDecoders.insert(name, &DecodeUnstructuredField);
    for (const char* name : {"from", "to", "resent-to", "cc", "resent-cc", "bcc", "resent-bcc",
                             "reply-to", "resent-reply-to"})
        m_fieldDecoders.insert(name, &DecodeAddressListField);
    for (const char* name : {"content-type", "content-disposition"})
        m_fieldDecoders.insert(name, &DecodeParameterListField);
}

MimeCoderRegistry::TransferDecoder MimeCoderRegistry::transferDecoder(
    const QByteArray& encodingName) const
{
    // "Base64" and "BASE64" both become "base64" and find DecodeBase64; an empty name finds
    // nothing and copies.
    return m_transferDecoders.value(encodingName.toLower(), &CopyBytes);
}

MimeCoderRegistry::FieldDecoder MimeCoderRegistry::fieldDecoder(const QByteArray& fieldName) const
{
    return m_fieldDecoders.value(fieldName.toLower(), &DecodeDefaultField);
}

} // namespace tw::mime
