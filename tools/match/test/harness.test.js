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
const { FAULT_KINDS: FAULT_NAMES } = await import('../lib/game.js');

// Four games of A in `mode` against a sound B; later options override these.
function match(mode, extra = []) {
  const out = mkdtempSync(join(tmpdir(), `match-${mode}-`));
  const tc = extra.includes('--tc') ? [] : ['--tc', '1+0.01'];
  const args = [join(HERE, 'match.js'), '--engine', FAKE, '--opponent', FAKE, '--engine-option', `Mode=${mode}`,
    '--games', '4', '--concurrency', '4', ...tc, '--maxplies', '16',
    '--hang', '3000', '--ready', '800', '--quit', '500', '--seed', '1', '--out', out, ...extra];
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
  ['badpv', 'pvillegal', false],
  ['pvrepeat', 'pvrepetition', false],
  ['longmate', 'pvmatelength', false],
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
    assert.match(report, /A> go wtime \d+ btime \d+ winc 10 binc 10\n/);
    assert.match(report, new RegExp(`Counts: ${FAULT_NAMES[kind]} 1\n`));
    if (kind === 'forfeit') assert.match(report, /\[forfeit\] bestmove after [\d.]+ ms with [\d.]+ ms on the clock \(harness loop delay up to [\d.]+ ms/);
  })));
});

test('games played on the main thread are checked the same way', { concurrency: true }, async (t) => {
  await Promise.all([['good', null], ['slowmove', 'forfeit'], ['badpv', 'pvillegal']].map(([mode, kind]) => t.test(mode, async () => {
    const r = await match(mode, ['--in-process']);
    const found = Object.entries(r.summary.checks).filter(([, n]) => n > 0).map(([k]) => k);
    assert.deepEqual(found, kind ? [kind] : [], JSON.stringify(r.summary.checks));
    assert.equal(r.code, kind ? 1 : 0, r.stdout + r.stderr);
  })));
});

test("the summary tells the harness's own delays from the machine's, and the lowest clocks", async () => {
  const r = await match('good');
  assert.match(r.stdout, /Harness: loop delay during A's searches [\d.]+ ms at most, over 5 ms in \d+ of \d+ searches/);
  assert.match(r.stdout, /Machine: longest wait for a CPU by a checked engine in one search [\d.]+ ms\n/);
  assert.match(r.stdout, /Lowest clock after a move \(before the increment\): A [\d.]+ ms at ply \d+ of game [1-4]; B [\d.]+ ms at ply \d+ of game [1-4]\n/);
  assert.match(r.stdout, /Printed lines of A: lines with an illegal move 0, lines past a checkmate or stalemate 0, lines past a threefold repetition 0, lines past a fifty-move draw 0, mate lines longer than the mate 0\n/);
  assert.ok(r.summary.timing.searches > 0);
  // The match's lowest clock is its games' lowest.
  const low = r.summary.timing.lowest.A;
  const games = r.summary.games.map((g) => g.lowestClock.A);
  assert.equal(low.ms, Math.min(...games.map((g) => g.ms)));
  assert.deepEqual(games[low.game - 1], { ms: low.ms, ply: low.ply });
});

// The fake engine stops the game (status 9, a crash here) when its clock or
// movestogo does not count as its time control does, so a clean match shows
// that the harness keeps each of these clocks right.
test('moves-per-period, increment and sudden-death clocks are given as tournament managers give them', { concurrency: true }, async (t) => {
  // [--tc, the form of every go line A gets]
  const cases = [
    ['3/1', /^go wtime \d+ btime \d+ movestogo [123]$/],
    ['3/1+0.01', /^go wtime \d+ btime \d+ winc 10 binc 10 movestogo [123]$/],
    ['1+0', /^go wtime \d+ btime \d+$/],
  ];
  await Promise.all(cases.map(([tc, form]) => t.test(tc, async () => {
    const r = await match('good', ['--tc', tc, '--log-all']);
    assert.equal(r.code, 0, r.stdout + r.stderr);
    assert.equal(r.summary.violations, 0);
    const dialogue = readFileSync(join(r.out, 'dialogues', 'game-001.txt'), 'utf8');
    const gos = [...dialogue.matchAll(/ A> (go .*)/g)].map((m) => m[1]);
    assert.equal(gos.length, 8);
    for (const go of gos) assert.match(go, form);
    if (tc.includes('/')) assert.deepEqual(gos.map((g) => Number(/movestogo (\d+)/.exec(g)[1])), [3, 2, 1, 3, 2, 1, 3, 2]);
    assert.match(dialogue, new RegExp(`\\[TimeControl "${tc.replace('+', '\\+')}"\\]`));
  })));
});

test("a reply past the clock on a period's last move loses, though the next period would cover it", async () => {
  const r = await match('slowlast', ['--tc', '3/1']);
  assert.equal(r.code, 1, r.stdout + r.stderr);
  assert.deepEqual(r.summary.checks, { ...r.summary.checks, forfeit: 4 });
  assert.equal(r.summary.violations, 4);
  assert.equal(r.summary.losses, 4);
  for (const g of r.summary.games) {
    assert.equal(g.reason, `${g.aWhite ? 'White' : 'Black'} loses on time`);
    assert.equal(g.plies, g.aWhite ? 4 : 5); // A's third move
    assert.match(g.faults[0].text, /^bestmove after [\d.]+ ms with [\d.]+ ms on the clock and movestogo 1 \(/);
    assert.ok(g.lowestClock.A.ms < -50, JSON.stringify(g.lowestClock));
  }
});
