// Maps word positions in the text that was read (the page's innerText or
// its selection) back to the page's text nodes. innerText and the nodes
// differ in white space (collapsed runs, line breaks for blocks and <br>)
// and in case (text-transform), so both sides are compared by their
// non-white-space characters, folded to lower case. Words arrive in order;
// a word that cannot be found (the page changed, hidden text) is skipped
// without losing the place.
//
// A classic script: loaded into the page's isolated world before
// content/page.js, and imported by the unit tests.
(function (root) {
  'use strict';

  const isSpace = (code) =>
    code === 32 || (code >= 9 && code <= 13) || code === 0xa0 || code === 0x200b ||
    code === 0xfeff || code === 0x2028 || code === 0x2029 || (code >= 0x2000 && code <= 0x200a) ||
    code === 0x1680 || code === 0x202f || code === 0x205f || code === 0x3000;

  // How far the page may run ahead of the text (text the page shows but
  // innerText leaves out) before a match counts as another occurrence.
  const MaxDrift = 400;

  function fold(ch) {
    const lower = ch.toLowerCase();
    return lower.length === 1 ? lower : ch;
  }

  // pieces: [{ node, text, from, to }] in document order, where text is the
  // node's data and from/to limit the part that belongs to what was read.
  function buildIndex(pieces) {
    let total = 0;
    for (const piece of pieces) total += piece.to - piece.from;
    const chars = [];
    const pieceOf = new Uint32Array(total);
    const offsetOf = new Uint32Array(total);
    let n = 0;
    pieces.forEach((piece, index) => {
      for (let i = piece.from; i < piece.to; ++i) {
        if (isSpace(piece.text.charCodeAt(i))) continue;
        chars.push(fold(piece.text[i]));
        pieceOf[n] = index;
        offsetOf[n] = i;
        ++n;
      }
    });
    return { flat: chars.join(''), pieceOf, offsetOf, pieces };
  }

  class TextMap {
    constructor(text, pieces) {
      this.text = text;
      this.index = buildIndex(pieces);
      this.cursor = 0; // flat position after the last word found
      this.textPos = 0; // text position up to which non-space chars are counted
      this.textCount = 0;
      this.drift = 0; // flat position minus text's non-space count, last seen
    }

    countBefore(pos) {
      if (pos < this.textPos) {
        this.textPos = 0;
        this.textCount = 0;
      }
      for (let i = this.textPos; i < pos && i < this.text.length; ++i) {
        if (!isSpace(this.text.charCodeAt(i))) ++this.textCount;
      }
      this.textPos = Math.max(this.textPos, Math.min(pos, this.text.length));
      return this.textCount;
    }

    // The word at start/length of the text as { startPiece, startOffset,
    // endPiece, endOffset } (end exclusive), or null.
    locate(start, length) {
      if (!(start >= 0 && length > 0) || start >= this.text.length) return null;
      let pattern = '';
      for (const ch of this.text.slice(start, start + length)) {
        if (!isSpace(ch.charCodeAt(0))) pattern += fold(ch);
      }
      if (!pattern) return null;
      const { flat } = this.index;
      const expected = this.countBefore(start) + this.drift;
      let at = -1;
      if (expected >= 0 && flat.startsWith(pattern, expected)) {
        at = expected;
      } else {
        at = flat.indexOf(pattern, this.cursor);
        // Far beyond where the text puts it, a match is another occurrence
        // of the word, not this one: taking it would lose the place.
        if (at < 0 || at - Math.max(expected, this.cursor) > MaxDrift) return null;
      }
      this.drift = at - this.countBefore(start);
      this.cursor = at + pattern.length;
      const last = at + pattern.length - 1;
      return {
        startPiece: this.index.pieceOf[at],
        startOffset: this.index.offsetOf[at],
        endPiece: this.index.pieceOf[last],
        endOffset: this.index.offsetOf[last] + 1,
      };
    }
  }

  root.LumbraTextMap = { TextMap, isSpace };
})(globalThis);
