// The WebAssembly package in Debian's chromium, headless: a page served with the two
// headers of cross-origin isolation starts the worker and talks UCI with it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { packageDir, signature, readFingerprints, Session, fingerprintMismatches } = require('./lib');

const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The test page and the package's files, each with the headers a page needs for the
// engine's threads (or, with `isolated` false, without them).
function serve(isolated = true) {
  const server = http.createServer((req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').pathname) || 'index.html';
    const file = name === 'index.html' ? path.join(__dirname, 'page/index.html') : path.join(packageDir, name);
    if (!fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const isolation = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', ...(isolated ? isolation : {}) });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// One browser for the tests, with a fresh profile; Chromium's sandbox does not run as
// root.
let context;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaryn-chromium-'));
test.before(async () => {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});
test.after(async () => {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
});

test('the worker in chromium answers as the native engine does', async (t) => {
  const server = await serve();
  t.after(() => server.close());
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(message.text());
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  assert.strictEqual(await page.evaluate(() => self.crossOriginIsolated), true);

  // The page's lines, read in order as they come (one read at a time), and its post().
  const session = new Session((line) => page.evaluate((l) => post(l), line));
  let reading = true;
  const reader = (async () => {
    for (let read = 0; reading; await new Promise((resolve) => setTimeout(resolve, 5))) {
      const fresh = await page.evaluate((from) => lines.slice(from), read).catch(() => []);
      read += fresh.length;
      fresh.forEach(({ line }) => session.receive(line));
    }
  })();
  t.after(async () => {
    reading = false;
    await reader;
  });

  // The page posted "uci" before the worker had loaded.
  const reply = await session.next(/^uciok$/);
  const options = reply.filter((line) => line.startsWith('option name '));
  t.diagnostic(`options: ${options.map((line) => line.replace(/^option name (.*?) type .*/, '$1')).join(', ')}`);
  assert.ok(options.includes('option name Hash type spin default 128 min 1 max 1024'), reply.join('\n'));
  session.send('isready');
  await session.next(/^readyok$/);

  session.send('bench');
  const benchLast = (await session.next(/ nodes \d+ nps$/, 120000)).pop();
  t.diagnostic(`bench: ${benchLast}`);
  assert.match(benchLast, new RegExp(`^${signature} nodes `));

  assert.deepStrictEqual(await fingerprintMismatches(session, readFingerprints()), []);

  // "stop" during an unlimited search: the time from posting it to the "bestmove"
  // message, both taken in the page.
  session.send('position startpos');
  session.send('go infinite');
  await session.next(/^info depth 6$/);
  const sent = await page.evaluate(() => post('stop'));
  await session.next(/^bestmove /, 2000);
  const answered = await page.evaluate(() => lines.find((l, i) => i >= lines.length - 5 && l.line.startsWith('bestmove')).at);
  t.diagnostic(`stop answered in ${(answered - sent).toFixed(1)} ms`);
  assert.ok(answered - sent < 100, `stop answered in ${answered - sent} ms`);

  // "quit" ends the worker: nothing answers after it.
  session.send('quit');
  await new Promise((resolve) => setTimeout(resolve, 300));
  session.send('isready');
  await assert.rejects(session.next(/^readyok$/, 1000));
  assert.deepStrictEqual(await page.evaluate(() => errors), []);
  assert.deepStrictEqual(pageErrors, []);
});

test('a page that is not cross-origin isolated is told why the engine cannot start', async (t) => {
  const server = await serve(false);
  t.after(() => server.close());
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => lines.length > 0, null, { timeout: 10000 });
  assert.match((await page.evaluate(() => lines[0].line)), /^info string Tessaryn needs a cross-origin isolated page: /);
});
