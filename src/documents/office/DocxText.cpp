/*
 * Turns the XML parts of a Word document into plain text through an OfficeTextWriter. One
 * Numbering, read from the numbering part, serves every walk, so list counters run on from the
 * notes into the body. The footnote and endnote parts are walked first, each note into its own
 * writer, so that DocxWalker can write a note's text at its first reference while walking the
 * document part. A parse error in the notes or the document gives no text and a cause.
 * ParseRelationships separately maps relationship kinds to their targets.
 */
#include "documents/office/DocxText.h"

#include "documents/office/ListLabels.h"
#include "documents/office/OfficeTextWriter.h"
#include "documents/zip/SafeXml.h"

#include <array>

namespace tw::office {

namespace {

using zip::AttributeValue;
using zip::ReadNextSafely;

bool IsWordNamespace(QStringView uri)
{
    return uri == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           uri == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

bool IsWordElement(const QXmlStreamReader& xml, QStringView name)
{
    return xml.name() == name && IsWordNamespace(xml.namespaceUri());
}

QString WordValue(const QXmlStreamReader& xml)
{
    return AttributeValue(xml, QLatin1StringView("val")).toString();
}

constexpr int kLevels = 9;

struct ListLevel
{
    CounterStyle style = CounterStyle::Decimal;
    QString pattern; // lvlText, "%1." and the like
    int start = 1;
};

using AbstractList = std::array<ListLevel, kLevels>;

// Levels 0 to 8 are valid; "9", "-1" or a non-number gives -1.
int LevelIndex(QStringView text)
{
    bool ok = false;
    const int level = text.toInt(&ok);
    return ok && level >= 0 && level < kLevels ? level : -1;
}

// word/numbering.xml: each list instance (numId) with the levels of the
// abstract list it uses, and the counters as the document goes.
class Numbering
{
public:
    // The part is read as a flat stream, remembering the open abstractNum, num and lvl, since the
    // setting elements name no list; a num and an abstractNum each clear the other's id, so lvl
    // elements inside a num are ignored.
    explicit Numbering(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        QHash<QString, AbstractList> abstracts;
        QHash<QString, QString> abstractOfList;
        zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
        QString abstractId;
        QString listId;
        int level = -1;
        while (!xml.atEnd()) {
            if (ReadNextSafely(xml) != QXmlStreamReader::StartElement || !IsWordNamespace(xml.namespaceUri()))
                continue;
            const QStringView name = xml.name();
            if (name == u"abstractNum") {
                abstractId = AttributeValue(xml, QLatin1StringView("abstractNumId")).toString();
                listId.clear();
                // A repeated abstractNumId starts its levels over.
                abstracts.insert(abstractId, AbstractList());
            } else if (name == u"num") {
                listId = AttributeValue(xml, QLatin1StringView("numId")).toString();
                abstractId.clear();
            } else if (name == u"abstractNumId" && !listId.isEmpty()) {
                abstractOfList.insert(listId, WordValue(xml));
            } else if (name == u"lvl" && !abstractId.isEmpty()) {
                level = LevelIndex(AttributeValue(xml, QLatin1StringView("ilvl")));
            } else if (level >= 0 && !abstractId.isEmpty()) {
                ListLevel& entry = abstracts[abstractId][level];
                if (name == u"numFmt")
                    entry.style = CounterStyleOfDocx(WordValue(xml));
                else if (name == u"lvlText")
                    entry.pattern = WordValue(xml);
                else if (name == u"start")
                    entry.start = qBound(0, WordValue(xml).toInt(), 1000000);
            }
        }
        // A numbering part that cannot be read costs the numbers, not the text.
        for (auto it = abstractOfList.cbegin(); it != abstractOfList.cend(); ++it) {
            // Lists are linked only after the whole part is read, so a num may stand before or
            // after the abstractNum it names; one naming an unknown abstract list is dropped.
            if (const auto found = abstracts.constFind(it.value()); found != abstracts.cend())
                m_lists.insert(it.key(), *found);
        }
    }

    // The label of the next item at `level` of list `listId`, empty for
    // bullets and unknown lists.
    QString nextLabel(const QString& listId, int level)
    {
        const auto list = m_lists.constFind(listId);
        if (list == m_lists.cend() || level < 0)
            return {};
        // Counters start on first use at start - 1 for every level, so the first item shows start.
        auto counters = m_counters.find(listId);
        if (counters == m_counters.end()) {
            std::array<int, kLevels> fresh{};
            for (int i = 0; i < kLevels; ++i)
                fresh[size_t(i)] = (*list)[size_t(i)].start - 1;
            counters = m_counters.insert(listId, fresh);
        }
        ++(*counters)[size_t(level)];
        // Each item resets all deeper levels: after 2.3, a new top-level item 3 makes the next
        // level-1 item show its start again.
        for (int deeper = level + 1; deeper < kLevels; ++deeper)
            (*counters)[size_t(deeper)] = (*list)[size_t(deeper)].start - 1;
        const ListLevel& own = (*list)[size_t(level)];
        if (own.style == CounterStyle::None)
            return {};
        QString label = own.pattern;
        // Pattern "%1.%2." at level 1 with decimal counters 3 and 2 gives "3.2.".
        for (int i = kLevels - 1; i >= 0; --i) {
            label.replace(QStringLiteral("%%1").arg(i + 1),
                          FormatCounter((*counters)[size_t(i)], (*list)[size_t(i)].style));
        }
        return label.left(kMaxListLabel).trimmed();
    }

private:
    QHash<QString, AbstractList> m_lists;
    QHash<QString, std::array<int, kLevels>> m_counters;
};

// The elements whose content is never text a reader hears.
bool IsSkipped(QStringView name)
{
    // Deleted and moved-from revisions, field instructions, note and comment marks and property
    // elements are skipped with all their content.
    static const QStringView kSkipped[] = {
        u"rPr",    u"sectPr",  u"tblPr",       u"tblGrid",   u"trPr",        u"tcPr",
        u"del",    u"delText", u"moveFrom",    u"instrText", u"delInstrText", u"footnoteRef",
        u"endnoteRef", u"fldData", u"sdtPr",   u"sdtEndPr",  u"tblPrEx",     u"pPrChange",
        u"rPrChange", u"annotationRef", u"commentReference",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped);
}

class DocxWalker
{
public:
    DocxWalker(Numbering& numbering, OfficeTextWriter& out) : m_numbering(numbering), m_out(out) {}

    void setNotes(const QHash<QString, QString>* footnotes, const QHash<QString, QString>* endnotes)
    {
        m_footnotes = footnotes;
        m_endnotes = endnotes;
    }

    // Walks the content of the element just started (or the whole
    // document), up to its end.
    void walk(QXmlStreamReader& xml)
    {
        // depth counts elements started inside and not consumed whole, so an end tag at depth 0
        // belongs to the element walk began in; walking a whole document, the root counts too and
        // walk runs to the end of the stream.
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = ReadNextSafely(xml);
            if (token == QXmlStreamReader::StartElement) {
                if (startElement(xml))
                    ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    return;
                --depth;
                endElement(xml);
            }
        }
    }

private:
    // False when the element was consumed whole.
    bool startElement(QXmlStreamReader& xml)
    {
        // Tested before the namespace check, as Fallback is not in the Word namespace.
        if (xml.name() == u"Fallback" &&
            xml.namespaceUri() == u"http://schemas.openxmlformats.org/markup-compatibility/2006") {
            xml.skipCurrentElement(); // the same content again, for older programs
            return false;
        }
        // Other namespaces are descended into, so Word paragraphs nested inside them are still
        // read.
        if (!IsWordNamespace(xml.namespaceUri()))
            return true;
        const QStringView name = xml.name();
        if (IsSkipped(name)) {
            xml.skipCurrentElement();
            return false;
        }
        if (name == u"pPr") {
            paragraphProperties(xml);
            return false;
        }
        if (name == u"t") {
            // readElementText consumes the end tag, hence false.
            m_out.text(xml.readElementText(QXmlStreamReader::SkipChildElements));
            return false;
        }
        if (name == u"tab")
            m_out.tab();
        else if (name == u"br" || name == u"cr")
            m_out.lineBreak();
        else if (name == u"noBreakHyphen")
            m_out.text(u"-");
        else if (name == u"footnoteReference")
            note(xml, m_footnotes);
        else if (name == u"endnoteReference")
            note(xml, m_endnotes);
        else if (name == u"tbl")
            m_out.beginTable();
        else if (name == u"tr")
            m_out.beginRow();
        else if (name == u"tc")
            m_out.beginCell();
        return true;
    }

    void endElement(const QXmlStreamReader& xml)
    {
        if (!IsWordNamespace(xml.namespaceUri()))
            return;
        // Only p, tbl and tr have end actions; a cell's end writes nothing.
        if (xml.name() == u"p")
            m_out.endParagraph();
        else if (xml.name() == u"tbl")
            m_out.endTable();
        else if (xml.name() == u"tr")
            m_out.endRow();
    }

    // The list the paragraph belongs to; the rest of its properties do not
    // change its text.
    void paragraphProperties(QXmlStreamReader& xml)
    {
        QString listId;
        int level = 0;
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = ReadNextSafely(xml);
            // depth-- == 0 holds only at pPr's own end tag; inner end tags just count down.
            if (token == QXmlStreamReader::EndElement && depth-- == 0)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            ++depth;
            if (IsWordElement(xml, u"numId"))
                listId = WordValue(xml);
            else if (IsWordElement(xml, u"ilvl"))
                level = std::max(0, LevelIndex(WordValue(xml)));
            else if (IsWordElement(xml, u"rPr") || IsWordElement(xml, u"pPrChange")) {
                xml.skipCurrentElement();
                // skipCurrentElement consumed the end tag, so the count taken at its start is
                // given back.
                --depth;
            }
        }
        // A numId of "0" writes no label. The label is written where pPr stands, ahead of the runs
        // after it.
        if (!listId.isEmpty() && listId != u"0") {
            const QString label = m_numbering.nextLabel(listId, level);
            if (!label.isEmpty()) {
                m_out.text(label);
                m_out.text(u" ");
            }
        }
    }

