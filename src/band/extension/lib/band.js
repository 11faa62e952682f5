// The band's commands, run in the service worker so that speech and
// rendering go on when the tool bar closes. One routing table takes the
// command ids of the tool bar and its menus to their handlers; any other id
// (0 from a dismissed menu) does nothing.
import { Command, Format } from './commands.js';
import { Text, fill } from './texts.js';
import { HostError } from './hostConnection.js';
import { PageError, readPage, prepareHighlight, lightWord, endHighlight } from './pageAccess.js';
import { saveFile } from './fileTransfer.js';

// What the browser lets an extension hand to its host in one message.
const MaxRequestBytes = 64 * 1024 * 1024;

// The UTF-8 size of a string as a JSON string: escapes take two bytes (six
// for other control characters and lone surrogate halves), a surrogate
// pair four.
export function jsonBytes(text) {
  let bytes = 2;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 0x22 || c === 0x5c || c === 8 || c === 9 || c === 10 || c === 12 || c === 13) bytes += 2;
    else if (c < 0x20) bytes += 6;
    else if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length &&
             text.charCodeAt(i + 1) >= 0xdc00 && text.charCodeAt(i + 1) <= 0xdfff) {
      bytes += 4;
      ++i;
    } else if (c >= 0xd800 && c <= 0xdfff) bytes += 6; // a lone half: escaped
    else bytes += 3;
  }
  return bytes;
}

export class Band {
  constructor({ host, messages, dialogs, settings }) {
    this.host = host;
    this.messages = messages;
    this.dialogs = dialogs;
    this.settings = settings; // async () => options
    this.voices = null; // { voices: [{label, kind}], selected }
    this.state = { speaking: false, paused: false, engineKind: 0 };
    this.speech = null; // { tabId, lit } while the band reads a page
    this.rendering = null; // { windowId, format, percent }
    this.routes = new Map([
      [Command.Speak, (c) => this.speak(c.tabId)],
      [Command.SpeakText, (c) => this.speak(c.tabId)],
      [Command.Pause, () => this.pause()],
      [Command.Stop, () => this.stop()],
      [Command.SpeakMp3, (c) => this.speakToFile(c.tabId, Format.Mp3)],
      [Command.SpeakWav, (c) => this.speakToFile(c.tabId, Format.Wav)],
      [Command.HomePage, (c) => this.homePage(c.tabId)],
      [Command.LaunchMain, (c) => this.launchMain(c.tabId)],
      [Command.Help, () => this.help()],
      [Command.About, () => this.about()],
    ]);
  }

  // Starts the command; its later failures reach the user as messages.
  dispatch(command, context = {}) {
    const handler = this.routes.get(Number(command));
    if (!handler) return false;
    handler(context).catch((error) => this.report(error));
    return true;
  }

  // ---- tool bar state -------------------------------------------------

  snapshot() {
    return {
      voices: this.voices?.voices ?? [],
      selected: this.voices?.selected ?? -1,
      ...this.state,
      rendering: this.rendering !== null,
      hostOpen: this.host.isOpen,
    };
  }

  publish() {
    this.messages.broadcast({ type: 'state', state: this.snapshot() });
  }

  async loadVoices() {
    try {
      this.voices = await this.host.request({ type: 'getVoices' });
    } catch (error) {
      this.report(error);
    }
    return this.snapshot();
  }

  async setVoice(label) {
    try {
      this.voices = await this.host.request({ type: 'setVoice', label: String(label) });
    } catch (error) {
      this.report(error);
    }
    this.publish();
    return this.snapshot();
  }

  // ---- host events ------------------------------------------------------

  hostMessage(message) {
    switch (message.type) {
      case 'state':
        this.state = {
          speaking: Boolean(message.speaking),
          paused: Boolean(message.paused),
          engineKind: message.engineKind ?? this.state.engineKind,
        };
        this.publish();
        break;
      case 'word':
        if (this.speech?.lit) lightWord(this.speech.tabId, message.start, message.length);
        break;
      case 'message':
        this.messages.show(message.text, { kind: message.kind, caption: message.caption });
        break;
      case 'error':
        this.messages.show(fill(Text.hostRefused, { reason: message.text || message.code }), {
          kind: 'error',
        });
        break;
      default:
        break;
    }
  }

  hostLost(error) {
    this.report(error);
    this.state = { ...this.state, speaking: false, paused: false };
    this.endSpeech();
    this.publish();
  }

  tabClosed(tabId) {
    if (this.speech?.tabId === tabId) this.speech.lit = false;
  }

  // ---- commands -------------------------------------------------------

