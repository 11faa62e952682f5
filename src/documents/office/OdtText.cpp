/*
 * Extracts the text of an OpenDocument text in one pass over content.xml. ReadListStyles first
 * gathers every named list style from styles.xml and then from content.xml into one table.
 * OdtWalker then streams content.xml and passes paragraphs, spacing, tables and notes to an
 * OfficeTextWriter. While it does this it keeps a stack of open lists, per-style counters and the
 * paragraph depth that decides which character data is text. The stream may be re-entered: note()
 * and walkUntilEnd read ahead from the same reader, calling startElement and endElement
 * themselves.
 */
#include "documents/office/OdtText.h"

#include "documents/office/ListLabels.h"
#include "documents/office/OfficeTextWriter.h"
#include "documents/zip/SafeXml.h"

#include <array>

namespace tw::office {

namespace {

using zip::AttributeValue;
using zip::ReadNextSafely;

const auto kTextNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const auto kTableNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const auto kOfficeNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

// ODF list levels 1..10 are held at indices 0..9; lists nested deeper than ten share the last
// level.
constexpr int kLevels = 10;

struct ListLevel
{
    CounterStyle style = CounterStyle::None;
    QString prefix;
    QString suffix;
    int start = 1;
};

using ListStyle = std::array<ListLevel, kLevels>;

bool In(const QXmlStreamReader& xml, QLatin1StringView ns, QStringView name)
{
    return xml.name() == name && xml.namespaceUri() == ns;
}

int Level(const QXmlStreamReader& xml)
{
    // A missing or non-numeric level gives toInt() 0, which falls outside 1..10 and returns -1, so
    // that level style is ignored.
    const int level = AttributeValue(xml, QLatin1StringView("level")).toInt();
    return level >= 1 && level <= kLevels ? level - 1 : -1;
}

// Every text:list-style of a part, by name.
void ReadListStyles(const QByteArray& bytes, QHash<QString, ListStyle>& styles)
{
    if (bytes.isEmpty())
        return;
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    QString current;
    // current keeps the name of the last list-style started, so each level style that follows is
    // filed under it.
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement)
            continue;
        if (In(xml, kTextNs, u"list-style")) {
            current = AttributeValue(xml, QLatin1StringView("name")).toString();
            // insert replaces a style of the same name, so the style read later, from content.xml,
            // wins over a same-named one from styles.xml.
            styles.insert(current, ListStyle());
        } else if (In(xml, kTextNs, u"list-level-style-number") && !current.isEmpty()) {
            const int level = Level(xml);
            if (level < 0)
                continue;
            ListLevel& entry = styles[current][size_t(level)];
            entry.style = CounterStyleOfOdf(AttributeValue(xml, QLatin1StringView("num-format")));
            entry.prefix = AttributeValue(xml, QLatin1StringView("num-prefix")).toString();
            entry.suffix = AttributeValue(xml, QLatin1StringView("num-suffix")).toString();
            const QStringView start = AttributeValue(xml, QLatin1StringView("start-value"));
            // A missing start-value means 1; otherwise it is clamped to 0..1000000.
            entry.start = start.isEmpty() ? 1 : qBound(0, start.toInt(), 1000000);
        }
    }
}

// Elements whose whole subtree adds nothing to the text. A name ending in "-source" takes in the
// index-source templates. Covered cells are skipped so a merged cell adds no extra tab.
bool IsSkipped(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    if (xml.namespaceUri() == kOfficeNs)
        return name == u"annotation" || name == u"forms" || name == u"automatic-styles" ||
               name == u"font-face-decls" || name == u"scripts";
    if (xml.namespaceUri() == kTextNs)
        return name == u"tracked-changes" || name == u"sequence-decls" || name == u"variable-decls" ||
               name == u"user-field-decls" || name == u"note-citation" || name.endsWith(u"-source");
    if (xml.namespaceUri() == kTableNs)
        return name == u"covered-table-cell" || name == u"table-columns" || name == u"table-column";
    return false;
}

class OdtWalker
{
public:
    OdtWalker(const QHash<QString, ListStyle>& styles, OfficeTextWriter& out)
        : m_styles(styles), m_out(out)
    {
    }

    // Character data counts only inside a p or h; whitespace between structural elements is
    // dropped.
    void walk(QXmlStreamReader& xml)
    {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = ReadNextSafely(xml);
            if (token == QXmlStreamReader::StartElement)
                startElement(xml);
            else if (token == QXmlStreamReader::EndElement)
                endElement(xml);
            else if (token == QXmlStreamReader::Characters && m_paragraphDepth > 0)
                m_out.collapsingText(xml.text());
        }
    }

