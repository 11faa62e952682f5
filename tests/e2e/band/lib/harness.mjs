// Starts Debian's Chromium with the band's extension, a fresh profile and
// home in a temporary folder, local pages served from 127.0.0.1, and
// optionally lumbra registered into the profile (behind a recorder that
// keeps every message the browser sends it).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const bin = process.env.TW_BIN;
const tools = process.env.TW_NODE_TOOLS;
if (!bin || !tools) throw new Error('TW_BIN and TW_NODE_TOOLS must be set (ctest sets them)');
const require = createRequire(path.join(tools, 'node_modules', 'noop.js'));
const { chromium } = require('playwright-core');

export const ExtensionDir = path.join(bin, 'extension');
export const ExtensionId = fs.readFileSync(
  path.join(process.env.TW_SOURCE, 'src/band/extension/EXTENSION_ID'), 'utf8').trim();
export const HostName = 'com.varrow.lumbra';
export const Lumbra = path.join(bin, 'lumbra');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, probe, { timeout = 15000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    last = await probe();
    if (last) return last;
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

// Pages by path; a value is HTML text or { type, body }.
function serve(pages) {
  const server = http.createServer((request, response) => {
    const page = pages[new URL(request.url, 'http://x').pathname];
    if (page === undefined) {
      response.writeHead(404).end();
      return;
    }
    const { type = 'text/html; charset=utf-8', body } = typeof page === 'string' ? { body: page } : page;
    response.writeHead(200, { 'content-type': type }).end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The native-messaging manifest lumbra wrote, pointed at a recorder that
// keeps both directions of the conversation in two logs and passes every
// byte on unchanged.
function recordHost(profile, dir) {
  const manifestPath = path.join(profile, 'NativeMessagingHosts', `${HostName}.json`);
  const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));
  const log = { toHost: path.join(dir, 'to-lumbra.bin'), fromHost: path.join(dir, 'from-lumbra.bin') };
  const recorder = path.join(dir, 'lumbra-recorder');
  fs.writeFileSync(recorder,
    `#!/bin/sh\ntee -a '${log.toHost}' | '${manifest.path}' "$@" | tee -a '${log.fromHost}'\n`,
    { mode: 0o755 });
  manifest.path = recorder;
  fs.writeFileSync(manifestPath, JSON.stringify(manifest));
  return log;
}

// Messages recorded by the recorder, in order.
export function recordedMessages(log) {
  if (!fs.existsSync(log)) return [];
  const data = fs.readFileSync(log);
  const out = [];
  for (let at = 0; at + 4 <= data.length;) {
    const length = data.readUInt32LE(at);
    if (at + 4 + length > data.length) break;
    out.push(JSON.parse(data.subarray(at + 4, at + 4 + length).toString('utf8')));
    at += 4 + length;
  }
  return out;
}

export async function startBand({ pages = {}, host = 'registered', hostEnv = {}, headless = true } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tw-band-'));
  const home = path.join(dir, 'home');
  const profile = path.join(dir, 'profile');
  const runtime = path.join(dir, 'run');
  for (const d of [home, profile, runtime, path.join(home, 'Documents'), path.join(home, '.config')]) {
    fs.mkdirSync(d, { recursive: true, mode: 0o700 });
  }
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_RUNTIME_DIR: runtime,
    XDG_DOCUMENTS_DIR: path.join(home, 'Documents'),
    SDL_AUDIODRIVER: process.env.SDL_AUDIODRIVER ?? 'dummy',
    ...hostEnv,
  };
  let log = null;
  if (host === 'registered') {
    execFileSync(Lumbra, ['--register', '--user-data-dir', profile], { env: { ...process.env, ...env } });
    log = recordHost(profile, dir);
  }
  const server = await serve(pages);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const args = [
    '--no-sandbox', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', '--disable-gpu',
    `--disable-extensions-except=${ExtensionDir}`, `--load-extension=${ExtensionDir}`,
  ];
  if (headless) args.push('--headless=new');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: false,
    args,
    env: { ...process.env, ...env },
    viewport: { width: 1000, height: 700 },
  });
  const worker = context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker', { timeout: 20000 }));
  const band = new BandSession({ dir, home, profile, env, context, worker, server, origin, log });
  return band;
}

export class BandSession {
  constructor(fields) {
    Object.assign(this, fields);
  }

  url(pathname) {
    return this.origin + pathname;
  }

  // Each page gets its own address, so that its tab is found by it.
  async openPage(pathname) {
    const page = await this.context.newPage();
    this.pageCount = (this.pageCount ?? 0) + 1;
    await page.goto(`${this.url(pathname)}?page=${this.pageCount}`);
    const tabId = await this.tabIdOf(page.url());
    return { page, tabId };
  }

  tabIdOf(url) {
    return this.worker.evaluate(async (u) => (await chrome.tabs.query({ url: u }))[0]?.id, url);
  }

  // The tool bar opened as a page acting on tabId, in a window of its own
  // as the real popup is, so that the page stays the visible tab of its
  // window (a hidden tab's timers and frames are throttled).
  async openToolbar(tabId) {
    const url = `chrome-extension://${ExtensionId}/popup.html?tab=${tabId}`;
    const opened = this.context.waitForEvent('page', { predicate: (p) => p.url() === url });
    await this.worker.evaluate((u) => chrome.windows.create({ url: u, type: 'popup', width: 440, height: 200 }), url);
    const toolbar = await opened;
    await toolbar.waitForSelector('body[data-ready="true"]');
    return toolbar;
  }

  // The band's next extension window (output, waiting, about page).
  waitForWindow(file, timeout = 15000) {
    const match = (p) => p.url().startsWith(`chrome-extension://${ExtensionId}/${file}`);
    const open = this.context.pages().find(match);
    if (open) return Promise.resolve(open);
    return this.context.waitForEvent('page', { predicate: match, timeout });
  }

  // What the browser sent lumbra, and what lumbra answered, so far.
  sent(type) {
    return recordedMessages(this.log.toHost).filter((m) => !type || m.type === type);
  }

  answered(type) {
    return recordedMessages(this.log.fromHost).filter((m) => !type || m.type === type);
  }

  // The process the browser started for its host (the recorder around
  // lumbra) and everything it started: as if the host died.
  killHost(pid) {
    const parentOf = (p) => {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    };
    const recorder = parentOf(pid);
    for (const entry of fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e))) {
      try {
        if (parentOf(entry) === recorder) process.kill(Number(entry), 'SIGKILL');
      } catch {
        // gone
      }
    }
    try {
      process.kill(recorder, 'SIGKILL');
    } catch {
      // it ended with its child
    }
  }

  hostPids() {
    return this.pidsOf('lumbra');
  }

  // Processes of this session's programs (found by their home folder).
  pidsOf(program) {
    const pids = [];
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const exe = fs.readlinkSync(`/proc/${entry}/exe`);
        if (path.basename(exe) !== program) continue;
        const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
        if (environ.includes(`HOME=${this.home}`)) pids.push(Number(entry));
      } catch {
        // gone meanwhile, or not ours
      }
    }
    return pids;
  }

  async close() {
    await this.context.close().catch(() => {});
    for (const pid of this.pidsOf('voxdesk')) process.kill(pid, 'SIGKILL');
    await new Promise((resolve) => this.server.close(resolve));
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