    void note(const QXmlStreamReader& xml, const QHash<QString, QString>* notes)
    {
        // Walkers made in ParseNotes have no notes set, so a reference inside a note writes
        // nothing.
        if (!notes)
            return;
        const QString id = AttributeValue(xml, QLatin1StringView("id")).toString();
        const auto found = notes->constFind(id);
        if (found == notes->cend())
            return;
        // A note referred to again keeps its first number and is written
        // once: repeating its text per reference would let a small file
        // grow into a huge one.
        QHash<QString, int>& numbers = notes == m_footnotes ? m_footnoteNumbers : m_endnoteNumbers;
        if (const auto seen = numbers.constFind(id); seen != numbers.cend()) {
            m_out.text(QStringLiteral("[%1]").arg(*seen));
            return;
        }
        // Footnotes and endnotes share one running number but keep separate id tables, so footnote
        // "1" and endnote "1" get different numbers, from 1 in order of first reference.
        numbers.insert(id, ++m_noteCount);
        m_out.beginNote(QString::number(m_noteCount));
        m_out.text(*found);
        m_out.endNote();
    }

    Numbering& m_numbering;
    OfficeTextWriter& m_out;
    const QHash<QString, QString>* m_footnotes = nullptr;
    const QHash<QString, QString>* m_endnotes = nullptr;
    int m_noteCount = 0;
    QHash<QString, int> m_footnoteNumbers;
    QHash<QString, int> m_endnoteNumbers;
};

// footnotes.xml or endnotes.xml: each note's text by its id, its
// paragraphs on one line.
QHash<QString, QString> ParseNotes(const QByteArray& bytes, Numbering& numbering, QString* cause)
{
    QHash<QString, QString> notes;
    if (bytes.isEmpty())
        return notes;
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement ||
            !(IsWordElement(xml, u"footnote") || IsWordElement(xml, u"endnote")))
            continue;
        // An id met twice keeps the later note's text.
        const QString id = AttributeValue(xml, QLatin1StringView("id")).toString();
        OfficeTextWriter note;
        DocxWalker walker(numbering, note);
        // walk starts just inside the note element and returns at its end tag.
        walker.walk(xml);
        // The note's own mark, which the text already shows, is often followed by a tab.
        notes.insert(id, note.finish().split(u'\n', Qt::SkipEmptyParts).join(u' ').trimmed());
    }
    // cause is written only on error, so a footnotes error outlasts a clean endnotes pass; when
    // both fail, the endnotes cause remains.
    if (xml.hasError())
        *cause = zip::XmlErrorCause(xml, QStringLiteral("notes part"));
    return notes;
}

} // namespace

