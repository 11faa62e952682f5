#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace tw::zip {

// A reader of XML held in memory, fed through a buffer device: handed a
// whole QByteArray, Qt 6.4's reader slows down more than in proportion to
// the size (a 6 MB document part took three times as long); from a device
// it reads in small chunks.
class XmlBytesReader
{
public:
    explicit XmlBytesReader(const QByteArray& bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_xml.setDevice(&m_buffer);
    }
    XmlBytesReader(const XmlBytesReader&) = delete;
    XmlBytesReader& operator=(const XmlBytesReader&) = delete;

    QXmlStreamReader& xml() { return m_xml; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QXmlStreamReader m_xml;
};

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
