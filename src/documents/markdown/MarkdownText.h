#pragma once

#include "platform/converters/ConversionResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw::markdown {

// Markdown larger than this is refused: no prose written in Markdown comes
// near it (a long novel is 2 MB), and hostile markup of that size already
// takes seconds to parse.
constexpr qint64 kMaxMarkdownBytes = qint64(16) * 1024 * 1024;

// What a listener hears of a Markdown document (CommonMark with GitHub's
// tables, strikethrough, autolinks, task lists and footnotes), without the
// markup: a line per paragraph or heading, the text of links and images'
// alternative text, code blocks as they are written, ordered list items
// with their numbers, table rows as lines with the cells apart by a tab,
// footnotes numbered "[n]" where they stand and at the end. Tags of inline
// HTML are dropped; HTML blocks go through the HTML-to-text converter.
//
// The parser's tree costs up to two hundred times the markup it holds, so
// a document past 512 KB is parsed in pieces cut at blank lines outside
// fenced code and not before a definition (at a line end, or anywhere,
// when markup runs on past 1 MB without one). A reference link or a
// footnote whose definition lies in another piece keeps its brackets;
// notes come at the end of their piece.
QString MarkdownToText(const QByteArray& utf8);

// Where MarkdownToText cuts: the start of each piece after the first.
QList<qsizetype> MarkdownPieceStarts(const QByteArray& utf8);

// Reads a Markdown file in any encoding the program reads.
ConversionResult MarkdownFileToText(const QString& path);

} // namespace tw::markdown
