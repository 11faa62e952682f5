// The tool bar, its menus and the page side, without lumbra: what the band
// shows and does in a real Chromium before any host answers.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startBand, waitFor, ExtensionId } from './lib/harness.mjs';

const Pages = {
  '/article.html': `<!DOCTYPE html><title>An article</title><body>
    <p>Plain <b>bold</b> words and <a href="#x">a link</a>,<br>then a Zürich café.</p>
    <p id="second">Second paragraph here.</p>
    <p style="display:none">Hidden words</p><p style="text-transform:uppercase">Loud ending</p>
    <div style="height:3000px"></div><p id="far">Far below the fold</p></body>`,
  '/home.html': '<!DOCTYPE html><title>Home</title><p>The home page</p>',
  '/nobody.xml': { type: 'application/xml', body: '<?xml version="1.0"?><doc>No body here</doc>' },
  '/frames.html': '<!DOCTYPE html><html><head><title>Frames</title></head><frameset cols="50%,50%"><frame src="/article.html"><frame src="/article.html"></frameset></html>',
};

// What GetPageText gives for the tab, through the service worker.
const pageText = (tabId) => band.worker.evaluate((id) => globalThis.lumbraBand.pageText(id), tabId);
// Lights one word of the text last read, as the word positions do.
const light = (tabId, start, length) => band.worker.evaluate(
  ([id, s, l]) => chrome.tabs.sendMessage(id, { lumbra: 'word', start: s, length: l }, { frameId: 0 }),
  [tabId, start, length]);
const litText = (page) => page.evaluate(() => {
  const h = CSS.highlights.get('lumbra-word');
  return h ? [...h].map((r) => r.toString()).join('|') : null;
});

let band;
before(async () => {
  band = await startBand({ pages: Pages, host: 'none' });
});
after(async () => band?.close());

