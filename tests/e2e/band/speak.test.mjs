// Speak, Pause and Stop with the real lumbra registered into the profile:
// what lumbra receives, what it reports back, and the word light that
// follows its word positions on the page.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startBand, waitFor, sleep } from './lib/harness.mjs';

const Article = `<!DOCTYPE html><title>Reading along</title><body>
  <p>Plain <b>bold</b> words and <a href="#x">a link</a>,<br>then a Zürich café.</p>
  <p id="second">Second paragraph with more words.</p></body>`;
const Long = `<!DOCTYPE html><title>Long</title><body><p>${'This sentence goes on and on. '.repeat(80)}</p></body>`;

const Pages = {
  '/article.html': Article,
  '/long.html': Long,
  '/frames.html': '<!DOCTYPE html><html><head><title>Frames</title></head><frameset cols="50%,50%"><frame src="/article.html"><frame src="/long.html"></frameset></html>',
};

let band;
before(async () => {
  band = await startBand({ pages: Pages });
});
after(async () => band?.close());

const speaking = (toolbar) => toolbar.getAttribute('body', 'data-speaking');

// Records, in the page's own world, every change of the lit word (a timer,
// not animation frames: the page is a background tab behind the tool bar).
function watchLight(page) {
  return page.evaluate(() => {
    window.__lit = [];
    window.__ticks = 0;
    setInterval(() => {
      window.__ticks++;
      const h = CSS.highlights.get('lumbra-word');
      const text = h ? [...h].map((r) => r.toString()).join('') : '';
      if (text && text !== window.__lit.at(-1)) window.__lit.push(text);
    }, 4);
  });
}

test('voice list: the catalogue with the band voice selected', async () => {
  const { tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await waitFor('voices', () => toolbar.$$eval('#voice option', (o) => o.length));
  const labels = await toolbar.$$eval('#voice option', (o) => o.map((x) => x.text));
  assert.ok(labels.every((l) => /\((SAPI4|SAPI5)\)$/.test(l)), labels.join(', '));
  assert.ok(labels.some((l) => l.endsWith('(SAPI5)')));
  const first = await toolbar.$eval('#voice', (s) => s.selectedIndex);
  assert.ok(first >= 0);
  // Choosing another voice stores it: a new tool bar shows it selected.
  const other = labels.findIndex((l, i) => i !== first && l.endsWith('(SAPI5)'));
  await toolbar.selectOption('#voice', { index: other });
  await waitFor('setVoice sent', () => band.sent('setVoice').length > 0);
  assert.equal(band.sent('setVoice').at(-1).label, labels[other]);
  await toolbar.close();
  const again = await band.openToolbar(tabId);
  await waitFor('voice selected again', async () => (await again.$eval('#voice', (s) => s.selectedIndex)) === other);
  // Back to an eSpeak NG voice for the rest: they report words.
  await again.selectOption('#voice', { index: labels.findIndex((l) => l.endsWith('(SAPI5)')) });
  await again.close();
});

test('Speak reads the selection when there is one, the body text otherwise; Stop ends it', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await page.evaluate(() => {
    const p = document.getElementById('second');
    getSelection().setBaseAndExtent(p.firstChild, 0, p.firstChild, 16);
  });
  await toolbar.click('#speak');
  await waitFor('speak sent', () => band.sent('speak').length === 1);
  assert.equal(band.sent('speak')[0].text, 'Second paragraph');
  await waitFor('end of the selection', async () => (await speaking(toolbar)) === 'false' && band.answered('word').length > 0);

  await page.evaluate(() => getSelection().removeAllRanges());
  await toolbar.click('#speak');
  await waitFor('second speak', () => band.sent('speak').length === 2);
  assert.equal(band.sent('speak')[1].text, await page.evaluate(() => document.body.innerText));
  await waitFor('speaking', async () => (await speaking(toolbar)) === 'true');
  await toolbar.click('#stop');
  await waitFor('stopped', async () => (await speaking(toolbar)) === 'false', { timeout: 5000 });
  const words = band.answered('word').length;
  await sleep(800);
  assert.equal(band.answered('word').length, words, 'no words after Stop');
  await toolbar.close();
  await page.close();
});

test('a page without a body reads nothing', async () => {
  const { page, tabId } = await band.openPage('/frames.html');
  const toolbar = await band.openToolbar(tabId);
  const before = band.sent('speak').length;
  await toolbar.click('#speak');
  await sleep(1000);
  assert.equal(band.sent('speak').length, before);
  assert.equal(await toolbar.isHidden('#message'), true);
  await toolbar.close();
  await page.close();
});

