// The WebAssembly package under node: its command speaks UCI on standard input and
// output with the native engine's outputs, also when installed from the packed tarball.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { packageDir, signature, readFingerprints, Session, fingerprintMismatches } = require('./lib');

const command = path.join(packageDir, 'bin/tessaryn.js');

// Every engine started, ended after the tests, also after a failed one.
const children = [];
test.after(() => children.forEach((child) => child.kill()));

// The engine as a child process, its output lines fed to a Session.
function start(file = process.execPath, args = [command], options = {}) {
  const child = spawn(file, args, { stdio: ['pipe', 'pipe', 'inherit'], ...options });
  const session = new Session((line) => child.stdin.write(line + '\n'));
  let rest = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    lines.forEach((line) => session.receive(line));
  });
  session.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  session.child = child;
  children.push(child);
  return session;
}

test('bench prints the signature, as a command-line mode and as a command', async () => {
  const out = execFileSync(process.execPath, [command, 'bench'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  assert.match(out.trim().split('\n').pop(), new RegExp(`^${signature} nodes \\d+ nps$`));

  const engine = start();
  engine.send('bench 3');
  const lines = await engine.next(/ nodes \d+ nps$/);
  const native = execFileSync(process.execPath, [command, 'bench', '3'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  // The lines from the first position on, without the ones that carry a time or speed.
  const searchLines = (text) => text.slice(text.findIndex((l) => l.startsWith('position fen'))).filter((l) => !/ (time|nps)\b/.test(l));
  assert.deepStrictEqual(searchLines(lines), searchLines(native.trim().split('\n')));
  engine.send('perft 3');
  assert.deepStrictEqual((await engine.next(/^Nodes searched/)).slice(-1), ['Nodes searched: 8902']);
  engine.send('quit');
  assert.strictEqual(await engine.exited, 0);
});

test('a session whose lines arrive one by one gives the fixed-depth fingerprints', async () => {
  const engine = start();
  engine.send('uci');
  const reply = await engine.next(/^uciok$/);
  assert.ok(reply.includes('option name Hash type spin default 128 min 1 max 1024'), reply.join('\n'));
  assert.ok(!reply.some((line) => /Syzygy/.test(line)), 'no tablebase option in a WebAssembly build');
  engine.send('isready');
  await engine.next(/^readyok$/);
  assert.deepStrictEqual(await fingerprintMismatches(engine, readFingerprints()), []);

  // A search stops on "stop"; a larger table than the build holds applies as its largest.
  engine.send('setoption name Hash value 100000');
  engine.send('go infinite');
  await engine.next(/^info depth 5$/);
  engine.send('stop');
  await engine.next(/^bestmove /, 2000);
  engine.send('isready');
  await engine.next(/^readyok$/);
  engine.child.stdin.end();
  assert.strictEqual(await engine.exited, 0, 'the end of input ends the engine');
});

test('bad input leaves the engine answering, and comes back byte for byte', async () => {
  const engine = start();
  const long = 'x'.repeat(4 << 20);
  const cases = [
    [Buffer.from(long), `Unknown command(${long}). `],
    [Buffer.from('uci\0 after a zero byte'), 'Unknown command(uci\0 after a zero byte). '],
    [Buffer.from('uci \u00e9\u2654'), 'id name Tessaryn 1.0'],
    [Buffer.from([0xff, 0xfe, 0x80, 0x41]), 'Unknown command(\ufffd\ufffd\ufffdA). '],
    [Buffer.from('position startpos moves e2e4 e7e5 e1e8\r'), 'info string illegal move e1e8: the moves from it on are not played'],
    [Buffer.from(''), 'Unknown command(). '],
  ];
  for (const [line, first] of cases) {
    engine.child.stdin.write(Buffer.concat([line, Buffer.from('\nisready\n')]));
    const answer = await engine.next(/^readyok$/);
    assert.strictEqual(answer.find((l) => !l.startsWith('Tessaryn. ')), first);
  }
  engine.send('go depth 3');
  assert.match((await engine.next(/^bestmove /)).pop(), /^bestmove /);
  engine.send('quit');
  assert.strictEqual(await engine.exited, 0);
});

test('the packed tarball installs into an empty folder and `npx tessaryn` answers UCI', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaryn-npm-'));
  try {
    const npm = (args, cwd) => execFileSync('npm', [...args, '--offline', '--no-audit', '--no-fund', '--loglevel=error'], { cwd, encoding: 'utf8' });
    const tarball = npm(['pack', packageDir, '--pack-destination', dir], dir).trim().split('\n').pop();
    fs.writeFileSync(path.join(dir, 'package.json'), '{"private": true}\n');
    npm(['install', `./${tarball}`], dir);
    const engine = start('npx', ['--no-install', 'tessaryn'], { cwd: dir });
    engine.send('uci');
    await engine.next(/^uciok$/);
    engine.send('position startpos moves e2e4 e7e5');
    engine.send('go depth 4');
    assert.match((await engine.next(/^bestmove /)).pop(), /^bestmove [a-h][1-8][a-h][1-8]/);
    engine.send('quit');
    assert.strictEqual(await engine.exited, 0);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
