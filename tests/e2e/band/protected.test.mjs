// Protected mode ("let the main program do it") with the real lumbra and
// voxdesk, on a private X display and sound server (scripts/with-xvfb,
// scripts/with-pulse): a SAPI 5 voice is spoken by voxdesk, and the band's
// voice and output settings go through voxdesk.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startBand, waitFor, sleep, ExtensionId } from './lib/harness.mjs';

const Pages = {
  '/page.html': `<!DOCTYPE html><title>Protected page</title><body><p>${'Spoken by the main program for the band. '.repeat(20)}</p></body>`,
};

let band;
let conf;
before(async () => {
  assert.ok(process.env.DISPLAY && process.env.PULSE_SERVER, 'runs under with-xvfb and with-pulse');
  band = await startBand({ pages: Pages });
  conf = path.join(band.home, '.config/Varrow/Bandlet.conf');
  const options = await band.context.newPage();
  await options.goto(`chrome-extension://${ExtensionId}/options.html`);
  await options.waitForSelector('body[data-ready="true"]');
  await options.check('#protected-mode');
  await waitFor('option stored', () => band.worker.evaluate(async () =>
    (await chrome.storage.local.get('protectedMode')).protectedMode === true));
  await options.close();
});
after(async () => band?.close());

// Peak amplitude of what the null sink plays during `ms`.
async function soundDuring(ms) {
  const file = path.join(band.dir, `monitor-${Date.now()}.wav`);
  const recorder = spawn('parecord', ['--device=null.monitor', '--file-format=wav', '--rate=22050', '--channels=1', file]);
  await sleep(ms);
  recorder.kill();
  await new Promise((resolve) => recorder.on('exit', resolve));
  // sox prints its statistics on stderr.
  const out = execFileSync('sh', ['-c', `sox '${file}' -n stat 2>&1`], { encoding: 'utf8' });
  return Number(/Maximum amplitude:\s*([\d.]+)/.exec(out)?.[1] ?? 0);
}

test('hello in protected mode starts voxdesk hidden and takes the voice from it', async () => {
  const { tabId } = await band.openPage('/page.html');
  const toolbar = await band.openToolbar(tabId);
  await waitFor('voices', () => toolbar.$$eval('#voice option', (o) => o.length), { timeout: 40000 });
  assert.equal(band.sent('hello').at(-1).protectedMode, true);
  assert.equal(band.answered('hello').at(-1).protectedMode, true);
  assert.equal(band.pidsOf('voxdesk').length, 1);
  // The voice goes through voxdesk into the band's settings.
  const labels = await toolbar.$$eval('#voice option', (o) => o.map((x) => x.text));
  const sapi5 = labels.filter((l) => l.endsWith('(SAPI5)'));
  await toolbar.selectOption('#voice', { label: sapi5[1] ?? sapi5[0] });
  await waitFor('stored by voxdesk', () => fs.existsSync(conf) && fs.readFileSync(conf, 'utf8').includes(sapi5[1] ?? sapi5[0]));
  await toolbar.close();
});

test('Speak with a SAPI 5 voice is spoken by voxdesk; Stop goes there too', async () => {
  const { tabId } = await band.openPage('/page.html');
  const toolbar = await band.openToolbar(tabId);
  await waitFor('voices', () => toolbar.$$eval('#voice option', (o) => o.length), { timeout: 40000 });
  await toolbar.click('#speak');
  await waitFor('delegated', () => band.answered('done').some((d) => d.re === band.sent('speak').at(-1)?.id && d.delegated));
  // voxdesk may take a few seconds to start speaking on a busy machine.
  let peak = 0;
  for (let i = 0; i < 10 && peak <= 0.05; i++) peak = await soundDuring(1500);
  assert.ok(peak > 0.05, 'voxdesk speaks into the sound server');
  await toolbar.click('#stop');
  await waitFor('stop delegated', () => band.answered('done').some((d) => d.re === band.sent('stop').at(-1)?.id && d.delegated));
  await sleep(500);
  assert.ok(await soundDuring(1000) < 0.01, 'silent after Stop');
  await toolbar.close();
});

test('output settings round-trip through voxdesk; speak-to-file hands the page over', async () => {
  const { page, tabId } = await band.openPage('/page.html');
  const toolbar = await band.openToolbar(tabId);
  await waitFor('voices', () => toolbar.$$eval('#voice option', (o) => o.length), { timeout: 40000 });
  const folder = path.join(band.home, 'protected-out');
  fs.mkdirSync(folder);
  const open = async () => {
    const output = band.waitForWindow('output.html');
    await toolbar.click('#speak-menu');
    await toolbar.click('#speak-mp3');
    const dialog = await output;
    await dialog.waitForSelector('body[data-ready="true"]');
    return dialog;
  };
  let dialog = await open();
  await dialog.fill('#folder', folder);
  await dialog.selectOption('#bitrate', { index: 3 });
  // OK closes the window; on a busy machine it may close under the click.
  await dialog.click('#ok').catch((e) => { if (!/closed/.test(String(e))) throw e; });
  await waitFor('explanation', async () => /protected mode/.test(await toolbar.textContent('#message-text')));
  await waitFor('settings stored by voxdesk', () => fs.readFileSync(conf, 'utf8').includes(folder));
  assert.deepEqual(fs.readdirSync(folder), [], 'the band writes no file');
  await toolbar.click('#message-close');
  dialog = await open();
  assert.equal(await dialog.inputValue('#folder'), folder);
  assert.equal(await dialog.$eval('#bitrate', (s) => s.selectedIndex), 3);
  await dialog.click('#cancel').catch(() => {}); // the page may close under the click
  await toolbar.close();
  await page.close();
});
