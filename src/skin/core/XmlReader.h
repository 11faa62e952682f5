#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace tw::skin {

// The skin file's own small XML reader: elements, attributes in either
// quote, comments, one leading declaration and one document type without
// internal subset, six named character references and decimal ones. No
// processing instructions, CDATA, namespaces; it never writes XML.

struct XmlElement;

// The common base: kind 1 is an element, 2 an attribute.
struct XmlNode
{
    explicit XmlNode(int k, XmlElement* p) : kind(k), parent(p) {}
    int kind;
    XmlElement* parent;
    QString name; // as written
};

struct XmlAttribute : XmlNode
{
    explicit XmlAttribute(XmlElement* p) : XmlNode(2, p) {}
    QString value; // decoded
};

struct XmlElement : XmlNode
{
    explicit XmlElement(XmlElement* p = nullptr) : XmlNode(1, p) {}
    // Every run of the element's own text, decoded, joined by single spaces.
    QString text;
    std::vector<std::unique_ptr<XmlElement>> children;
    // Keyed by the attribute name in lower case; a repeated name keeps the
    // last value.
    std::map<QString, std::unique_ptr<XmlAttribute>> attributes;

    // Takes a child out of the tree; the caller owns it then.
    std::unique_ptr<XmlElement> takeChild(const XmlElement* child);
    // Whether the name equals `other` without regard to case.
    bool isNamed(QStringView other) const;
};

// Files larger than this are refused.
inline constexpr qint64 kMaxXmlFileSize = 4194304;
// Elements nested deeper than this make the document unreadable, so that no
// file can exhaust the stack.
inline constexpr int kMaxXmlDepth = 200;

// The whole file as the parser's 8-bit text: at most kMaxXmlFileSize bytes
// of a regular file; a UTF-8 byte-order mark dropped; UTF-16 (either byte
// order, by its mark) converted to UTF-8. Empty optional on failure.
bool ReadXmlBytes(const QString& path, QByteArray* text);

std::unique_ptr<XmlElement> LoadXmlFile(const QString& path, bool requireDeclaration);
std::unique_ptr<XmlElement> ParseXmlText(const QByteArray& text, bool requireDeclaration);

// The value of the attribute whose name equals `name` without regard to
// case, otherwise `defaultValue`.
QString GetAttributeValue(const XmlElement* element, QStringView name,
                          const QString& defaultValue = QString());

// Decodes one text run (white space folded, character references).
QByteArray DecodeXmlText(const char* begin, const char* end);

} // namespace tw::skin
