// The Firefox package passes web-ext's lint without errors or warnings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

test('web-ext lint of the Firefox package', () => {
  const webExt = path.join(process.env.TW_NODE_TOOLS, 'node_modules/.bin/web-ext');
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tw-webext-'));
  let out;
  try {
    out = execFileSync(webExt, ['lint', '--source-dir', path.join(process.env.TW_BIN, 'extension-firefox'),
      '--output', 'json', '--no-input'], { env: { ...process.env, HOME: home }, encoding: 'utf8' });
  } catch (error) {
    out = error.stdout; // errors found: web-ext exits non-zero, the report is still there
  } finally {
    fs.rmSync(home, { recursive: true, force: true });
  }
  const report = JSON.parse(out);
  const problems = [...report.errors, ...report.warnings].map((m) => `${m.code} ${m.file ?? ''}: ${m.message}`);
  assert.deepEqual(problems, []);
});
