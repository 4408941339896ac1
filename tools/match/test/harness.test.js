// Whole matches against the scripted engine of fixtures/fake-engine.js: a
// sound engine passes, and each fault is counted under its own kind, lost
// where it should be, and reported with the game and the dialogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(dirname(fileURLToPath(import.meta.url)));
const FAKE = join(HERE, 'fixtures', 'fake-engine.js');

function match(mode, extra = []) {
  const out = mkdtempSync(join(tmpdir(), `match-${mode}-`));
  const args = [join(HERE, 'match.js'), '--engine', FAKE, '--opponent', FAKE, '--engine-option', `Mode=${mode}`,
    '--games', '4', '--concurrency', '4', '--tc', '1+0.01', '--maxplies', '16',
    '--hang', '1000', '--ready', '300', '--quit', '500', '--seed', '1', '--out', out, ...extra];
  return new Promise((resolve) => {
    execFile(process.execPath, args, (err, stdout, stderr) => {
      resolve({ code: err ? err.code : 0, stdout, stderr, out, summary: JSON.parse(readFileSync(join(out, 'summary.json'), 'utf8')) });
    });
  });
}

// [mode, the one kind of fault it must show, whether A loses every game]
const CASES = [
  ['illegal', 'illegal', true],
  ['crash', 'crash', true],
  ['hang', 'hang', true],
  ['slowmove', 'forfeit', true],
  ['badinfo', 'info', false],
  ['badpv', 'info', false],
  ['badexit', 'exit', false],
  ['noquit', 'exit', false],
  ['slowready', 'readyok', false],
];

test('a sound engine plays every game without a fault', async () => {
  const r = await match('good');
  assert.equal(r.code, 0, r.stdout + r.stderr);
  assert.equal(r.summary.violations, 0);
  assert.equal(r.summary.draws, 4);
  assert.match(r.stdout, /RESULT: PASS/);
});

test('each fault is caught, counted and reported', { concurrency: true }, async (t) => {
  await Promise.all(CASES.map(([mode, kind, loses]) => t.test(mode, async () => {
    const r = await match(mode);
    assert.equal(r.code, 1, r.stdout + r.stderr);
    const found = Object.entries(r.summary.checks).filter(([, n]) => n > 0).map(([k]) => k);
    assert.deepEqual(found, [kind], JSON.stringify(r.summary.checks));
    assert.equal(r.summary.checks[kind], 4);
    if (loses) assert.equal(r.summary.losses, 4);
    const reports = readdirSync(join(r.out, 'failures'));
    assert.equal(reports.length, 4);
    const report = readFileSync(join(r.out, 'failures', reports[0]), 'utf8');
    assert.match(report, new RegExp(`VIOLATION A ply \\d+ \\[${kind}\\]`));
    assert.match(report, /\[Result "(1-0|0-1|1\/2-1\/2)"\]/);
    assert.match(report, /A> go wtime \d+ btime \d+ winc 10 binc 10/);
    if (kind === 'forfeit') assert.match(report, /\[forfeit\] bestmove after [\d.]+ ms with [\d.]+ ms on the clock \(harness loop delay up to [\d.]+ ms/);
  })));
});

test('games played on the main thread are checked the same way', { concurrency: true }, async (t) => {
  await Promise.all([['good', null], ['slowmove', 'forfeit'], ['badpv', 'info']].map(([mode, kind]) => t.test(mode, async () => {
    const r = await match(mode, ['--in-process']);
    const found = Object.entries(r.summary.checks).filter(([, n]) => n > 0).map(([k]) => k);
    assert.deepEqual(found, kind ? [kind] : [], JSON.stringify(r.summary.checks));
    assert.equal(r.code, kind ? 1 : 0, r.stdout + r.stderr);
  })));
});

test("the summary tells the harness's own delays from the machine's", async () => {
  const r = await match('good');
  assert.match(r.stdout, /Harness: loop delay during A's searches [\d.]+ ms at most, over 5 ms in \d+ of \d+ searches/);
  assert.match(r.stdout, /Machine: longest wait for a CPU by a checked engine in one search [\d.]+ ms/);
  assert.ok(r.summary.timing.searches > 0);
});
