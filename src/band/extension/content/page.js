// The band's side in the page (isolated world): reads the text to speak and
// lights the word being spoken with the CSS Custom Highlight API, which
// leaves the page's DOM untouched. Loaded after lib/textMap.js; loading it
// again keeps the first instance.
(function () {
  'use strict';
  if (globalThis.lumbraPage) return;

  const HighlightName = 'lumbra-word';
  const Skipped = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TEXTAREA', 'SELECT',
    'OPTION', 'IFRAME', 'OBJECT', 'SVG', 'CANVAS', 'VIDEO', 'AUDIO']);
  // Pages larger than this are read but not lit: the index would cost more
  // than the reading is worth.
  const MaxIndexedChars = 8 * 1024 * 1024;

  let reading = null; // { text, root, range, map }

  // The selection when there is one, otherwise the body's text; a document
  // without a body (a frame set, an XML file) gives null.
  function read() {
    const selection = getSelection();
    if (selection && selection.type === 'Range') {
      const text = selection.toString();
      if (text) {
        const range = selection.getRangeAt(0).cloneRange();
        reading = { text, root: range.commonAncestorContainer, range, map: null };
        return { text, selection: true, title: document.title };
      }
    }
    // Only an HTML document has a body to read: an XML file shown by the
    // browser's viewer has one of the viewer's making, a frame set has
    // <frameset>.
    const body = document.body;
    const html = document.contentType === 'text/html' || document.contentType === 'application/xhtml+xml';
    if (!html || !body || body.localName !== 'body') {
      reading = null;
      return { text: null, selection: false, title: document.title };
    }
    const text = body.innerText;
    reading = { text, root: body, range: null, map: null };
    return { text, selection: false, title: document.title };
  }

  function rendered(element, cache) {
    let known = cache.get(element);
    if (known !== undefined) return known;
    if (Skipped.has(element.nodeName.toUpperCase())) known = false;
    else if (element.checkVisibility) known = element.checkVisibility({ visibilityProperty: true });
    else known = element.getClientRects().length > 0;
    cache.set(element, known);
    return known;
  }

  function collectPieces(root, range) {
    const pieces = [];
    const cache = new Map();
    const start = root.nodeType === Node.TEXT_NODE ? root.parentNode : root;
    const walker = document.createTreeWalker(start, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (range && !range.intersectsNode(node)) continue;
      const parent = node.parentElement;
      if (!parent || !rendered(parent, cache)) continue;
      let from = 0;
      let to = node.data.length;
      if (range && node === range.startContainer) from = range.startOffset;
      if (range && node === range.endContainer) to = range.endOffset;
      if (to > from) pieces.push({ node, text: node.data, from, to });
    }
    return pieces;
  }

  function mapFor(current) {
    if (!current.map) {
      if (current.text.length > MaxIndexedChars) return null;
      current.map = new globalThis.LumbraTextMap.TextMap(current.text,
        collectPieces(current.root, current.range));
    }
    return current.map;
  }

  function scrollIntoViewIfNeeded(range) {
    const rect = range.getBoundingClientRect();
    const outside = rect.top < 0 || rect.bottom > innerHeight || rect.left < 0 || rect.right > innerWidth;
    if (!outside) return;
    const element = range.startContainer.parentElement;
    element?.scrollIntoView({ block: 'center', inline: 'nearest', behavior: 'instant' });
  }

  // Lights the word at start/length of the text last read; false when it
  // could not be found on the page.
  function word(start, length) {
    if (!reading || !globalThis.CSS?.highlights) return false;
    const map = mapFor(reading);
    const found = map?.locate(start, length);
    if (!found) {
      CSS.highlights.delete(HighlightName);
      return false;
    }
    const pieces = map.index.pieces;
    const range = document.createRange();
    try {
      range.setStart(pieces[found.startPiece].node, found.startOffset);
      range.setEnd(pieces[found.endPiece].node, found.endOffset);
    } catch {
      // The page changed under the reading: the node is shorter now.
      CSS.highlights.delete(HighlightName);
      return false;
    }
    CSS.highlights.set(HighlightName, new Highlight(range));
    scrollIntoViewIfNeeded(range);
    return true;
  }

  function clear() {
    globalThis.CSS?.highlights?.delete(HighlightName);
  }

  function end() {
    clear();
    reading = null;
  }

  globalThis.lumbraPage = { read, word, clear, end };

  chrome.runtime.onMessage.addListener((message, sender, reply) => {
    if (sender.id !== chrome.runtime.id || !message || typeof message.lumbra !== 'string') return;
    if (message.lumbra === 'word') reply(word(message.start, message.length));
    else if (message.lumbra === 'end') reply(end());
  });
})();
