// Whole matches against the scripted engine of fixtures/fake-engine.js: a
// sound engine passes, and each fault is counted under its own kind, lost
// where it should be, and reported with the game and the dialogue.
//
// The fake engine answers at once, so on a loaded machine it still has
// seconds to spare: the clocks are ten minutes except where a case is about
// time, and the readyok, hang and quit deadlines are seconds. A match starts
// a referee and eight engine processes, so only a few run at a time, and
// each one's results folder goes when its test ends, passed or failed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(dirname(fileURLToPath(import.meta.url)));
const FAKE = join(HERE, 'fixtures', 'fake-engine.js');
const { FAULT_KINDS: FAULT_NAMES } = await import('../lib/game.js');

// A clock no instant reply can run down, however busy the machine.
const ROOMY = '600+0.01';
// For the cases that wait a clock out: a few instant replies fit in it with
// seconds to spare, and the test waits for it once.
const SHORT = '5+0.01';
const MATCHES_AT_ONCE = 2;

// Runs the functions given to it, at most n at a time, in the order given.
function limiter(n) {
  let running = 0;
  const queue = [];
  const next = () => {
    if (running >= n || queue.length === 0) return;
    running++;
    const { fn, resolve, reject } = queue.shift();
    fn().then(resolve, reject).finally(() => {
      running--;
      next();
    });
  };
  return (fn) => new Promise((resolve, reject) => {
    queue.push({ fn, resolve, reject });
    next();
  });
}
const matchSlot = limiter(MATCHES_AT_ONCE);

// Four games of A in `mode` against a sound B; later options override these.
// The results folder is removed when test t ends.
async function match(t, mode, extra = []) {
  const out = mkdtempSync(join(tmpdir(), `match-${mode}-`));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  const args = [join(HERE, 'match.js'), '--engine', FAKE, '--opponent', FAKE, '--engine-option', `Mode=${mode}`,
    '--games', '4', '--concurrency', '4', '--tc', ROOMY, '--maxplies', '16',
    '--hang', '5000', '--ready', '2000', '--quit', '2000', '--seed', '1', '--out', out, ...extra];
  const { code, stdout, stderr } = await matchSlot(() => new Promise((resolve) => {
    execFile(process.execPath, args, (err, stdout, stderr) => resolve({ code: err ? err.code : 0, stdout, stderr }));
  }));
  let summary;
  try {
    summary = JSON.parse(readFileSync(join(out, 'summary.json'), 'utf8'));
  } catch (e) {
    assert.fail(`no summary from the match (status ${code}): ${e.message}\n${stdout}${stderr}`);
  }
  return { code, stdout, stderr, out, summary };
}

// [mode, the one kind of fault it must show, whether A loses every game,
// options of its own]
const CASES = [
  ['illegal', 'illegal', true],
  ['crash', 'crash', true],
  // Lost once the clock and the hang deadline have passed.
  ['hang', 'hang', true, ['--tc', SHORT, '--hang', '3000']],
  // Answers 100 ms after its clock has run out.
  ['slowmove', 'forfeit', true, ['--tc', SHORT]],
  ['badinfo', 'info', false],
  ['badpv', 'pvillegal', false],
  ['pvrepeat', 'pvrepetition', false],
  ['longmate', 'pvmatelength', false],
  ['badexit', 'exit', false],
  ['noquit', 'exit', false],
  // One readyok 3.5 s late: past the 2 s deadline, short of the 5 s hang.
  ['slowready', 'readyok', false],
];
const OWN_OPTIONS = Object.fromEntries(CASES.map(([mode, , , options = []]) => [mode, options]));

test('a sound engine plays every game without a fault', async (t) => {
  const r = await match(t, 'good');
  assert.equal(r.code, 0, r.stdout + r.stderr);
  assert.equal(r.summary.violations, 0);
  assert.equal(r.summary.draws, 4);
  assert.match(r.stdout, /RESULT: PASS/);
});

