#pragma once

#include <QByteArray>
#include <QStringView>
#include <vector>

namespace tw::speech4 {

// The bytes Flite reads for a UTF-16 text, and the way back. Flite reads
// single bytes and knows only ASCII: a non-ASCII letter would become a silent
// byte-word of its own and split the word around it. So letters with an
// ASCII base are folded to it ("café" is read as "cafe"), typographic quotes,
// dashes and spaces become their ASCII forms ("don’t" keeps its
// apostrophe), control characters become spaces, and anything else is
// passed as UTF-8 (Flite says nothing for it). A run of more than 40 bytes
// without white space is cut by a space, because Flite would spell it in
// one endless utterance. Word positions found in `bytes` map back through
// `sourceOffset`.
// UTF-16 offset of the character each byte came from, kept as runs: a run
// of plain ASCII (one byte per character) or of the bytes of one character
// is one entry, so the map of a long document takes next to nothing.
class ByteSourceMap
{
public:
    // The next byte came from the character at `source`.
    void push_back(qsizetype source);
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    qsizetype operator[](size_t byteIndex) const;
    qsizetype front() const { return (*this)[0]; }
    qsizetype back() const { return (*this)[m_size - 1]; }

private:
    struct Run
    {
        size_t firstByte = 0;
        qsizetype source = 0; // of the run's first byte
        bool counting = false; // one character per byte, else all one character
    };
    std::vector<Run> m_runs;
    size_t m_size = 0;
};

struct FliteText
{
    QByteArray bytes;
    // One entry per byte, and one more for the end of the text.
    ByteSourceMap sourceOffset;

    qsizetype toSource(qsizetype byteIndex) const;
};

FliteText MapTextForFlite(QStringView text);

} // namespace tw::speech4
