// Speak To MP3 Files / Speak To WAV Files with the real lumbra: the output
// page, the waiting page, the file in the chosen folder named after the page
// title (checked with ffprobe), and the ways the command ends.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startBand, waitFor } from './lib/harness.mjs';

const page = (title) => `<!DOCTYPE html><title>${title}</title><body><p>Short text to render, with a few words.</p></body>`;
const Pages = {
  '/notes.html': page('Band notes'),
  '/sneaky.html': page('../../escape/to..here'),
};

let band;
let out;
const opened = [];
before(async () => {
  band = await startBand({ pages: Pages });
  out = path.join(band.home, 'out');
  fs.mkdirSync(out);
  band.context.on('page', (p) => opened.push(p.url()));
});
after(async () => band?.close());

function probe(file) {
  const json = execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', file], { encoding: 'utf8' });
  const info = JSON.parse(json);
  return { codec: info.streams[0].codec_name, duration: Number(info.format.duration) };
}

// Runs a speak-to-file command from the tool bar up to the output page.
async function openOutput(toolbar, item) {
  const output = band.waitForWindow('output.html');
  await toolbar.click('#speak-menu');
  await toolbar.click(`#${item}`);
  const dialog = await output;
  await dialog.waitForSelector('body[data-ready="true"]');
  return dialog;
}

async function written(toolbar) {
  await waitFor('success message', async () => (await toolbar.isVisible('#message')) &&
    (await toolbar.textContent('#message-text')) !== '', { timeout: 60000 });
  const text = await toolbar.textContent('#message-text');
  await toolbar.click('#message-close');
  return text;
}

const files = () => fs.readdirSync(out).sort();

test('Speak To MP3 Files switched to WAV writes a WAV, and the reverse an MP3', async () => {
  const { tabId } = await band.openPage('/notes.html');
  const toolbar = await band.openToolbar(tabId);
  const cases = [
    { item: 'speak-mp3', startFormat: '1', choose: '0', file: 'Band notes.wav', codec: /^pcm_/ },
    { item: 'speak-wav', startFormat: '0', choose: '1', file: 'Band notes.mp3', codec: /^mp3$/ },
  ];
  for (const c of cases) {
    const dialog = await openOutput(toolbar, c.item);
    assert.equal(await dialog.inputValue('#format'), c.startFormat, c.item);
    assert.equal(await dialog.inputValue('#filename'), 'Band notes');
    await dialog.selectOption('#format', c.choose);
    assert.equal(await dialog.textContent('#extension'), c.choose === '1' ? '.mp3' : '.wav');
    await dialog.fill('#folder', out);
    await dialog.click('#ok').catch((e) => { if (!/closed/.test(String(e))) throw e; });
    assert.equal(await written(toolbar), 'File successfully written!');
    assert.ok(files().includes(c.file), files().join(', '));
    const info = probe(path.join(out, c.file));
    assert.match(info.codec, c.codec);
    assert.ok(info.duration > 1, `duration ${info.duration}`);
  }
  // The MP3 conversion leaves no WAV beside it (the first WAV is the first case's).
  assert.deepEqual(files(), ['Band notes.mp3', 'Band notes.wav']);
  // The waiting pages came and went, with the chosen formats.
  const waits = opened.filter((u) => u.includes('/waiting.html'));
  assert.deepEqual(waits.map((u) => new URL(u).searchParams.get('format')), ['0', '1']);
  assert.equal(band.context.pages().filter((p) => p.url().includes('/waiting.html')).length, 0);
  // OK stored the choices: the folder comes back.
  const dialog = await openOutput(toolbar, 'speak-wav');
  assert.equal(await dialog.inputValue('#folder'), out);
  await dialog.click('#cancel').catch(() => {}); // the page may close under the click
  await toolbar.close();
});

test('Cancel, Escape and the close box end the command without a file or a message', async () => {
  const { tabId } = await band.openPage('/notes.html');
  const toolbar = await band.openToolbar(tabId);
  const before = { files: files(), renders: band.sent('render').length };
  for (const end of ['cancel', 'escape', 'close']) {
    const dialog = await openOutput(toolbar, 'speak-mp3');
    await dialog.fill('#folder', path.join(out, 'never'));
    if (end === 'cancel') await dialog.click('#cancel').catch(() => {}); // closes under the click
    // Escape closes the window before the key is released.
    else if (end === 'escape') await dialog.keyboard.press('Escape').catch(() => {});
    else await dialog.close();
    await waitFor('dialog gone', () => !band.context.pages().some((p) => p.url().includes('/output.html')));
  }
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(files(), before.files);
  assert.equal(band.sent('render').length, before.renders);
  assert.equal(await toolbar.isHidden('#message'), true);
  await toolbar.close();
});

test('a title with "/" and ".." names a file inside the chosen folder', async () => {
  const { tabId } = await band.openPage('/sneaky.html');
  const toolbar = await band.openToolbar(tabId);
  const before = files();
  const dialog = await openOutput(toolbar, 'speak-wav');
  await dialog.fill('#folder', out);
  await dialog.click('#ok').catch((e) => { if (!/closed/.test(String(e))) throw e; });
  assert.equal(await written(toolbar), 'File successfully written!');
  const added = files().filter((f) => !before.includes(f));
  assert.equal(added.length, 1, added.join(', '));
  assert.ok(!added[0].includes('/') && added[0] !== '..' && added[0].endsWith('.wav'), added[0]);
  assert.equal(fs.existsSync(path.join(band.home, 'escape')), false);
  assert.equal(fs.existsSync(path.join(out, '..', '..', 'escape')), false);
  await toolbar.close();
});

test('an unwritable folder gives the error message and no success', async () => {
  const { tabId } = await band.openPage('/notes.html');
  const toolbar = await band.openToolbar(tabId);
  const locked = path.join(out, 'locked');
  fs.writeFileSync(locked, 'a file where a folder should be');
  const dialog = await openOutput(toolbar, 'speak-wav');
  await dialog.fill('#folder', path.join(locked, 'sub'));
  await dialog.click('#ok').catch((e) => { if (!/closed/.test(String(e))) throw e; });
  const text = await written(toolbar);
  assert.notEqual(text, 'File successfully written!');
  assert.equal(band.context.pages().filter((p) => p.url().includes('/waiting.html')).length, 0);
  await toolbar.close();
});
