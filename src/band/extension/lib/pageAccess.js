// Reaches into a tab: the page's text (GetPageText), and the word light.
const PageScripts = ['lib/textMap.js', 'content/page.js'];
const HighlightCss = '::highlight(lumbra-word) { background-color: #ffd84d; color: #000; }';

export class PageError extends Error {}

async function inject(tabId) {
  try {
    await chrome.scripting.executeScript({ target: { tabId }, files: PageScripts });
  } catch (error) {
    throw new PageError(error.message);
  }
}

// { text, selection, title }; text is null for a page without a body.
export async function readPage(tabId) {
  await inject(tabId);
  let results;
  try {
    results = await chrome.scripting.executeScript({
      target: { tabId },
      func: () => globalThis.lumbraPage.read(),
    });
  } catch (error) {
    throw new PageError(error.message);
  }
  const result = results?.[0]?.result;
  if (!result) throw new PageError('The page gave no answer.');
  return result;
}

export async function prepareHighlight(tabId) {
  try {
    await chrome.scripting.insertCSS({ target: { tabId }, css: HighlightCss, origin: 'USER' });
    return true;
  } catch {
    return false;
  }
}

export function lightWord(tabId, start, length) {
  return chrome.tabs
    .sendMessage(tabId, { lumbra: 'word', start, length }, { frameId: 0 })
    .catch(() => false);
}

export function endHighlight(tabId) {
  return chrome.tabs.sendMessage(tabId, { lumbra: 'end' }, { frameId: 0 }).catch(() => false);
}