test('each fault is caught, counted and reported', { concurrency: true }, async (t) => {
  await Promise.all(CASES.map(([mode, kind, loses, options = []]) => t.test(mode, async (st) => {
    const r = await match(st, mode, options);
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
  await Promise.all([['good', null], ['slowmove', 'forfeit'], ['badpv', 'pvillegal']].map(([mode, kind]) => t.test(mode, async (st) => {
    const r = await match(st, mode, [...(OWN_OPTIONS[mode] ?? []), '--in-process']);
    const found = Object.entries(r.summary.checks).filter(([, n]) => n > 0).map(([k]) => k);
    assert.deepEqual(found, kind ? [kind] : [], JSON.stringify(r.summary.checks));
    assert.equal(r.code, kind ? 1 : 0, r.stdout + r.stderr);
  })));
});

test("the summary tells the harness's own delays from the machine's, and the lowest clocks", async (t) => {
  const r = await match(t, 'good');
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
    ['3/60', /^go wtime \d+ btime \d+ movestogo [123]$/],
    ['3/60+0.01', /^go wtime \d+ btime \d+ winc 10 binc 10 movestogo [123]$/],
    ['60+0', /^go wtime \d+ btime \d+$/],
  ];
  await Promise.all(cases.map(([tc, form]) => t.test(tc, async (st) => {
    const r = await match(st, 'good', ['--tc', tc, '--log-all']);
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

test("a reply past the clock on a period's last move loses, though the next period would cover it", async (t) => {
  // A's first two moves of a period have seconds to spare; the third waits
  // its clock out.
  const r = await match(t, 'slowlast', ['--tc', '3/3']);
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

// The engine answers at once, but with its output held back 1.5 s every
// reply reaches the referee after its 1 s clock is gone; without the lag the
// same engine has all but a few ms of that clock to spare.
test("--delay holds back every line of A and the clock is charged for the lag", async (t) => {
  const DELAY = 1500;
  const one = ['--games', '1', '--maxplies', '2', '--tc', '1+0', '--probes', '0',
    '--ready', '4000', '--hang', '4000', '--quit', '4000', '--log-all'];
  const [lagged, prompt] = await Promise.all([
    match(t, 'good', [...one, '--delay', String(DELAY)]),
    match(t, 'good', [...one, '--delay', '0']),
  ]);

  assert.equal(prompt.code, 0, prompt.stdout + prompt.stderr);
  assert.equal(prompt.summary.violations, 0);
  assert.equal(prompt.summary.games[0].plies, 2);

  assert.equal(lagged.code, 1, lagged.stdout + lagged.stderr);
  assert.match(lagged.stdout, /^Games: 1, tc 1\+0, .*, A's output delayed 1500 ms$/m);
  const found = Object.entries(lagged.summary.checks).filter(([, n]) => n > 0).map(([k]) => k);
  assert.deepEqual(found, ['forfeit'], JSON.stringify(lagged.summary.checks));
  const [game] = lagged.summary.games;
  assert.equal(game.reason, 'White loses on time');
  assert.equal(game.plies, 0);
  const forfeit = game.faults.find((f) => f.kind === 'forfeit');
  const charged = Number(/^bestmove after ([\d.]+) ms with 1000\.0 ms on the clock/.exec(forfeit.text)?.[1]);
  assert.ok(charged >= DELAY, forfeit.text);
  assert.ok(game.lowestClock.A.ms <= 1000 - DELAY, JSON.stringify(game.lowestClock));

  // Each reply of A, not only bestmove, comes at least the lag after the
  // command it answers.
  const report = readFileSync(join(lagged.out, 'failures', 'game-001.txt'), 'utf8');
  const lines = [...report.matchAll(/^ +([\d.]+) A([<>]) (\S+)/gm)].map((m) => ({ t: Number(m[1]), dir: m[2], word: m[3] }));
  const answers = { uci: 'uciok', isready: 'readyok', go: 'bestmove' };
  const seen = new Set();
  lines.forEach((sent, i) => {
    if (sent.dir !== '>' || !answers[sent.word]) return;
    const reply = lines.slice(i + 1).find((l) => l.dir === '<' && l.word === answers[sent.word]);
    assert.ok(reply, `no ${answers[sent.word]} after ${sent.word}`);
    assert.ok(reply.t - sent.t >= DELAY, `${answers[sent.word]} ${(reply.t - sent.t).toFixed(1)} ms after ${sent.word}`);
    seen.add(sent.word);
  });
  assert.deepEqual([...seen].sort(), ['go', 'isready', 'uci']);
});
