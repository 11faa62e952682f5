/*
 * Builds plain text from a stream of writer calls, into the body or into note entries, each a
 * Target. Whitespace is held back as pendingSpace and written only before later text in the same
 * paragraph. That collapses runs of it and drops it at paragraph edges. Each target has a stack of
 * cell counts, one per open table. In the outermost table, cells are parted by tabs and rows end
 * lines; inside nested tables and cells, breaks become single spaces. finish() puts the body first
 * and then each note on a line of its own.
 */
#include "documents/office/OfficeTextWriter.h"

#include <QStringList>

#include <algorithm>

namespace tw::office {

void OfficeTextWriter::append(QStringView characters)
{
    Target& target = current();
    // A pending space is dropped, not written, at the start of a paragraph.
    if (target.pendingSpace && target.paragraphHasText)
        target.text += u' ';
    target.pendingSpace = false;
    target.text += characters;
    target.paragraphHasText = true;
}

void OfficeTextWriter::text(QStringView characters)
{
    if (!characters.isEmpty())
        append(characters);
}

void OfficeTextWriter::collapsingText(QStringView characters)
{
    qsizetype start = 0;
    // For example, "  a \n b" flushes "a" and "b" with the whitespace between them marked pending,
    // giving "a b" in a fresh paragraph.
    const auto flush = [&](qsizetype end) {
        if (end > start)
            append(characters.sliced(start, end - start));
    };
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QChar c = characters[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            flush(i);
            start = i + 1;
            current().pendingSpace = true;
        }
    }
    flush(characters.size());
}

void OfficeTextWriter::tab()
{
    // Inside a cell, a tab or line break becomes one space, so a row stays on one line and tabs
    // only ever part cells.
    if (inCell()) {
        current().pendingSpace = true;
        return;
    }
    current().pendingSpace = false;
    current().text += u'\t';
    current().paragraphHasText = true;
}

void OfficeTextWriter::lineBreak()
{
    Target& target = current();
    if (inCell()) {
        target.pendingSpace = true;
        return;
    }
    target.text += u'\n';
    target.pendingSpace = false;
    // Clearing paragraphHasText keeps a pending space from being written at the start of the new
    // line.
    target.paragraphHasText = false;
}

// A paragraph ends like a line: on a line of its own, or with a space
// inside a table cell, whose text stays on the row's line.
void OfficeTextWriter::endParagraph()
{
    lineBreak();
}

void OfficeTextWriter::beginTable()
{
    // A table nested in a cell stays inside that cell's text.
    current().cellCounts.append(0);
}

void OfficeTextWriter::endTable()
{
    Target& target = current();
    if (!target.cellCounts.isEmpty())
        target.cellCounts.removeLast();
}

void OfficeTextWriter::beginRow()
{
    Target& target = current();
    if (!target.cellCounts.isEmpty())
        target.cellCounts.last() = 0;
}

void OfficeTextWriter::beginCell()
{
    Target& target = current();
    if (target.cellCounts.isEmpty())
        return;
    int& cells = target.cellCounts.last();
    // Only cells of the outermost table are parted by a tab; cells of a nested table are parted by
    // a space. A row's first cell gets neither.
    if (cells > 0 && target.cellCounts.size() == 1) {
        target.text += u'\t';
        target.pendingSpace = false;
        target.paragraphHasText = false;
    } else if (cells > 0) {
        target.pendingSpace = true;
    }
    ++cells;
}

void OfficeTextWriter::endRow()
{
    Target& target = current();
    if (target.cellCounts.isEmpty())
        return;
    const bool rowHadCells = target.cellCounts.last() > 0;
    target.cellCounts.last() = 0;
    if (target.cellCounts.size() > 1) {
        target.pendingSpace = true; // a nested table's row: its cell goes on
        return;
    }
    // A row without cells adds no empty line.
    if (rowHadCells)
        target.text += u'\n';
    target.pendingSpace = false;
    target.paragraphHasText = false;
}

void OfficeTextWriter::beginNote(const QString& mark)
{
    // The mark is appended first while m_noteDepth still has its outer value. Only for an
    // outermost note is it appended again, as the first text of a new m_notes entry; nested notes
    // add no entry. The pending space then parts the mark from the note's text.
    append(QStringLiteral("[%1]").arg(mark));
    if (m_noteDepth++ > 0)
        return;
    m_notes.append(Target());
    append(QStringLiteral("[%1]").arg(mark));
    m_notes.last().pendingSpace = true;
}

void OfficeTextWriter::endNote()
{
    m_noteDepth = std::max(0, m_noteDepth - 1);
}

QString OfficeTextWriter::finish()
{
    QString text = std::move(m_body.text);
    // The body always ends in a newline when it has text. Each note's lines, with empty ones
    // dropped, are joined by spaces into a single line.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    for (Target& note : m_notes) {
        text += note.text.split(u'\n', Qt::SkipEmptyParts).join(u' ') + u'\n';
    }
    return text;
}

} // namespace tw::office
