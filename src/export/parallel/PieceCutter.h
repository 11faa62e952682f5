#pragma once

#include <QString>

#include <vector>

// Where a text is cut into the pieces of a parallel render: only after a
// sentence or paragraph ends, where the voice pauses anyway, never inside a
// sentence; so each piece is spoken exactly as in one reading of the whole.
namespace tw::parallel {

struct TextPiece
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// About `wanted` pieces of at least `minLength` UTF-16 units each (the last
// may be shorter). A text without a sentence end stays one piece.
std::vector<TextPiece> CutIntoPieces(const QString& text, int wanted, qsizetype minLength);

// How many pieces suit `jobs` workers: a few per worker, so that one slow
// piece does not leave the others idle at the end, but none so short that
// starting its worker would count.
int PiecesFor(qsizetype textLength, int jobs, qsizetype minLength);

} // namespace tw::parallel
