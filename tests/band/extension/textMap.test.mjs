// Word positions in the text that was read, found again among the page's
// text pieces: white space, case and markup differ between the two.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

await import(path.join(process.env.TW_SOURCE, 'src/band/extension/lib/textMap.js'));
const { TextMap } = globalThis.LumbraTextMap;

// Text nodes as plain strings; a found word is given back as the node text
// it covers.
function lit(text, nodes, start, length, map = new TextMap(text, nodes.map((t) => ({ node: t, text: t, from: 0, to: t.length })))) {
  const found = map.locate(start, length);
  if (!found) return null;
  if (found.startPiece === found.endPiece) return nodes[found.startPiece].slice(found.startOffset, found.endOffset);
  return nodes[found.startPiece].slice(found.startOffset) + '+' + nodes[found.endPiece].slice(0, found.endOffset);
}

function wordsOf(text, nodes) {
  const map = new TextMap(text, nodes.map((t) => ({ node: t, text: t, from: 0, to: t.length })));
  return [...text.matchAll(/\S+/g)].map((m) => lit(text, nodes, m.index, m[0].length, map));
}

const cases = [
  // name, innerText, text nodes, expected node text per word
  ['collapsed white space and block breaks', 'One two\nthree', ['One\n   two', '\n  ', 'three'], ['One', 'two', 'three']],
  ['a word split by markup', 'bold-faced word', ['bold', '-faced', ' word'], ['bold+-faced', 'word']],
  ['text-transform: upper case on screen', 'LOUD voice', ['loud', ' voice'], ['loud', 'voice']],
  ['non-ASCII and astral characters', 'Zürich café 𝒳y', ['Zürich ', 'café ', '𝒳y'], ['Zürich', 'café', '𝒳y']],
  ['no-break and zero-width spaces', 'a\u00a0b c', ['a', '\u00a0b\u200b c'], ['a', 'b', 'c']],
  ['hidden text missing from innerText', 'seen too', ['seen ', 'hidden ', 'too'], ['seen', 'too']],
  ['text changed on the page: a missing word is skipped, the next found', 'alpha beta gamma', ['alpha ', 'BETTER ', 'gamma'], ['alpha', null, 'gamma']],
  ['repeated words keep their order', 'the cat the hat', ['the cat ', 'the hat'], ['the', 'cat', 'the', 'hat']],
];

test('words are found among the page text pieces', async (t) => {
  for (const [name, text, nodes, expected] of cases) {
    await t.test(name, () => assert.deepEqual(wordsOf(text, nodes), expected));
  }
});

test('positions outside the text or empty words light nothing', () => {
  const nodes = ['some text'];
  for (const [start, length] of [[-1, 2], [0, 0], [99, 3], [4, 1]]) {
    assert.equal(lit('some text', nodes, start, length), null, `${start}/${length}`);
  }
});

test('a word repeated far ahead is not taken for a missing one nearby', () => {
  // "beta" was removed from the page; its next occurrence lies a long way
  // on, and taking it would lose every word in between.
  const filler = 'word '.repeat(200);
  const text = `alpha beta gamma ${filler}beta`;
  const nodes = ['alpha gamma ', filler, 'beta'];
  const words = wordsOf(text, nodes);
  assert.deepEqual(words.slice(0, 4), ['alpha', null, 'gamma', 'word']);
  assert.equal(words.at(-1), 'beta');
  assert.equal(words.filter((w) => w === null).length, 1);
});
