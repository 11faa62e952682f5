// One native-messaging port to lumbra, opened on first use and kept open
// while the band works (closing it ends the host and with it any speech).
// Requests carry an "id"; every host message that a request causes carries
// it back as "re" and goes to that request's listener until its last
// message arrives.

export const HostName = 'com.varrow.lumbra';
export const ProtocolVersion = 1;

// The replies that end a request, by request type. Speech ends with a
// "state" that says it no longer speaks; its listener stays until then.
const FinalReply = Object.freeze({
  hello: ['hello'],
  setProtectedMode: ['hello'],
  getVoices: ['voices'],
  setVoice: ['voices'],
  pause: ['state', 'done'],
  stop: ['state', 'done'],
  getOutput: ['output'],
  setOutput: ['done'],
  render: ['done'],
  launchMain: ['done'],
  ping: ['pong'],
});

// How long a request may wait for its reply before the host counts as
// silent. Rendering reports progress and launching waits for voxdesk up to
// 20 s on the host's side, so they get more room.
// In protected mode the host finds or starts voxdesk (up to 20 s) before
// it says hello.
const ReplyTimeoutMs = Object.freeze({
  render: 0,
  launchMain: 45000,
  hello: 45000,
  setProtectedMode: 45000,
  speak: 45000,
});
const DefaultTimeoutMs = 15000;
// With nothing spoken or rendered, the port is closed after this long.
const IdleCloseMs = 5 * 60 * 1000;

export class HostError extends Error {
  constructor(kind, reason, code) {
    super(reason);
    // 'missing' (could not start), 'died', 'silent', 'refused', 'notReady'
    // (protected mode without voxdesk; the host said so already)
    this.kind = kind;
    this.code = code;
  }
}

export class HostConnection {
  constructor({ connectNative, protectedMode, onEvent, onDisconnect }) {
    this.connectNative = connectNative;
    this.protectedMode = protectedMode; // async () => bool
    this.onEvent = onEvent; // host messages that belong to no open request
    this.onDisconnect = onDisconnect; // (HostError) when an open port goes
    this.port = null;
    this.ready = null;
    this.nextId = 1;
    this.pending = new Map();
    this.idleTimer = null;
    this.hello = null;
  }

  // Sends a request; resolves with its final reply. listener(message) sees
  // every message of the request, the final one included.
  async request(message, listener = () => {}) {
    await this.open();
    return this.send(message, listener);
  }

  open() {
    if (!this.ready) this.ready = this.connect();
    return this.ready;
  }

  async connect() {
    let port;
    try {
      port = this.connectNative(HostName);
    } catch (error) {
      this.ready = null;
      throw new HostError('missing', error.message);
    }
    this.port = port;
    port.onMessage.addListener((message) => this.receive(message));
    port.onDisconnect.addListener(() => this.lost(port));
    try {
      const protectedMode = await this.protectedMode();
      // A host that cannot be started closes the port at once.
      if (port.failure) throw port.failure;
      // Messages before the hello (voxdesk did not run) are the user's.
      const hello = await this.send({ type: 'hello', v: ProtocolVersion, protectedMode }, (m) => {
        if (m.type !== 'hello') this.onEvent(m);
      });
      if (hello.ready === false) throw new HostError('notReady', 'The band is not ready.');
      this.hello = hello;
    } catch (error) {
      this.close();
      throw error;
    }
    return this.hello;
  }

  send(message, listener = () => {}) {
    const port = this.port;
    if (!port) return Promise.reject(new HostError('died', 'The connection is closed.'));
    const id = this.nextId++;
    if (message.type === 'speak') this.supersede('speak');
    return new Promise((resolve, reject) => {
      const finals = FinalReply[message.type] || ['done'];
      const entry = { type: message.type, finals, listener, resolve, reject, timer: null };
      const timeout = ReplyTimeoutMs[message.type] ?? DefaultTimeoutMs;
      if (timeout > 0) {
        entry.timer = setTimeout(() => {
          this.finish(id);
          reject(new HostError('silent', 'No answer.'));
        }, timeout);
      }
      this.pending.set(id, entry);
      this.touch();
      try {
        port.postMessage({ ...message, id });
      } catch (error) {
        this.finish(id);
        reject(new HostError('refused', error.message));
      }
    });
  }

  receive(message) {
    if (!message || typeof message !== 'object') return;
    const entry = this.pending.get(message.re);
    if (!entry) {
      this.onEvent(message);
      return;
    }
    if (entry.timer && message.type !== 'error') {
      // The host took the request: later messages may be far apart.
      clearTimeout(entry.timer);
      entry.timer = null;
    }
    try {
      entry.listener(message);
    } finally {
      if (message.type === 'error') {
        this.finish(message.re);
        entry.reject(new HostError('refused', message.text || message.code, message.code));
      } else if (this.isFinal(entry, message)) {
        this.finish(message.re);
        entry.resolve(message);
      }
    }
  }

  // Speech ends with a "state" that no longer speaks, after one that did
  // (the stop of the speech before may be reported under the new request)
  // or after a message (the engine refused the text).
  isFinal(entry, message) {
    if (entry.type !== 'speak') return entry.finals.includes(message.type);
    if (message.type === 'done') return true;
    if (message.type === 'message') entry.refused = true;
    if (message.type !== 'state') return false;
    if (message.speaking) {
      entry.started = true;
      return false;
    }
    return Boolean(entry.started || entry.refused);
  }

  // A new speech ends the requests of the speech before it.
  supersede(type) {
    for (const [id, entry] of this.pending) {
      if (entry.type !== type) continue;
      this.finish(id);
      entry.resolve({ type: 'done', re: id, ok: true, superseded: true });
    }
  }

  finish(id) {
    const entry = this.pending.get(id);
    if (entry?.timer) clearTimeout(entry.timer);
    this.pending.delete(id);
    this.touch();
  }

  // The idle clock runs only while no request is open.
  touch() {
    clearTimeout(this.idleTimer);
    if (this.pending.size === 0 && this.port) {
      this.idleTimer = setTimeout(() => this.close(), IdleCloseMs);
    }
  }

  lost(port) {
    if (port !== this.port) return;
    const reason = globalThis.chrome?.runtime?.lastError?.message || 'Native host has exited.';
    const wasOpen = this.hello !== null;
    port.failure = new HostError(wasOpen ? 'died' : 'missing', reason);
    this.reset(port.failure);
    if (wasOpen) this.onDisconnect(new HostError('died', reason));
  }

  close() {
    const port = this.port;
    this.reset(new HostError('died', 'The connection was closed.'));
    try {
      port?.disconnect();
    } catch {
      // already gone
    }
  }

  reset(error) {
    clearTimeout(this.idleTimer);
    this.port = null;
    this.ready = null;
    this.hello = null;
    const entries = [...this.pending.values()];
    this.pending.clear();
    for (const entry of entries) {
      if (entry.timer) clearTimeout(entry.timer);
      entry.reject(error);
    }
  }

  get isOpen() {
    return this.port !== null;
  }
}