test('tool bar: elements, tooltips, order, size', async () => {
  const { tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  const ids = await toolbar.$$eval('#toolbar > *, #toolbar .split > *', (els) => els.map((e) => e.id).filter(Boolean));
  assert.deepEqual(ids, ['band-menu', 'speak', 'speak-menu', 'pause', 'stop', 'voice']);
  assert.equal(await toolbar.textContent('#band-menu span'), 'Varrow');
  for (const [id, tip] of [['speak', 'Speak'], ['pause', 'Pause'], ['stop', 'Stop']]) {
    assert.equal(await toolbar.getAttribute(`#${id}`, 'title'), tip);
  }
  const box = await toolbar.locator('#toolbar').boundingBox();
  assert.ok(box.width >= 400 && box.height >= 25, `tool bar ${box.width}x${box.height}`);
  const voice = await toolbar.locator('#voice').boundingBox();
  assert.equal(Math.round(voice.width), 200);
  await toolbar.close();
});

test('menus: items by position, keyboard, dismissing', async () => {
  const { tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  const menuTexts = (id) => toolbar.$$eval(`#${id} > li`, (items) =>
    items.map((li) => (li.getAttribute('role') === 'separator' ? '-' : `${li.id}:${li.textContent}`)));
  assert.deepEqual(await menuTexts('band-menu-list'),
    ['home-page:Home Page', '-', 'launch-main:Lunch Main Program', '-', 'help:Help', 'about:About']);
  assert.deepEqual(await menuTexts('speak-menu-list'),
    ['speak-text:Speak Text', '-', 'speak-mp3:Speak To MP3 Files', 'speak-wav:Speak To WAV Files']);

  // Keyboard: Down opens and focuses the first item, arrows move, Escape
  // dismisses and gives the focus back.
  await toolbar.focus('#band-menu');
  await toolbar.keyboard.press('ArrowDown');
  assert.equal(await toolbar.evaluate(() => document.activeElement.id), 'home-page');
  await toolbar.keyboard.press('ArrowDown');
  assert.equal(await toolbar.evaluate(() => document.activeElement.id), 'launch-main');
  await toolbar.keyboard.press('Escape');
  assert.equal(await toolbar.isHidden('#band-menu-list'), true);
  assert.equal(await toolbar.evaluate(() => document.activeElement.id), 'band-menu');

  // A dismissed menu runs no command: no window, no new tab, no message.
  // (Without lumbra the voice list's message is up: close it first.)
  await waitFor('voice list message', () => toolbar.isVisible('#message'));
  await toolbar.click('#message-close');
  const before = band.context.pages().length;
  await toolbar.click('#speak-menu');
  assert.equal(await toolbar.isVisible('#speak-menu-list'), true);
  await toolbar.mouse.click(390, 200);
  assert.equal(await toolbar.isHidden('#speak-menu-list'), true);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(band.context.pages().length, before);
  assert.equal(await toolbar.isHidden('#message'), true);

  // An access key chooses: "&About" opens the About page.
  await toolbar.click('#band-menu');
  await toolbar.keyboard.press('a');
  const about = await band.waitForWindow('about.html');
  await about.waitForLoadState();
  assert.match(await about.textContent('#version'), /Tellwick Version/);
  await about.close();
  await toolbar.close();
});

test('Help opens the manual shipped with the extension', async () => {
  const { tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await toolbar.click('#band-menu');
  const opened = band.context.waitForEvent('page');
  await toolbar.click('#help');
  const help = await opened;
  await help.waitForLoadState();
  assert.equal(help.url(), `chrome-extension://${ExtensionId}/help/index.html`);
  assert.equal(await help.title(), 'Tellwick Help');
  await help.close();
  await toolbar.close();
});

test('Home Page opens the address set in the options, in the tab the band acts on', async () => {
  const options = await band.context.newPage();
  await options.goto(`chrome-extension://${ExtensionId}/options.html`);
  await options.waitForSelector('body[data-ready="true"]');
  assert.equal(await options.inputValue('#home-page-address'), 'https://tellwick.varrow.example/');
  // Only web addresses are taken.
  await options.fill('#home-page-address', 'javascript:alert(1)');
  await options.press('#home-page-address', 'Enter');
  await options.fill('#home-page-address', band.url('/home.html'));
  await options.press('#home-page-address', 'Enter');
  await waitFor('stored', () => band.worker.evaluate(async () => (await chrome.storage.local.get('homePage')).homePage));
  assert.equal(await band.worker.evaluate(async () => (await chrome.storage.local.get('homePage')).homePage), band.url('/home.html'));
  await options.close();
  const { page, tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await toolbar.click('#band-menu');
  await toolbar.click('#home-page');
  await waitFor('navigated', () => page.url() === band.url('/home.html'));
  assert.equal(await page.title(), 'Home');
  await toolbar.close();
  await page.close();
});

test('without lumbra: Speak tells how to install it, nothing hangs', async () => {
  const { tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await waitFor('message of the voice list', () => toolbar.isVisible('#message'));
  assert.match(await toolbar.textContent('#message-text'), /Specified native messaging host not found.*lumbra --register/s);
  await toolbar.click('#message-close');
  await toolbar.click('#speak');
  await waitFor('message after Speak', () => toolbar.isVisible('#message'));
  assert.match(await toolbar.textContent('#message-text'), /cannot reach its program/);
  assert.equal(await toolbar.$$eval('#voice option', (o) => o.length), 0);
  await toolbar.close();
});

test('page text: the selection when there is one, else the body, nothing without a body', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  const body = await pageText(tabId);
  assert.equal(body.selection, false);
  assert.equal(body.text, await page.evaluate(() => document.body.innerText));
  assert.equal(body.title, 'An article');

  await page.evaluate(() => {
    const p = document.getElementById('second');
    getSelection().setBaseAndExtent(p.firstChild, 7, p.firstChild, 16);
  });
  const selected = await pageText(tabId);
  assert.deepEqual([selected.text, selected.selection], ['paragraph', true]);

  // A collapsed selection (a caret) is no selection.
  await page.evaluate(() => getSelection().collapse(document.getElementById('second').firstChild, 3));
  assert.equal((await pageText(tabId)).selection, false);

  for (const bodiless of ['/nobody.xml', '/frames.html']) {
    const other = await band.openPage(bodiless);
    assert.equal((await pageText(other.tabId)).text, null, bodiless);
    await other.page.close();
  }
  await page.close();
});

test('word light: each reported word is lit in turn, across markup, case and hidden text', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  const { text } = await pageText(tabId);
  const seen = [];
  for (const match of text.matchAll(/[\p{L}\p{N}]+/gu)) {
    assert.equal(await light(tabId, match.index, match[0].length), true, `word ${match[0]}`);
    seen.push(await litText(page));
  }
  const words = [...text.matchAll(/[\p{L}\p{N}]+/gu)].map((m) => m[0]);
  // text-transform shows "LOUD" where the DOM holds "Loud": the DOM's text is lit.
  assert.deepEqual(seen.map((w) => w.toLowerCase()), words.map((w) => w.toLowerCase()));
  assert.ok(seen.includes('Zürich') && seen.includes('café') && seen.includes('bold') && seen.includes('Loud'));
  // The last word lies below the fold: it was scrolled into view.
  assert.ok(await page.evaluate(() => scrollY > 1000), 'scrolled to the far word');
  // The DOM is untouched.
  assert.equal(await page.evaluate(() => document.querySelectorAll('mark, span').length), 0);
  // End removes the light.
  await band.worker.evaluate((id) => chrome.tabs.sendMessage(id, { lumbra: 'end' }, { frameId: 0 }), tabId);
  assert.equal(await litText(page), null);
  await page.close();
});

test('word light on a selection that starts inside a word', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  await page.evaluate(() => {
    const p = document.querySelector('p');
    // From "ain" of "Plain" to the end of the link text.
    getSelection().setBaseAndExtent(p.firstChild, 2, p.querySelector('a').firstChild, 6);
  });
  const { text } = await pageText(tabId);
  assert.equal(text, 'ain bold words and a link');
  const seen = [];
  for (const match of text.matchAll(/\S+/g)) {
    await light(tabId, match.index, match[0].length);
    seen.push(await litText(page));
  }
  assert.deepEqual(seen, ['ain', 'bold', 'words', 'and', 'a', 'link']);
  await page.close();
});
