// The band's dialogs are small extension windows: the output settings page
// (modal for its command: the command waits for OK, Cancel or the window's
// close box), the waiting page and the About page.
export class Dialogs {
  constructor() {
    this.waiting = new Map(); // session -> { resolve, windowId }
    this.nextSession = 1;
    chrome.windows.onRemoved.addListener((windowId) => this.windowClosed(windowId));
  }

  async open(page, params, { width, height }) {
    const url = chrome.runtime.getURL(`${page}?${new URLSearchParams(params)}`);
    const created = await chrome.windows.create({ url, type: 'popup', width, height, focused: true });
    return created.id;
  }

  // Resolves with the page's answer, or null when it was closed without one.
  async ask(page, params, size) {
    const session = this.nextSession++;
    const answer = new Promise((resolve) => this.waiting.set(session, { resolve, windowId: null }));
    const windowId = await this.open(page, { ...params, session }, size);
    const entry = this.waiting.get(session);
    if (entry) entry.windowId = windowId;
    return answer;
  }

  answer(session, value) {
    const entry = this.waiting.get(Number(session));
    if (!entry) return false;
    this.waiting.delete(Number(session));
    entry.resolve(value);
    if (entry.windowId !== null) this.close(entry.windowId);
    return true;
  }

  windowClosed(windowId) {
    for (const [session, entry] of this.waiting) {
      if (entry.windowId === windowId) {
        this.waiting.delete(session);
        entry.resolve(null);
      }
    }
  }

  close(windowId) {
    return chrome.windows.remove(windowId).catch(() => {});
  }
}
