#pragma once

#include "platform/converters/ConversionResult.h"

#include <QByteArray>
#include <QString>

namespace tw::markdown {

// Markdown larger than this is refused: the parser holds the whole
// document as a tree of several times its size, and no prose written in
// Markdown comes near it (a long novel is 2 MB).
constexpr qint64 kMaxMarkdownBytes = qint64(16) * 1024 * 1024;

// What a listener hears of a Markdown document (CommonMark with GitHub's
// tables, strikethrough, autolinks, task lists and footnotes), without the
// markup: a line per paragraph or heading, the text of links and images'
// alternative text, code blocks as they are written, ordered list items
// with their numbers, table rows as lines with the cells apart by a tab,
// footnotes "[label]" where they stand and at the end. Tags of inline
// HTML are dropped; HTML blocks go through the HTML-to-text converter.
QString MarkdownToText(const QByteArray& utf8);

// Reads a Markdown file in any encoding the program reads.
ConversionResult MarkdownFileToText(const QString& path);

} // namespace tw::markdown
