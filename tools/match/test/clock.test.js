// Time controls: the --tc text, the "go" line, and replies judged against
// the clock they were given, through periods, increments and sudden death.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseTc, Clock, goCommand } from '../lib/clock.js';

test('--tc reads sudden death, increments and moves per period, and refuses the rest', () => {
  const good = [
    ['5+0', { baseMs: 5000, incMs: 0, moves: 0 }],
    ['5', { baseMs: 5000, incMs: 0, moves: 0 }],
    ['2+0.05', { baseMs: 2000, incMs: 50, moves: 0 }],
    ['40/20', { baseMs: 20000, incMs: 0, moves: 40 }],
    ['40/20+0.1', { baseMs: 20000, incMs: 100, moves: 40 }],
    ['1/0.5', { baseMs: 500, incMs: 0, moves: 1 }],
  ];
  for (const [text, want] of good) assert.deepEqual(parseTc(text), { ...want, text }, text);
  for (const bad of ['', '0+1', '0/20', '40/0', '40/', '/20', '40/20/5', '2+', '+1', '2:30', '-5+0', '40.5/20', 'x']) {
    assert.throws(() => parseTc(bad), /--tc/, bad);
  }
});

// Plays replies of the given lengths on one clock; returns, per reply, the
// movestogo it was asked under, the time left when it arrived, whether it
// lost, and the clock after it.
function replay(tc, elapsed, marginMs = 0) {
  const c = new Clock(parseTc(tc));
  return elapsed.map((ms) => {
    const mtg = c.movesToGo();
    const { left, late } = c.spend(ms, marginMs);
    return [mtg, left, late, c.ms];
  });
}

test('movestogo counts each period down to 1, and the period time comes after its last move', () => {
  assert.deepEqual(replay('3/1', [100, 200, 300, 100, 100, 100, 50]), [
    [3, 900, false, 900],
    [2, 700, false, 700],
    [1, 400, false, 1400], // the last move of the period, judged on 700 ms, then 1 s more
    [3, 1300, false, 1300],
    [2, 1200, false, 1200],
    [1, 1100, false, 2100],
    [3, 2050, false, 2050],
  ]);
  // With an increment, it comes after every move, the period's last included.
  assert.deepEqual(replay('2/1+0.1', [300, 300, 300]), [
    [2, 700, false, 800],
    [1, 500, false, 1600],
    [2, 1300, false, 1400],
  ]);
  // One move a period: the clock starts afresh after every move.
  assert.deepEqual(replay('1/0.5', [400, 100]), [[1, 100, false, 600], [1, 500, false, 1000]]);
});

test('a reply past the clock it was given loses, on the last move of a period too', () => {
  // 720 ms left for the period's last move: 721 ms loses although the new
  // period would have covered it, and the clock gets neither period nor
  // increment.
  assert.deepEqual(replay('3/1+0.01', [150, 150, 721]).at(-1), [1, -1, true, 720]);
  assert.deepEqual(replay('3/1+0.01', [150, 150, 720]).at(-1), [1, 0, false, 1010]);
  // Sudden death, judged to the fraction of a millisecond.
  assert.deepEqual(replay('5+0', [4999.75]), [[null, 0.25, false, 0.25]]);
  assert.deepEqual(replay('5+0', [5000]), [[null, 0, false, 0]]);
  assert.deepEqual(replay('5+0', [5000.25]).map(([, , late]) => late), [true]);
  assert.deepEqual(replay('5+0', [3000, 2001]).map(([, , late]) => late), [false, true]);
  // A margin forgives that much past the clock and no more.
  assert.deepEqual(replay('5+0', [5004, 1], 5).map(([, left, late]) => [left, late]), [[-4, false], [-5, false]]);
  assert.equal(replay('5+0', [5006], 5)[0][2], true);
});

test('go gives both clocks in whole milliseconds, the increment only when there is one, movestogo only with periods', () => {
  // [tc, white's replies, black's replies, side to move, go line]
  const cases = [
    ['5+0', [1200.7], [], 'b', 'go wtime 3799 btime 5000'],
    ['2+0.05', [1200.7], [], 'b', 'go wtime 849 btime 2000 winc 50 binc 50'],
    ['40/20', [], [], 'w', 'go wtime 20000 btime 20000 movestogo 40'],
    ['3/1', [10], [], 'b', 'go wtime 990 btime 1000 movestogo 3'], // black's count is its own
    ['3/1+0.1', [100, 100, 100], [100, 100], 'b', 'go wtime 2000 btime 1000 winc 100 binc 100 movestogo 1'],
    ['5+0', [5004], [], 'b', 'go wtime 0 btime 5000'], // past the clock within a 5 ms margin
  ];
  for (const [tc, whiteReplies, blackReplies, toMove, want] of cases) {
    const t = parseTc(tc);
    const white = new Clock(t);
    const black = new Clock(t);
    for (const ms of whiteReplies) white.spend(ms, 5);
    for (const ms of blackReplies) black.spend(ms, 5);
    assert.equal(goCommand(white, black, toMove === 'w' ? white : black), want, tc);
  }
});
