#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tw::office {

// The XML parts of a DOCX package that hold or shape its text. Only
// `document` is required.
struct DocxParts
{
    QByteArray document;  // word/document.xml
    QByteArray footnotes; // word/footnotes.xml
    QByteArray endnotes;  // word/endnotes.xml
    QByteArray numbering; // word/numbering.xml
};

struct OfficeText
{
    QString text;
    QString cause; // set when the text could not be read
};

// The text of a DOCX document: a paragraph per line, breaks and tabs kept,
// numbered list items with their numbers, table rows as lines with the
// cells apart by a tab, footnotes and endnotes marked "[n]" where they
// stand and written at the end. Deleted revisions, field instructions and
// the fallback copies of alternate content are left out.
OfficeText DocxToText(const DocxParts& parts);

// A relationships part (_rels/*.rels): the target of each relationship by
// the last segment of its type ("officeDocument", "footnotes"...),
// external targets left out.
QHash<QString, QString> ParseRelationships(const QByteArray& xml);

} // namespace tw::office
