/*
 * Turns HTML into plain text in one pass without building a tree. HtmlScanner walks the input,
 * skips comments, declarations and the content of hidden elements, decodes character references,
 * and maps block, cell, line-break and pre tags to line breaks and tabs. HtmlTextWriter collapses
 * white space into single spaces, never puts a space at a line start, writes no empty line for
 * consecutive blocks, and drops trailing line breaks. Inside pre elements, counted by m_preDepth,
 * white space is kept as written, carriage returns are dropped and each newline forces a break.
 */
#include "platform/converters/HtmlToText.h"

#include "platform/converters/HtmlEntities.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tw {

namespace {

bool IsHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsTagNameChar(QChar c)
{
    // Digits, '-' and ':' are accepted after the first letter, so names such as "h1", "my-tag" and
    // "svg:rect" are read whole.
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':';
}

// Other is passed over; Hidden drops the element's content; Block and Preformatted end the current
// line; Cell adds a tab; LineBreak forces a new line even at a line start.
enum class TagKind { Other, Hidden, Block, Cell, LineBreak, Preformatted };

struct TagEntry
{
    const char* name;
    TagKind kind;
};

// Sorted by name for a binary search; names are compared in lower case.
const TagEntry kTags[] = {
    {"address", TagKind::Block},   {"article", TagKind::Block},    {"aside", TagKind::Block},
    {"blockquote", TagKind::Block}, {"body", TagKind::Block},      {"br", TagKind::LineBreak},
    {"caption", TagKind::Block},   {"center", TagKind::Block},     {"dd", TagKind::Block},
    {"details", TagKind::Block},   {"dialog", TagKind::Block},     {"dir", TagKind::Block},
    {"div", TagKind::Block},       {"dl", TagKind::Block},         {"dt", TagKind::Block},
    {"fieldset", TagKind::Block},  {"figcaption", TagKind::Block}, {"figure", TagKind::Block},
    {"footer", TagKind::Block},    {"form", TagKind::Block},       {"frameset", TagKind::Block},
    {"h1", TagKind::Block},        {"h2", TagKind::Block},         {"h3", TagKind::Block},
    {"h4", TagKind::Block},        {"h5", TagKind::Block},         {"h6", TagKind::Block},
    {"header", TagKind::Block},    {"hgroup", TagKind::Block},     {"hr", TagKind::Block},
    {"html", TagKind::Block},      {"legend", TagKind::Block},     {"li", TagKind::Block},
    {"listing", TagKind::Block},   {"main", TagKind::Block},       {"menu", TagKind::Block},
    {"nav", TagKind::Block},       {"noscript", TagKind::Hidden},  {"ol", TagKind::Block},
    {"option", TagKind::Block},    {"p", TagKind::Block},          {"plaintext", TagKind::Block},
    {"pre", TagKind::Preformatted}, {"script", TagKind::Hidden},   {"section", TagKind::Block},
    {"select", TagKind::Block},    {"style", TagKind::Hidden},     {"summary", TagKind::Block},
    {"table", TagKind::Block},     {"tbody", TagKind::Block},      {"td", TagKind::Cell},
    {"template", TagKind::Hidden}, {"textarea", TagKind::Block},   {"tfoot", TagKind::Block},
    {"th", TagKind::Cell},         {"thead", TagKind::Block},      {"title", TagKind::Hidden},
    {"tr", TagKind::Block},        {"ul", TagKind::Block},         {"xmp", TagKind::Block},
};

TagKind KindOfTag(QStringView name)
{
    // Sixteen bytes hold 15 characters and the terminator; any longer name cannot be in kTags, so
    // it returns Other.
    char lower[16];
    if (name.size() >= qsizetype(sizeof lower))
        return TagKind::Other;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Only A-Z are lowered and the table holds lower-case names, so "DIV" and "div" match
        // alike.
        lower[i] = char((c >= u'A' && c <= u'Z') ? c + 32 : c);
    }
    lower[name.size()] = '\0';
    // lower_bound with strcmp requires kTags to be sorted in strcmp order; an entry out of that
    // order would make its tag read as Other.
    const auto* found = std::lower_bound(std::begin(kTags), std::end(kTags), lower,
                                         [](const TagEntry& entry, const char* wanted) {
                                             return std::strcmp(entry.name, wanted) < 0;
                                         });
    return (found != std::end(kTags) && std::strcmp(found->name, lower) == 0) ? found->kind
                                                                               : TagKind::Other;
}

int DigitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Browsers read the numeric references 128-159 as Windows-1252.
char32_t NumericReferenceCodePoint(char32_t value)
{
    static const char16_t kWindows1252High[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    // For example, &#150; gives the entry at 150 - 128 = 22.
    if (value >= 0x80 && value < 0xA0)
        return kWindows1252High[value - 0x80];
    // Zero, values above U+10FFFF (numericReference clamps at 0x110000) and lone surrogate values
    // become U+FFFD.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    return value;
}

class HtmlTextWriter
{
public:
    explicit HtmlTextWriter(qsizetype sizeHint) { m_text.reserve(sizeHint); }

    void character(char32_t codePoint)
    {
        // A pending space is written only when a character follows on the same line, so no space
        // ever appears before a line break or at the end.
        if (m_pendingSpace && !m_atLineStart)
            m_text += u' ';
        m_pendingSpace = false;
        // U+00A0 comes out as a plain space, but unlike space() it is never collapsed or dropped
        // at a line start.
        if (codePoint == 0xA0)
            codePoint = u' ';
        if (QChar::requiresSurrogates(codePoint)) {
            m_text += QChar(QChar::highSurrogate(codePoint));
            m_text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            m_text += QChar(char16_t(codePoint));
        }
        m_atLineStart = false;
    }
    // A run of ordinary characters (no white space, no U+00A0).
    void run(QStringView characters)
    {
        if (m_pendingSpace && !m_atLineStart)
            m_text += u' ';
        m_pendingSpace = false;
        m_text += characters;
        m_atLineStart = false;
    }
    void space()
    {
        // At a line start a space is dropped, so a line's leading white space never reaches the
        // output.
        if (!m_atLineStart)
            m_pendingSpace = true;
    }
    void lineBreak()
    {
        // Consecutive block tags therefore give one line break, not empty lines.
        if (!m_atLineStart)
            forcedLineBreak();
    }
    void forcedLineBreak()
    {
        m_text += u'\n';
        m_atLineStart = true;
        m_pendingSpace = false;
    }
    void cellBreak()
    {
        // A cell at a line start, such as the first cell after tr's line break, adds no tab. Later
        // cells are separated by one tab, which also replaces any pending space.
        if (!m_atLineStart) {
            m_text += u'\t';
            m_pendingSpace = false;
        }
    }

    QString finish()
    {
        qsizetype end = m_text.size();
        // Only trailing newlines are removed; a trailing tab from cellBreak stays.
        while (end > 0 && m_text[end - 1] == u'\n')
            --end;
        m_text.truncate(end);
        return std::move(m_text);
    }

private:
    QString m_text;
    bool m_pendingSpace = false;
    bool m_atLineStart = true;
};

class HtmlScanner
{
public:
    explicit HtmlScanner(QStringView html) : m_html(html), m_out(html.size()) {}

    QString run()
    {
        // Each branch moves m_pos forward by at least one character, so the loop always ends.
        while (m_pos < m_html.size()) {
            const QChar c = m_html[m_pos];
            if (c == u'<')
                markup();
            else if (c == u'&')
                reference();
            else
                text(c);
        }
        return m_out.finish();
    }

private:
    static bool IsOrdinary(QChar c)
    {
        return c != u'<' && c != u'&' && c != QChar(0xA0) && !IsHtmlSpace(c);
    }

    void text(QChar c)
    {
        // Ordinary characters are taken as one run up to the next '<', '&', white space or U+00A0,
        // so most text is appended as slices rather than one character at a time.
        if (IsOrdinary(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_html.size() && IsOrdinary(m_html[m_pos]))
                ++m_pos;
            m_out.run(m_html.sliced(start, m_pos - start));
            return;
        }
        ++m_pos;
        if (IsHtmlSpace(c) && m_preDepth == 0) {
            m_out.space();
        } else if (c == u'\n') {
            m_out.forcedLineBreak();
        } else if (c != u'\r') {
            // A surrogate pair is joined into one code point; an unpaired surrogate is passed
            // through unchanged.
            if (c.isHighSurrogate() && m_pos < m_html.size() && m_html[m_pos].isLowSurrogate())
                m_out.character(QChar::surrogateToUcs4(c, m_html[m_pos++]));
            else
                m_out.character(c.unicode());
        }
    }

    void reference()
    {
        const qsizetype start = m_pos + 1;
        if (start < m_html.size() && m_html[start] == u'#') {
            numericReference(start + 1);
            return;
        }
        qsizetype end = start;
        // A name is at most 32 ASCII letters and digits; a longer one is not looked up whole.
        while (end < m_html.size() && end - start < 32 &&
               (IsAsciiLetter(m_html[end]) || (m_html[end] >= u'0' && m_html[end] <= u'9')))
            ++end;
        // A known name with its ';' wins: "&eacute;" gives U+00E9, and m_pos moves past the ';'.
        if (end < m_html.size() && m_html[end] == u';' && end > start) {
            if (const char32_t codePoint = HtmlEntityCodePoint(m_html.sliced(start, end - start))) {
                m_out.character(codePoint);
                m_pos = end + 1;
                return;
            }
        }
        // Without its ";" (or with a longer, unknown name), the longest
        // legacy name at the start is read as a browser reads it: "&lt3"
        // is "<3", "&notit;" is "¬it;".
        for (qsizetype length = std::min<qsizetype>(end - start, kMaxLegacyEntityLength); length >= 2; --length) {
            if (const char32_t codePoint = HtmlLegacyEntityCodePoint(m_html.sliced(start, length))) {
                m_out.character(codePoint);
                m_pos = start + length;
                return;
            }
        }
        // An '&' that starts no known reference is written as itself, and scanning resumes right
        // after it.
        m_out.character(u'&');
        ++m_pos;
    }

    void numericReference(qsizetype digitsStart)
    {
        bool hex = false;
        if (digitsStart < m_html.size() && (m_html[digitsStart] == u'x' || m_html[digitsStart] == u'X')) {
            hex = true;
            ++digitsStart;
        }
        char32_t value = 0;
        qsizetype end = digitsStart;
        for (; end < m_html.size(); ++end) {
            const int digit = DigitValue(m_html[end], hex);
            if (digit < 0)
                break;
            // The value is clamped at 0x110000, so a long digit string cannot overflow char32_t
            // and still ends as U+FFFD.
            value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        }
        // "&#" or "&#x" with no digits is kept as a literal '&', and the rest is then read as
        // text.
        if (end == digitsStart) {
            m_out.character(u'&');
            ++m_pos;
            return;
        }
        m_out.character(NumericReferenceCodePoint(value));
        // The ';' is optional: "&#65" followed by a space gives 'A' and leaves the space to be
        // read.
        m_pos = (end < m_html.size() && m_html[end] == u';') ? end + 1 : end;
    }

    // A comment ends at "-->" or "--!>"; "<!-->" and "<!--->" are whole
    // (empty) comments; one that never ends runs to the end of the page.
    void skipComment(qsizetype bodyStart)
    {
        const QStringView body = m_html.sliced(bodyStart);
        if (body.startsWith(u'>')) {
            m_pos = bodyStart + 1;
            return;
        }
        // With bodyStart just after "<!--", the empty comment "<!--->" leaves "->" here and ends
        // at once.
        if (body.startsWith(u"->")) {
            m_pos = bodyStart + 2;
            return;
        }
        // Each "--" is tried in turn, overlapping ones included, so "--->" ends at its last two
        // dashes.
        for (qsizetype dashes = body.indexOf(u"--"); dashes >= 0; dashes = body.indexOf(u"--", dashes + 1)) {
            const QStringView after = body.sliced(dashes + 2);
            if (after.startsWith(u'>')) {
                m_pos = bodyStart + dashes + 3;
                return;
            }
            if (after.startsWith(u"!>")) {
                m_pos = bodyStart + dashes + 4;
                return;
            }
        }
        m_pos = m_html.size();
    }

    void markup()
    {
        const QStringView rest = m_html.sliced(m_pos);
        if (rest.startsWith(u"<!--")) {
            skipComment(m_pos + 4);
            return;
        }
        // Doctypes, other "<!" declarations and processing instructions are skipped to the first
        // '>', with no quote handling.
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            skipPast(u">", m_pos + 2);
            return;
        }
        const bool closing = rest.startsWith(u"</");
        const qsizetype nameStart = m_pos + (closing ? 2 : 1);
        // A '<' opens a tag only when a letter follows it (after the '/' for a closing tag), so "a
        // < b" and "</ " stay text.
        if (nameStart >= m_html.size() || !IsAsciiLetter(m_html[nameStart])) {
            m_out.character(u'<'); // a lone "<" in text
            ++m_pos;
            return;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < m_html.size() && IsTagNameChar(m_html[nameEnd]))
            ++nameEnd;
        const QStringView name = m_html.sliced(nameStart, nameEnd - nameStart);
        // m_pos moves past the whole tag before element runs, so skipHiddenContent searches from
        // the end of the opening tag.
        m_pos = tagEnd(nameEnd);
        element(name, closing);
    }

    void element(QStringView name, bool closing)
    {
        switch (KindOfTag(name)) {
        case TagKind::Hidden:
            // A closing hidden tag without its opening tag is ignored.
            if (!closing)
                skipHiddenContent(name);
            break;
        case TagKind::LineBreak:
            m_out.forcedLineBreak();
            break;
        case TagKind::Preformatted:
            // Nested pre elements are counted, and a stray closing tag never drives the depth
            // below zero.
            m_preDepth = closing ? std::max(0, m_preDepth - 1) : m_preDepth + 1;
            m_out.lineBreak();
            break;
        case TagKind::Block:
            m_out.lineBreak();
            break;
        case TagKind::Cell:
            if (!closing)
                m_out.cellBreak();
            break;
        case TagKind::Other:
            break;
        }
    }

    // Just past the '>' closing a tag; quoted attribute values may hold '>'.
    qsizetype tagEnd(qsizetype from) const
    {
        QChar previous;
        for (qsizetype i = from; i < m_html.size(); ++i) {
            const QChar c = m_html[i];
            if (c == u'>')
                return i + 1;
            // A quote counts as the start of a value only right after '=' (white space between
            // them skipped); a quote anywhere else is an ordinary character.
            if ((c == u'"' || c == u'\'') && previous == u'=') {
                const qsizetype quoteEnd = m_html.indexOf(c, i + 1);
                if (quoteEnd < 0)
                    return m_html.size();
                i = quoteEnd;
            }
            if (!IsHtmlSpace(c))
                previous = c;
        }
        return m_html.size();
    }

    void skipHiddenContent(QStringView name)
    {
        const QString closeTag = QStringLiteral("</") + name.toString();
        qsizetype close = m_pos;
        for (;;) {
            // The search ignores case, so <SCRIPT> is closed by </script>.
            close = m_html.indexOf(closeTag, close, Qt::CaseInsensitive);
            // Without its close tag, a hidden element hides the rest of the page.
            if (close < 0) {
                m_pos = m_html.size();
                return;
            }
            const qsizetype after = close + closeTag.size();
            // A match followed by a name character, such as "</scripts" for script, is not the
            // close tag, and the search goes on after it.
            if (after >= m_html.size() || !IsTagNameChar(m_html[after]))
                break;
            close = after;
        }
        m_pos = tagEnd(close + closeTag.size());
    }

    void skipPast(QStringView terminator, qsizetype from)
    {
        const qsizetype at = m_html.indexOf(terminator, from);
        m_pos = at < 0 ? m_html.size() : at + terminator.size();
    }

    QStringView m_html;
    qsizetype m_pos = 0;
    int m_preDepth = 0;
    HtmlTextWriter m_out;
};

} // namespace

QString HtmlToText(QStringView html)
{
    return HtmlScanner(html).run();
}

} // namespace tw
