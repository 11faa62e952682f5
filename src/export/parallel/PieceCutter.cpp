#include "export/parallel/PieceCutter.h"

#include "platform/speech5/TextChunker.h"

#include <algorithm>

namespace tw::parallel {

namespace {

constexpr int kPiecesPerWorker = 4;

} // namespace

int PiecesFor(qsizetype textLength, int jobs, qsizetype minLength)
{
    const qsizetype bySize = textLength / std::max<qsizetype>(1, minLength);
    return int(std::clamp<qsizetype>(bySize, 1, qsizetype(std::max(1, jobs)) * kPiecesPerWorker));
}

std::vector<TextPiece> CutIntoPieces(const QString& text, int wanted, qsizetype minLength)
{
    std::vector<TextPiece> pieces;
    const qsizetype size = text.size();
    const qsizetype target = std::max(minLength, size / std::max(1, wanted));
    // The voice's own chunks: a piece made of whole chunks is spoken the
    // same on its own as within the whole text.
    TextChunker chunker(text);
    TextChunk chunk;
    qsizetype start = 0;
    while (chunker.next(&chunk)) {
        const qsizetype end = chunk.start + chunk.length;
        // The rest must be worth a piece of its own too.
        if (chunk.endsSentence && end - start >= target && size - end >= minLength) {
            pieces.push_back({start, end - start});
            start = end;
        }
    }
    if (start < size)
        pieces.push_back({start, size - start});
    return pieces;
}

} // namespace tw::parallel