  async speak(tabId) {
    const page = await this.pageText(tabId);
    if (!page || page.text === null || !this.fits(page.text)) return;
    // An empty page speaks nothing, but what was spoken stops.
    if (page.text === '') return this.stop();
    await this.endSpeech();
    const session = { tabId, lit: false };
    this.speech = session;
    session.lit = await prepareHighlight(tabId);
    try {
      await this.host.request({ type: 'speak', text: page.text }, (m) => this.hostMessage(m));
    } catch (error) {
      this.report(error);
    } finally {
      if (this.speech === session) await this.endSpeech();
    }
  }

  async pause() {
    await this.host.request({ type: 'pause' }, (m) => this.hostMessage(m));
  }

  async stop() {
    await this.endSpeech();
    // Nothing can be playing without a host: do not start one to stop it.
    if (!this.host.isOpen) return;
    await this.host.request({ type: 'stop' }, (m) => this.hostMessage(m));
  }

  async speakToFile(tabId, format) {
    let tab;
    try {
      tab = await chrome.tabs.get(tabId);
    } catch {
      return; // no page, no command
    }
    const title = tab.title ?? '';
    const output = await this.dialogs.ask('output.html', { format, title }, { width: 460, height: 400 });
    if (!output) return;
    const page = await this.pageText(tabId);
    if (!page?.text || !this.fits(page.text)) return;
    const chosenFormat = output.format === Format.Mp3 ? Format.Mp3 : Format.Wav;
    const waiting = await this.showWaiting(chosenFormat);
    const file = { name: null, chunks: [] };
    try {
      const done = await this.host.request(
        { type: 'render', text: page.text, title, format: chosenFormat, output },
        (m) => this.renderMessage(m, file),
      );
      if (done.ok && file.name) await saveFile(file);
    } catch (error) {
      this.report(error);
    } finally {
      await this.closeWaiting(waiting);
    }
  }

  renderMessage(message, file) {
    if (message.type === 'progress') {
      this.rendering.percent = Math.max(0, Math.min(100, Number(message.percent) || 0));
      this.messages.broadcastWaiting({ type: 'progress', percent: this.rendering.percent });
    } else if (message.type === 'fileData') {
      file.name = String(message.fileName || 'lumbra');
      file.chunks[Number(message.seq)] = String(message.data || '');
    } else {
      this.hostMessage(message);
    }
  }

  async showWaiting(format) {
    this.rendering = { format, percent: 0, windowId: null };
    this.publish();
    this.rendering.windowId = await this.dialogs
      .open('waiting.html', { format }, { width: 380, height: 150 })
      .catch(() => null);
    return this.rendering;
  }

  async closeWaiting(waiting) {
    if (waiting.windowId !== null) await this.dialogs.close(waiting.windowId);
    if (this.rendering === waiting) this.rendering = null;
    this.publish();
  }

  async homePage(tabId) {
    const { homePage } = await this.settings();
    if (tabId !== undefined) await chrome.tabs.update(tabId, { url: homePage });
    else await chrome.tabs.create({ url: homePage });
  }

  async launchMain(tabId) {
    const page = await this.pageText(tabId);
    if (!page || !this.fits(page.text ?? '')) return;
    await this.host.request({ type: 'launchMain', text: page.text ?? '' }, (m) => this.hostMessage(m));
  }

  async help() {
    await chrome.tabs.create({ url: chrome.runtime.getURL('help/index.html') });
  }

  async about() {
    await this.dialogs.open('about.html', {}, { width: 440, height: 240 });
  }

  // ---- helpers ----------------------------------------------------------

  async pageText(tabId) {
    try {
      return await readPage(tabId);
    } catch (error) {
      this.report(error);
      return null;
    }
  }

  fits(text) {
    const bytes = jsonBytes(text) + 1024;
    if (bytes <= MaxRequestBytes) return true;
    this.messages.show(
      fill(Text.pageTooLarge, { size: Math.round(bytes / 1048576), limit: MaxRequestBytes / 1048576 }),
      { kind: 'error' },
    );
    return false;
  }

  async endSpeech() {
    const speech = this.speech;
    this.speech = null;
    if (speech) await endHighlight(speech.tabId);
  }

  describe(error) {
    if (error instanceof HostError) {
      const templates = { missing: Text.hostMissing, died: Text.hostDied, silent: Text.hostSilent };
      return fill(templates[error.kind] ?? Text.hostRefused, { reason: error.message });
    }
    if (error instanceof PageError) return fill(Text.pageUnreadable, { reason: error.message });
    return String(error?.message ?? error);
  }

  report(error) {
    if (error instanceof HostError && error.kind === 'notReady') return;
    this.messages.show(this.describe(error), { kind: 'error', caption: 'Lumbra' });
  }
}
