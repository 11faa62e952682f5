#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tw {

// One piece of the submitted text handed to eSpeak NG in one call: a
// sentence, a paragraph, or a slice of an overlong run without either.
struct TextChunk
{
    qsizetype start = 0;
    qsizetype length = 0;
    // True when the piece ends a sentence or paragraph: eSpeak then adds its
    // sentence pause; a slice cut for length gets none.
    bool endsSentence = false;
};

// Walks the text piece by piece. Each step looks only at the next piece, so
// the first one is ready at once whatever the size of the text.
class TextChunker
{
public:
    explicit TextChunker(const QString& text, qsizetype maxLength = 1000);
    bool next(TextChunk* chunk);

private:
    qsizetype findEnd(qsizetype from, bool* endsSentence) const;

    const QString m_text;
    const qsizetype m_maxLength;
    qsizetype m_position = 0;
};

// A piece ready for eSpeak NG: UTF-8 without the characters that would upset
// it, and the map from eSpeak's positions back to the submitted text.
class PreparedChunk
{
public:
    PreparedChunk(const QString& text, const TextChunk& chunk);

    const QByteArray& utf8() const { return m_utf8; }
    bool endsSentence() const { return m_endsSentence; }

    // eSpeak reports a word by its 1-based position and its length, both in
    // code points of the piece. Gives the word's UTF-16 offset in the whole
    // submitted text and its UTF-16 length; false for positions outside the
    // piece or a word of nothing but white space (eSpeak reports one after
    // an emoji); white space at either end is left out of the word.
    bool mapWord(int textPosition, int codePoints, int* offset, int* length) const;

private:
    QString m_piece;
    qsizetype m_start = 0;
    QByteArray m_utf8;
    // UTF-16 offset (from the start of the submitted text) of every code
    // point of the piece, plus one entry for the piece's end.
    std::vector<qsizetype> m_codePointOffsets;
    bool m_endsSentence = false;
};

} // namespace tw