test('Pause twice with nothing spoken leaves the engine as it was', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  const before = band.sent('pause').length;
  await toolbar.click('#pause');
  await waitFor('paused', async () => (await toolbar.getAttribute('#pause', 'aria-pressed')) === 'true');
  await toolbar.click('#pause');
  await waitFor('resumed', async () => (await toolbar.getAttribute('#pause', 'aria-pressed')) === 'false');
  const pauses = band.sent('pause').slice(before).map((p) => p.id);
  assert.equal(pauses.length, 2);
  const replies = pauses.map((id) => band.answered('state').find((s) => s.re === id));
  assert.deepEqual(replies.map((s) => [s.speaking, s.paused]), [[false, true], [false, false]]);
  // The engine speaks as before.
  await toolbar.click('#speak');
  await waitFor('words again', () => band.answered('word').some((w) => w.re === band.sent('speak').at(-1).id));
  await toolbar.click('#stop');
  await waitFor('stopped', async () => (await speaking(toolbar)) === 'false');
  await toolbar.close();
  await page.close();
});

// The reported words, as text of what was sent.
function reportedWords() {
  const speak = band.sent('speak').at(-1);
  return band.answered('word').filter((w) => w.re === speak.id)
    .map((w) => speak.text.slice(w.start, w.start + w.length));
}

test('the word light follows the words lumbra reports, across markup, and on a selection', async () => {
  const { page, tabId } = await band.openPage('/article.html');
  const toolbar = await band.openToolbar(tabId);
  await watchLight(page);
  await toolbar.click('#speak');
  await waitFor('speech start', async () => (await speaking(toolbar)) === 'true');
  await waitFor('speech end', async () => (await speaking(toolbar)) === 'false', { timeout: 30000 });
  const reported = reportedWords();
  const lit = await page.evaluate(() => window.__lit);
  const fold = (w) => w.toLowerCase().replace(/\s+/g, '');
  assert.ok(reported.length >= 10, `reported ${reported.join(' ')}`);
  assert.deepEqual(lit.map(fold), reported.map(fold).filter((w, i, all) => i === 0 || w !== all[i - 1]));
  assert.ok(lit.includes('Zürich') && lit.includes('café') && lit.includes('bold') && lit.includes('link'));
  // The light goes when speech ends.
  await waitFor('light removed', () => page.evaluate(() => !CSS.highlights.has('lumbra-word')));

  await page.evaluate(() => {
    const p = document.querySelector('p');
    getSelection().setBaseAndExtent(p.querySelector('b').firstChild, 0, p.lastChild, 10);
    window.__lit = [];
  });
  await toolbar.click('#speak');
  await waitFor('selection start', async () => (await speaking(toolbar)) === 'true');
  await waitFor('selection end', async () => (await speaking(toolbar)) === 'false', { timeout: 30000 });
  const selectionWords = reportedWords();
  assert.equal(band.sent('speak').at(-1).text, 'bold words and a link,\nthen a Zür');
  assert.deepEqual((await page.evaluate(() => window.__lit)).map(fold),
    selectionWords.map(fold).filter((w, i, all) => i === 0 || w !== all[i - 1]));
  await toolbar.close();
  await page.close();
});

test('speech goes on when the tool bar closes; a closed tab does not stop it', async () => {
  const { page, tabId } = await band.openPage('/long.html');
  const toolbar = await band.openToolbar(tabId);
  await toolbar.click('#speak');
  await waitFor('speaking', async () => (await speaking(toolbar)) === 'true');
  await toolbar.close();
  await page.close();
  const words = band.answered('word').length;
  await waitFor('more words', () => band.answered('word').length > words + 2);
  const other = await band.openPage('/article.html');
  const again = await band.openToolbar(other.tabId);
  assert.equal(await speaking(again), 'true');
  await again.click('#stop');
  await waitFor('stopped', async () => (await speaking(again)) === 'false');
  await again.close();
  await other.page.close();
});

test('lumbra dying while it speaks: a message, no stuck tool bar, the next Speak starts it again', async () => {
  const { page, tabId } = await band.openPage('/long.html');
  const toolbar = await band.openToolbar(tabId);
  await toolbar.click('#speak');
  await waitFor('speaking', async () => (await speaking(toolbar)) === 'true');
  const pids = band.hostPids();
  assert.equal(pids.length, 1);
  band.killHost(pids[0]);
  await waitFor('message', () => toolbar.isVisible('#message'));
  assert.match(await toolbar.textContent('#message-text'), /stopped/);
  assert.equal(await speaking(toolbar), 'false');
  await waitFor('light removed', () => page.evaluate(() => !CSS.highlights.has('lumbra-word')));
  await toolbar.click('#message-close');
  await toolbar.click('#speak');
  await waitFor('speaking again', async () => (await speaking(toolbar)) === 'true');
  await toolbar.click('#stop');
  await waitFor('stopped', async () => (await speaking(toolbar)) === 'false');
  await toolbar.close();
  await page.close();
});
