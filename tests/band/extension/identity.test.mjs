// The extension's ID follows from the public key in its manifest; the
// written-down ID, the host's registration and the Firefox package all
// depend on it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const source = process.env.TW_SOURCE;
const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

test('EXTENSION_ID is the ID of the key in manifest.json', () => {
  const manifest = readJson(path.join(source, 'src/band/extension/manifest.json'));
  const der = Buffer.from(manifest.key, 'base64');
  // Only a public key: parsing it as one succeeds, as a private one fails.
  assert.equal(crypto.createPublicKey({ key: der, format: 'der', type: 'spki' }).type, 'public');
  const id = crypto.createHash('sha256').update(der).digest('hex').slice(0, 32)
    .replace(/[0-9a-f]/g, (c) => String.fromCharCode(97 + parseInt(c, 16)));
  assert.equal(fs.readFileSync(path.join(source, 'src/band/extension/EXTENSION_ID'), 'utf8').trim(), id);
});

test('packages: Chromium keeps the key, Firefox has its add-on ID and background scripts', () => {
  const chromium = readJson(path.join(process.env.TW_BIN, 'extension/manifest.json'));
  const firefox = readJson(path.join(process.env.TW_BIN, 'extension-firefox/manifest.json'));
  assert.ok(chromium.key && chromium.background.service_worker);
  assert.equal(firefox.key, undefined);
  assert.deepEqual(firefox.background.scripts, [chromium.background.service_worker]);
  assert.match(firefox.browser_specific_settings.gecko.id, /^[\w.-]+@[\w.-]+$/);
  // Every file the manifests and pages name is in the package.
  for (const file of ['popup.html', 'output.html', 'waiting.html', 'about.html', 'options.html',
    'help/index.html', 'icons/speak.svg', 'icons/about-picture.svg', 'content/page.js', 'lib/textMap.js']) {
    assert.ok(fs.existsSync(path.join(process.env.TW_BIN, 'extension', file)), file);
  }
});
