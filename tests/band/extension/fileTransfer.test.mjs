// A file rendered in lumbra's private folder comes in base64 pieces of any
// size; the pieces join to the exact bytes, and the proposed name cannot
// point outside the folder the user picks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

const { joinChunks, safeDownloadName } = await import(
  path.join(process.env.TW_SOURCE, 'src/band/extension/lib/fileTransfer.js'));

test('pieces join to the original bytes whatever their sizes', () => {
  const bytes = Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 37) % 256));
  for (const size of [1, 2, 3, 1000, 4096, 5000]) {
    const chunks = [];
    for (let at = 0; at < bytes.length; at += size) chunks.push(bytes.subarray(at, at + size).toString('base64'));
    assert.deepEqual(Buffer.from(joinChunks(chunks)), bytes, `pieces of ${size}`);
  }
  assert.equal(joinChunks([]).length, 0);
});

test('download names keep only their last element', () => {
  const cases = [
    ['page.mp3', 'page.mp3'], ['../../etc/passwd', 'passwd'], ['a/b\\c.wav', 'c.wav'],
    ['..', 'lumbra.wav'], ['', 'lumbra.wav'], ['bad\u0001name.wav', 'badname.wav'], ['dir/', 'lumbra.wav'],
  ];
  for (const [name, expected] of cases) assert.equal(safeDownloadName(name), expected, name);
});
