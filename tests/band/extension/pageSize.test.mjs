// A page's text goes to lumbra in one message of at most 64 MiB of JSON:
// a larger one is refused with a message before anything is sent, counted
// in the bytes the message really takes (escapes, UTF-8).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

const { Band, jsonBytes } = await import(path.join(process.env.TW_SOURCE, 'src/band/extension/lib/band.js'));

test('page sizes that fit one message, and those that do not', () => {
  const cases = [
    ['60 MB of ASCII', 'a'.repeat(60e6), true],
    ['68 MB of ASCII', 'a'.repeat(68e6), false],
    ['21 MB of three-byte characters (63 MB of UTF-8)', '\u20ac'.repeat(21e6), true],
    ['23 MB of three-byte characters (69 MB of UTF-8)', '\u20ac'.repeat(23e6), false],
    ['12 MB of control characters (72 MB as JSON escapes)', '\u0001'.repeat(12e6), false],
    ['an empty page', '', true],
  ];
  for (const [name, text, fits] of cases) {
    const shown = [];
    const band = new Band({ host: {}, messages: { show: (t) => shown.push(t) }, dialogs: {}, settings: null });
    assert.equal(band.fits(text), fits, name);
    assert.equal(shown.length, fits ? 0 : 1, name);
    if (!fits) assert.match(shown[0], /Select a part of it/, name);
  }
});

test('the JSON size counted equals what the browser sends', () => {
  for (const text of ['plain', 'quote " and \\ back', 'line\nbreak\ttab', '\u0001\u001f', 'Zürich €', '𝒳 astral', '\ud800 lone']) {
    assert.equal(jsonBytes(text), Buffer.byteLength(JSON.stringify(text), 'utf8'), JSON.stringify(text));
  }
});
