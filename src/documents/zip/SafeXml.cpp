/*
 * Helpers around QXmlStreamReader for package documents: a token reader that stops at entity
 * declarations and references, attribute lookup by local name, and the user-facing parse error
 * text.
 */
#include "documents/zip/SafeXml.h"

namespace tw::zip {

QXmlStreamReader::TokenType ReadNextSafely(QXmlStreamReader& xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    // Both the parsed declarations and the raw DTD text are checked, so a declaration the reader
    // did not list still ends the read.
    if (token == QXmlStreamReader::DTD &&
        (!xml.entityDeclarations().isEmpty() || xml.text().contains(u"<!ENTITY"))) {
        xml.raiseError(QStringLiteral("it declares entities, which are not accepted"));
        // Raising the error and returning Invalid makes the caller stop just as it does at any
        // parse error.
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EntityReference) {
        xml.raiseError(QStringLiteral("it refers to an entity, which is not accepted"));
        return QXmlStreamReader::Invalid;
    }
    return token;
}

QStringView AttributeValue(const QXmlStreamReader& xml, QLatin1StringView localName)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == localName)
            return attribute.value();
    }
    // A missing attribute gives an empty view, indistinguishable from an empty value.
    return {};
}

QString XmlErrorCause(const QXmlStreamReader& xml, const QString& what)
{
    return QStringLiteral("its %1 is not well-formed XML (%2, line %3)")
        .arg(what, xml.errorString())
        .arg(xml.lineNumber());
}

} // namespace tw::zip
