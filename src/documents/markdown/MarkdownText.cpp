#include "documents/markdown/MarkdownText.h"

#include "platform/converters/FileReading.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/TextDecoding.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tw::markdown {

namespace {

constexpr int kParseOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
// A piece ends at the first blank line past kPieceBytes, else at the last
// line end before kMaxPieceBytes, else at a character boundary there.
constexpr qsizetype kPieceBytes = 512 * 1024;
constexpr qsizetype kMaxPieceBytes = 1024 * 1024;

bool IsBlank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// A line that opens or closes a fenced code block: up to three spaces,
// then three or more backticks or tildes. The character is returned.
char FenceOf(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ')
        ++i;
    if (i + 3 > line.size() || (line[i] != '`' && line[i] != '~'))
        return 0;
    const char fence = line[i];
    return line[i + 1] == fence && line[i + 2] == fence ? fence : 0;
}

// Whether the line at `at` may define a link or a note ("[x]: ..."): the
// definition stays in the piece of the paragraph before it, which mostly
// uses it.
bool MayBeDefinition(const QByteArray& utf8, qsizetype at)
{
    qsizetype i = at;
    while (i < utf8.size() && i < at + 3 && utf8[i] == ' ')
        ++i;
    return i < utf8.size() && utf8[i] == '[';
}

qsizetype CharacterBoundary(const QByteArray& utf8, qsizetype at)
{
    while (at > 0 && (uchar(utf8[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

struct ParserDeleter
{
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter
{
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter
{
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

cmark_node* Parse(const QByteArray& utf8, std::unique_ptr<cmark_parser, ParserDeleter>& parser)
{
    cmark_gfm_core_extensions_ensure_registered();
    parser.reset(cmark_parser_new(kParseOptions));
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    return cmark_parser_finish(parser.get());
}

bool IsType(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

QString Literal(cmark_node* node)
{
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

class MarkdownWriter
{
public:
    void text(const QString& characters) { m_text += characters; }
    void endLine()
    {
        if (!m_text.isEmpty() && !m_text.endsWith(u'\n'))
            m_text += u'\n';
    }
    void beginPiece()
    {
        endLine();
        m_footnotesBeforePiece = m_footnoteCount;
    }

    QString finish()
    {
        endLine();
        return std::move(m_text);
    }

    void enter(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            text(Literal(node));
            break;
        case CMARK_NODE_SOFTBREAK:
            text(QStringLiteral(" "));
            break;
        case CMARK_NODE_LINEBREAK:
            text(QStringLiteral("\n"));
            break;
        case CMARK_NODE_CODE_BLOCK:
            endLine();
            text(Literal(node));
            endLine();
            break;
        case CMARK_NODE_HTML_BLOCK:
            endLine();
            text(HtmlToText(Literal(node)));
            endLine();
            break;
        case CMARK_NODE_ITEM:
            endLine();
            itemLabel(node);
            break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            // Numbered from 1 in each piece.
            text(QStringLiteral("[%1]").arg(m_footnotesBeforePiece + Literal(node).toInt()));
            break;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            endLine();
            // The parser numbers references in order and moves the
            // definitions to the end in that order; a definition keeps no label.
            text(QStringLiteral("[%1] ").arg(++m_footnoteCount));
            break;
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            // A paragraph that opens a list item or a note follows its label.
            if (!m_text.endsWith(u' '))
                endLine();
            break;
        default:
            if (IsType(node, "table_row"))
                endLine();
            else if (IsType(node, "table_cell") && cmark_node_previous(node))
                text(QStringLiteral("\t"));
            break;
        }
    }

    void exit(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            endLine();
            break;
        default:
            if (IsType(node, "table_row"))
                endLine();
            break;
        }
    }

private:
    void itemLabel(cmark_node* item)
    {
        cmark_node* list = cmark_node_parent(item);
        if (!list || cmark_node_get_list_type(list) != CMARK_ORDERED_LIST)
            return;
        int number = cmark_node_get_list_start(list);
        for (cmark_node* previous = cmark_node_previous(item); previous;
             previous = cmark_node_previous(previous))
            ++number;
        const bool paren = cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM;
        text(QString::number(number) + (paren ? QStringLiteral(") ") : QStringLiteral(". ")));
    }

    QString m_text;
    int m_footnoteCount = 0;
    int m_footnotesBeforePiece = 0;
};

} // namespace

QList<qsizetype> MarkdownPieceStarts(const QByteArray& utf8)
{
    QList<qsizetype> starts;
    qsizetype pieceStart = 0;
    qsizetype lastLineEnd = -1;
    char fence = 0;
    qsizetype lineStart = 0;
    while (lineStart < utf8.size()) {
        qsizetype lineEnd = utf8.indexOf('\n', lineStart);
        lineEnd = lineEnd < 0 ? utf8.size() : lineEnd + 1;
        if (lineEnd - pieceStart > kMaxPieceBytes) {
            // No blank line in time: cut at the last line end, or inside a line.
            pieceStart = lastLineEnd > pieceStart
                             ? lastLineEnd
                             : CharacterBoundary(utf8, pieceStart + kMaxPieceBytes);
            starts.append(pieceStart);
            lastLineEnd = -1;
            lineStart = pieceStart;
            fence = 0;
            continue;
        }
        const QByteArrayView line(utf8.constData() + lineStart, lineEnd - lineStart);
        if (const char lineFence = FenceOf(line); lineFence && (!fence || lineFence == fence))
            fence = fence ? 0 : lineFence;
        else if (!fence && IsBlank(line) && lineEnd - pieceStart >= kPieceBytes && lineEnd < utf8.size() &&
                 !MayBeDefinition(utf8, lineEnd)) {
            pieceStart = lineEnd;
            starts.append(pieceStart);
        }
        lastLineEnd = lineEnd;
        lineStart = lineEnd;
    }
    return starts;
}

QString MarkdownToText(const QByteArray& utf8)
{
    MarkdownWriter writer;
    QList<qsizetype> bounds = MarkdownPieceStarts(utf8);
    bounds.prepend(0);
    bounds.append(utf8.size());
    for (qsizetype piece = 0; piece + 1 < bounds.size(); ++piece) {
        const QByteArray markup = utf8.sliced(bounds[piece], bounds[piece + 1] - bounds[piece]);
        std::unique_ptr<cmark_parser, ParserDeleter> parser;
        const std::unique_ptr<cmark_node, NodeDeleter> document(Parse(markup, parser));
        if (!document)
            continue;
        writer.beginPiece();
        const std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
        for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
            cmark_node* node = cmark_iter_get_node(iter.get());
            if (event == CMARK_EVENT_ENTER)
                writer.enter(node);
            else if (event == CMARK_EVENT_EXIT)
                writer.exit(node);
        }
    }
    return writer.finish();
}

ConversionResult MarkdownFileToText(const QString& path)
{
    const FileBytes file = ReadFileBytes(path, kMaxMarkdownBytes);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    return ConversionResult::success(MarkdownToText(DecodeText(file.bytes).toUtf8()));
}

} // namespace tw::markdown
