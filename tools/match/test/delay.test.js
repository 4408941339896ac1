// The lag --delay puts between engine A and the referee: every line, and the
// exit, held back in order, and only for A.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Engine } from '../lib/engine.js';
import { buildConfig } from '../lib/main.js';

const HERE = dirname(dirname(fileURLToPath(import.meta.url)));
const FAKE = join(HERE, 'fixtures', 'fake-engine.js');

test("a lagged engine's lines come in order, each at least the lag after it was written, and its exit after the last", async () => {
  const DELAY = 300;
  // Each line carries the monotonic time it was written (the clock nowMs()
  // reads); a pause splits them over two writes, the last has no newline,
  // and the process ends straight after it.
  const script = `
    const say = (w, end = '\\n') => process.stdout.write(w + ' ' + Number(process.hrtime.bigint()) / 1e6 + end);
    say('one');
    setTimeout(() => { say('two'); say('three'); say('tail', ''); process.exit(5); }, 100);`;
  const e = new Engine({ path: process.execPath, args: ['-e', script], label: 'A', delayMs: DELAY });
  const got = [];
  e.onLine = (line, t) => {
    const [word, written] = line.split(' ');
    got.push({ word, late: t - Number(written), t });
  };
  e.start();
  const exit = await e.exited;
  assert.deepEqual(got.map((g) => g.word), ['one', 'two', 'three', 'tail']);
  for (const g of got) assert.ok(g.late >= DELAY, `${g.word} ${g.late.toFixed(1)} ms after it was written`);
  assert.equal(exit.code, 5);
  assert.ok(exit.t >= got.at(-1).t);
});

test('--delay lags engine A only, also when it plays itself', () => {
  const cases = [
    [['--opponent', 'self'], 0],
    [['--opponent', 'self', '--delay', '40'], 40],
    [['--opponent', FAKE, '--delay', '40'], 40],
  ];
  for (const [args, delay] of cases) {
    const { players } = buildConfig(['--engine', FAKE, ...args]);
    assert.equal(players.A.delayMs, delay, args.join(' '));
    assert.equal(players.B.delayMs ?? 0, 0, args.join(' '));
  }
  assert.throws(() => buildConfig(['--engine', FAKE, '--opponent', 'self', '--delay', '-1']), /--delay/);
});
