#include "documents/markdown/MarkdownText.h"

#include "platform/converters/FileReading.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/TextDecoding.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>

namespace tw::markdown {

namespace {

constexpr int kParseOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;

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
            text(QStringLiteral("[%1]").arg(Literal(node)));
            break;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            endLine();
            text(QStringLiteral("[%1] ").arg(Literal(node)));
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
};

} // namespace

QString MarkdownToText(const QByteArray& utf8)
{
    std::unique_ptr<cmark_parser, ParserDeleter> parser;
    const std::unique_ptr<cmark_node, NodeDeleter> document(Parse(utf8, parser));
    if (!document)
        return {};
    MarkdownWriter writer;
    const std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER)
            writer.enter(node);
        else if (event == CMARK_EVENT_EXIT)
            writer.exit(node);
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
