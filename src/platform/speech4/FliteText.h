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
struct FliteText
{
    QByteArray bytes;
    // UTF-16 offset of the character each byte came from; one more entry
    // for the end of the text.
    std::vector<qsizetype> sourceOffset;

    qsizetype toSource(qsizetype byteIndex) const;
};

FliteText MapTextForFlite(QStringView text);

} // namespace tw::speech4
