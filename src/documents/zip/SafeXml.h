#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace tw::zip {

// Reads the next token of a document from a package. QXmlStreamReader never
// fetches external entities, but it does expand the entities a document
// declares in its own DTD, and a few nested declarations grow into
// gigabytes. No package document needs them: a document type declaration
// that declares entities ends the read with an error; one without them
// (older EPUB files carry one) is passed over.
QXmlStreamReader::TokenType ReadNextSafely(QXmlStreamReader& xml);

// The value of the attribute of that local name in any namespace or none.
QStringView AttributeValue(const QXmlStreamReader& xml, QLatin1StringView localName);

// "its <what> is not well-formed XML (<Qt's error>, line N)"
QString XmlErrorCause(const QXmlStreamReader& xml, const QString& what);

} // namespace tw::zip