OfficeText DocxToText(const DocxParts& parts)
{
    Numbering numbering(parts.numbering);
    QString cause;
    const QHash<QString, QString> footnotes = ParseNotes(parts.footnotes, numbering, &cause);
    const QHash<QString, QString> endnotes = ParseNotes(parts.endnotes, numbering, &cause);
    if (!cause.isEmpty())
        return {{}, cause};

    OfficeTextWriter out;
    DocxWalker walker(numbering, out);
    walker.setNotes(&footnotes, &endnotes);
    zip::XmlBytesReader reader(parts.document);
    QXmlStreamReader& xml = reader.xml();
    walker.walk(xml);
    if (xml.hasError())
        return {{}, zip::XmlErrorCause(xml, QStringLiteral("document part (word/document.xml)"))};
    return {out.finish(), {}};
}

QHash<QString, QString> ParseRelationships(const QByteArray& bytes)
{
    QHash<QString, QString> targets;
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        // Targets outside the package are left out.
        if (AttributeValue(xml, QLatin1StringView("TargetMode")) == u"External")
            continue;
        const QStringView type = AttributeValue(xml, QLatin1StringView("Type"));
        // The kind is the text after the last "/" of Type, so a Type ending in "/footnotes" gives
        // "footnotes"; with no "/" lastIndexOf gives -1 and the whole Type is kept.
        const QString kind = type.sliced(type.lastIndexOf(u'/') + 1).toString();
        // The first relationship of each kind wins.
        if (!targets.contains(kind))
            targets.insert(kind, AttributeValue(xml, QLatin1StringView("Target")).toString());
    }
    return targets;
}

} // namespace tw::office
