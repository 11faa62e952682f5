#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tw::office {

// Gathers the text of a word-processor document as lines: a paragraph is a
// line; a table row is a line with its cells apart by a tab (paragraphs,
// breaks and tabs inside a cell become spaces, so the row stays one line);
// notes are collected apart and put at the end, each "[mark] text".
class OfficeTextWriter
{
public:
    void text(QStringView characters);
    // Text whose white space collapses as ODF's does: runs of space, tab
    // and line feed read as one space, none at a paragraph's start.
    void collapsingText(QStringView characters);
    void tab();
    void lineBreak();
    void endParagraph();

    void beginTable();
    void endTable();
    void beginRow();
    void endRow();
    void beginCell();

    // A note: its mark goes into the text, its body is written between
    // beginNote and endNote and kept for the end.
    void beginNote(const QString& mark);
    void endNote();

    // The text, notes last; every line ends with "\n".
    QString finish();

private:
    struct Target
    {
        QString text;
        QList<int> cellCounts; // one per open table: cells begun in the current row
        bool paragraphHasText = false;
        bool pendingSpace = false; // collapsed white space not yet written
    };
    Target& current() { return m_noteDepth > 0 ? m_notes.last() : m_body; }
    bool inCell() { return !current().cellCounts.isEmpty() && current().cellCounts.last() > 0; }
    void append(QStringView characters);

    Target m_body;
    QList<Target> m_notes;
    int m_noteDepth = 0; // notes inside notes (seen, not allowed) stay inline
};

} // namespace tw::office
