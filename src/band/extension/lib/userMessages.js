// Messages for the user: shown in every open tool bar (the popup, or the
// popup opened as a page), or as a browser notification when none is open,
// so that a message of a command that outlived its popup is not lost.
export class UserMessages {
  constructor() {
    this.toolbars = new Set();
    this.waitingPages = new Set();
    this.recent = []; // the last few, for a tool bar that opens later
  }

  attach(port) {
    this.toolbars.add(port);
    port.onDisconnect.addListener(() => this.toolbars.delete(port));
  }

  attachWaiting(port) {
    this.waitingPages.add(port);
    port.onDisconnect.addListener(() => this.waitingPages.delete(port));
  }

  broadcast(message, ports = this.toolbars) {
    for (const port of ports) {
      try {
        port.postMessage(message);
      } catch {
        ports.delete(port);
      }
    }
  }

  broadcastWaiting(message) {
    this.broadcast(message, this.waitingPages);
  }

  show(text, { kind = 'info', caption = '' } = {}) {
    const message = { type: 'message', text, kind, caption, time: Date.now() };
    this.recent.push(message);
    if (this.recent.length > 10) this.recent.shift();
    if (this.toolbars.size > 0) {
      this.broadcast(message);
      return;
    }
    chrome.notifications.create({
      type: 'basic',
      iconUrl: chrome.runtime.getURL('icons/lumbra-128.png'),
      title: caption || 'Lumbra',
      message: text.replace(/\s*\r?\n\s*/g, ' '),
      priority: kind === 'error' ? 2 : 0,
    });
  }
}
