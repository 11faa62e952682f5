// The band's service worker: owns the port to lumbra, runs the commands of
// the tool bar, the context menu and the band's pages, and carries the
// host's word positions to the page being read.
import { Command } from './lib/commands.js';
import { HostConnection } from './lib/hostConnection.js';
import { UserMessages } from './lib/userMessages.js';
import { Dialogs } from './lib/dialogs.js';
import { Band } from './lib/band.js';
import { loadSettings } from './lib/settings.js';

const ContextMenuId = 'lumbra-speak-text';

const messages = new UserMessages();
const dialogs = new Dialogs();
let band = null;

const host = new HostConnection({
  connectNative: (name) => chrome.runtime.connectNative(name),
  protectedMode: async () => (await loadSettings()).protectedMode,
  onEvent: (message) => band.hostMessage(message),
  onDisconnect: (error) => band.hostLost(error),
});
band = new Band({ host, messages, dialogs, settings: loadSettings });

// Requests of the band's own pages, by name. Each answers with a value (or
// a promise of one) for the page.
const pageRequests = {
  command: (m) => band.dispatch(m.command, { tabId: m.tabId }),
  state: () => band.loadVoices(),
  setVoice: (m) => band.setVoice(m.label),
  getOutput: (m) => host.request({ type: 'getOutput', title: String(m.title ?? '') }),
  outputChosen: (m) => dialogs.answer(m.session, m.output),
  outputCancelled: (m) => dialogs.answer(m.session, null),
  recentMessages: () => messages.recent,
};

function fromOwnPage(sender) {
  return sender.id === chrome.runtime.id && sender.url?.startsWith(chrome.runtime.getURL(''));
}

chrome.runtime.onMessage.addListener((message, sender, reply) => {
  if (!fromOwnPage(sender) || !message || typeof message.band !== 'string') return false;
  const handler = pageRequests[message.band];
  if (!handler) return false;
  Promise.resolve()
    .then(() => handler(message))
    .then((value) => reply({ ok: true, value }))
    .catch((error) => {
      band.report(error);
      reply({ ok: false, error: band.describe(error) });
    });
  return true;
});

chrome.runtime.onConnect.addListener((port) => {
  if (!fromOwnPage(port.sender)) return port.disconnect();
  if (port.name === 'toolbar') {
    messages.attach(port);
    port.postMessage({ type: 'state', state: band.snapshot() });
  } else if (port.name === 'waiting') {
    messages.attachWaiting(port);
    port.postMessage({ type: 'progress', percent: band.rendering?.percent ?? 0 });
  }
});

chrome.storage.onChanged.addListener((changes, area) => {
  if (area !== 'local' || !('protectedMode' in changes) || !host.isOpen) return;
  host
    .request({ type: 'setProtectedMode', protectedMode: Boolean(changes.protectedMode.newValue) })
    .then(() => band.loadVoices())
    .catch((error) => band.report(error));
});

chrome.tabs.onRemoved.addListener((tabId) => band.tabClosed(tabId));

chrome.runtime.onInstalled.addListener(() => {
  chrome.contextMenus.create({ id: ContextMenuId, title: 'Speak Text', contexts: ['page', 'selection'] },
    () => void chrome.runtime.lastError);
});

chrome.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === ContextMenuId && tab?.id !== undefined) {
    band.dispatch(Command.SpeakText, { tabId: tab.id });
  }
});

// For tests and the keyboard: the worker's band, reachable from DevTools.
globalThis.lumbraBand = band;