private:
    struct OpenList
    {
        QString style;
        // Set by a list-item and cleared by the item's first paragraph, so only that paragraph
        // gets the number; a list-header sets it false and gets none.
        bool itemLabelPending = false;
    };

    void startElement(QXmlStreamReader& xml)
    {
        // skipCurrentElement leaves the reader on the skipped element's end tag, so walk() and
        // walkUntilEnd never see that end as their own.
        if (IsSkipped(xml)) {
            xml.skipCurrentElement();
            return;
        }
        if (xml.namespaceUri() == kTableNs) {
            if (xml.name() == u"table")
                m_out.beginTable();
            else if (xml.name() == u"table-row")
                m_out.beginRow();
            else if (xml.name() == u"table-cell")
                m_out.beginCell();
            return;
        }
        if (xml.namespaceUri() != kTextNs)
            return;
        const QStringView name = xml.name();
        if (name == u"p" || name == u"h") {
            ++m_paragraphDepth;
            listLabel();
        } else if (name == u"s") {
            // More spaces than a line holds say nothing more to a listener.
            const int count = qBound(1, AttributeValue(xml, QLatin1StringView("c")).toInt(), 100);
            m_out.text(QString(count, u' '));
        } else if (name == u"tab") {
            m_out.tab();
        } else if (name == u"line-break") {
            m_out.lineBreak();
        } else if (name == u"list") {
            beginList(xml);
        } else if (name == u"list-item" || name == u"list-header") {
            if (!m_lists.isEmpty()) {
                m_lists.last().itemLabelPending = name == u"list-item";
                const QStringView start = AttributeValue(xml, QLatin1StringView("start-value"));
                // The counter for this depth is set one below start-value, so the increment in
                // listLabel gives exactly start-value.
                if (!start.isEmpty())
                    m_counters[m_lists.last().style][size_t(m_lists.size() - 1)] =
                        qBound(0, start.toInt(), 1000000) - 1;
            }
        } else if (name == u"note") {
            note(xml);
        }
    }

    void endElement(const QXmlStreamReader& xml)
    {
        if (xml.namespaceUri() == kTableNs) {
            if (xml.name() == u"table")
                m_out.endTable();
            else if (xml.name() == u"table-row")
                m_out.endRow();
            return;
        }
        if (xml.namespaceUri() != kTextNs)
            return;
        if (xml.name() == u"p" || xml.name() == u"h") {
            // Kept at zero or above so a stray end tag cannot make later text disappear.
            m_paragraphDepth = std::max(0, m_paragraphDepth - 1);
            m_out.endParagraph();
        } else if (xml.name() == u"list" && !m_lists.isEmpty()) {
            m_lists.removeLast();
        }
    }

    void beginList(const QXmlStreamReader& xml)
    {
        QString style = AttributeValue(xml, QLatin1StringView("style-name")).toString();
        if (style.isEmpty() && !m_lists.isEmpty())
            style = m_lists.last().style; // a nested list keeps its parent's style
        // Counters are keyed by style name. Only an outermost list that neither continues
        // numbering nor names a list to continue drops them, restarting at each level's start.
        // Nested lists and continuing lists carry them on.
        const bool continues = AttributeValue(xml, QLatin1StringView("continue-numbering")) == u"true" ||
                               !AttributeValue(xml, QLatin1StringView("continue-list")).isEmpty();
        if (m_lists.isEmpty() && !continues)
            m_counters.remove(style);
        m_lists.append({style, false});
    }

    // The number of the item whose first paragraph begins here.
    void listLabel()
    {
        if (m_lists.isEmpty() || !m_lists.last().itemLabelPending)
            return;
        m_lists.last().itemLabelPending = false;
        const QString& styleName = m_lists.last().style;
        const auto style = m_styles.constFind(styleName);
        // The level is the nesting depth, capped at ten. The pending flag is cleared before the
        // style lookup, so a list whose style is unknown still loses its label for this item.
        const int level = int(std::min<qsizetype>(m_lists.size(), kLevels)) - 1;
        if (style == m_styles.cend())
            return;
        // Counters are created on first use at each level's start - 1. After the increment, every
        // deeper level is reset to its start - 1, so numbering runs 1, a, b, 2, a.
        auto counters = m_counters.find(styleName);
        if (counters == m_counters.end()) {
            std::array<int, kLevels> fresh{};
            for (int i = 0; i < kLevels; ++i)
                fresh[size_t(i)] = (*style)[size_t(i)].start - 1;
            counters = m_counters.insert(styleName, fresh);
        }
        int& counter = (*counters)[size_t(level)];
        ++counter;
        for (int deeper = level + 1; deeper < kLevels; ++deeper)
            (*counters)[size_t(deeper)] = (*style)[size_t(deeper)].start - 1;
        const ListLevel& own = (*style)[size_t(level)];
        if (own.style == CounterStyle::None)
            return;
        // For example, a first level in decimal with suffix "." and start 1 goes 0 -> 1 and writes
        // "1." then a space. The label is cut to kMaxListLabel before writing.
        m_out.text(QString(own.prefix + FormatCounter(counter, own.style) + own.suffix).left(kMaxListLabel));
        m_out.text(u" ");
    }

    void note(QXmlStreamReader& xml)
    {
        // The citation comes first; the body is walked as the note's text.
        QString citation;
        // Paragraph depth is zeroed so that text inside the note but outside its body is not
        // written. The body's own paragraphs then count from zero, and the outer depth is restored
        // at the end.
        const int savedDepth = m_paragraphDepth;
        m_paragraphDepth = 0;
        bool begun = false;
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = ReadNextSafely(xml);
            // depth counts child elements still open, so an end tag at depth 0 is the note's own
            // end.
            if (token == QXmlStreamReader::EndElement && depth == 0)
                break;
            if (token == QXmlStreamReader::StartElement && In(xml, kTextNs, u"note-citation")) {
                // readElementText consumes up to the citation's end tag, so depth needs no change.
                citation = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                continue;
            }
            if (token == QXmlStreamReader::StartElement && In(xml, kTextNs, u"note-body")) {
                // A note without a citation gets a running number of its own, counted per walker.
                m_out.beginNote(citation.isEmpty() ? QString::number(++m_noteCount) : citation);
                begun = true;
                // walkUntilEnd consumes up to note-body's end tag, which is why depth is left
                // untouched here.
                walkUntilEnd(xml);
                m_out.endNote();
                continue;
            }
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
        // A note with a citation but no body still shows its mark where it stands.
        if (!begun && !citation.isEmpty())
            m_out.text(QStringLiteral("[%1]").arg(citation));
        m_paragraphDepth = savedDepth;
    }

    // The content of the element just started, up to its end.
    void walkUntilEnd(QXmlStreamReader& xml)
    {
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = ReadNextSafely(xml);
            if (token == QXmlStreamReader::StartElement) {
                const bool skipped = IsSkipped(xml);
                startElement(xml);
                // startElement may have consumed the element itself (skipped, or a nested note
                // read to its end). Depth rises only when the reader still sits on a start tag
                // whose end tag is yet to come.
                if (!skipped && xml.tokenType() == QXmlStreamReader::StartElement)
                    ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    return;
                --depth;
                // endElement runs only for ends of elements opened inside, never for the one that
                // started this walk.
                endElement(xml);
            } else if (token == QXmlStreamReader::Characters && m_paragraphDepth > 0) {
                m_out.collapsingText(xml.text());
            }
        }
    }

    const QHash<QString, ListStyle>& m_styles;
    OfficeTextWriter& m_out;
    QList<OpenList> m_lists;
    QHash<QString, std::array<int, kLevels>> m_counters;
    int m_paragraphDepth = 0;
    int m_noteCount = 0;
};

} // namespace

OfficeText OdtToText(const QByteArray& content, const QByteArray& styles)
{
    QHash<QString, ListStyle> listStyles;
    // styles.xml is read first so that content.xml's same-named styles replace its ones.
    ReadListStyles(styles, listStyles);
    ReadListStyles(content, listStyles);
    OfficeTextWriter out;
    OdtWalker walker(listStyles, out);
    zip::XmlBytesReader reader(content);
    QXmlStreamReader& xml = reader.xml();
    walker.walk(xml);
    // On an XML error the partial text is discarded and only the cause, naming content.xml, is
    // returned.
    if (xml.hasError())
        return {{}, zip::XmlErrorCause(xml, QStringLiteral("content (content.xml)"))};
    return {out.finish(), {}};
}

} // namespace tw::office
