// "&Lunch Main Program" with the real lumbra and voxdesk on a private X
// display (scripts/with-xvfb): voxdesk starts when it is not running, a
// hidden one comes to the screen, and the page arrives as a new document.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { startBand, waitFor, sleep } from './lib/harness.mjs';

const Pages = {
  '/story.html': `<!DOCTYPE html><title>A story</title><body><h1>Chapter one</h1>
    <p>It was a <i>dark</i> and stormy night.</p></body>`,
  '/other.html': `<!DOCTYPE html><title>Other</title><body><p>Another page for the main program.</p></body>`,
};

let band;
before(async () => {
  assert.ok(process.env.DISPLAY, 'runs under scripts/with-xvfb');
  band = await startBand({ pages: Pages });
});
after(async () => band?.close());

const xdotool = (...args) => {
  try {
    return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
};

function mainWindow() {
  for (const pid of band.pidsOf('voxdesk')) {
    const id = xdotool('search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Tellwick$').split('\n')[0];
    if (id) return id;
  }
  return '';
}

// The text of voxdesk's current document, as a user copies it: a click
// into the editor, select all, copy (tried again while the window settles).
async function currentDocument(win) {
  for (let attempt = 0; attempt < 10; ++attempt) {
    const geometry = xdotool('getwindowgeometry', '--shell', win);
    const g = Object.fromEntries(geometry.split('\n').map((l) => l.split('=')));
    xdotool('windowactivate', '--sync', win);
    xdotool('mousemove', String(Number(g.X) + Number(g.WIDTH) / 2), String(Number(g.Y) + Number(g.HEIGHT) / 2), 'click', '1');
    xdotool('key', '--clearmodifiers', 'ctrl+a', 'ctrl+c');
    await sleep(300);
    try {
      return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      await sleep(500);
    }
  }
  return null;
}

async function launch(pathname) {
  const { page, tabId } = await band.openPage(pathname);
  const toolbar = await band.openToolbar(tabId);
  await toolbar.click('#band-menu');
  await toolbar.click('#launch-main');
  return { page, toolbar };
}

test('a hidden voxdesk becomes visible with the new document', async () => {
  const child = spawn(`${process.env.TW_BIN}/voxdesk`, ['/minimize'], {
    env: { ...process.env, ...band.env }, stdio: 'ignore', detached: true,
  });
  child.unref();
  // Started hidden: running, listening, no main window on the screen.
  await waitFor('voxdesk socket', () => band.pidsOf('voxdesk').length === 1);
  await sleep(3000);
  assert.equal(mainWindow(), '');
  const { page, toolbar } = await launch('/other.html');
  const win = await waitFor('voxdesk shown', () => mainWindow(), { timeout: 30000 });
  assert.equal(band.pidsOf('voxdesk').length, 1, 'the running voxdesk took the page');
  assert.equal((await currentDocument(win))?.trim(), 'Another page for the main program.');
  await toolbar.close();
  await page.close();
  for (const pid of band.pidsOf('voxdesk')) process.kill(pid, 'SIGKILL');
  await waitFor('voxdesk gone', () => band.pidsOf('voxdesk').length === 0);
});

test('voxdesk not running (the last one was killed): it starts and shows the page as a new document', async () => {
  assert.equal(band.pidsOf('voxdesk').length, 0);
  const { page, toolbar } = await launch('/story.html');
  const win = await waitFor('voxdesk window', () => mainWindow(), { timeout: 40000 });
  await waitFor('launchMain done', () => band.answered('done').some((d) => d.re === band.sent('launchMain').at(-1)?.id), { timeout: 30000 });
  assert.equal(band.sent('launchMain').at(-1).text, await page.evaluate(() => document.body.innerText));
  await sleep(500);
  assert.equal((await currentDocument(win))?.trim(), (await page.evaluate(() => document.body.innerText)).trim());
  assert.equal(await toolbar.isHidden('#message'), true);
  await toolbar.close();
  await page.close();
});
