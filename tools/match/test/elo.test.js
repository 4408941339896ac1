// Elo difference and its 95 % margin from win/draw/loss counts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eloStats } from '../lib/elo.js';

// [wins, draws, losses, elo, margin]; values worked out by hand from
// -400 log10(1/s - 1) and the trinomial variance.
const CASES = [
  [60, 20, 20, 147.19, 66.01],
  [30, 40, 30, 0, 53.16],
  [20, 10, 40, -102.11, 79.76],
  [5, 90, 5, 0, 21.56],
  [0, 12, 0, 0, 0],
];

test('Elo and margin for finite scores', () => {
  for (const [wins, draws, losses, elo, margin] of CASES) {
    const r = eloStats({ wins, draws, losses });
    assert.ok(Math.abs(r.elo - elo) < 0.01, `${wins}/${draws}/${losses}: elo ${r.elo}`);
    assert.ok(Math.abs(r.margin - margin) < 0.01, `${wins}/${draws}/${losses}: margin ${r.margin}`);
  }
});

test('a clean sweep or no games give no finite estimate', () => {
  assert.equal(eloStats({ wins: 8, draws: 0, losses: 0 }).elo, Infinity);
  assert.equal(eloStats({ wins: 0, draws: 0, losses: 8 }).elo, -Infinity);
  assert.ok(Number.isNaN(eloStats({ wins: 8, draws: 0, losses: 0 }).margin));
  assert.ok(Number.isNaN(eloStats({ wins: 0, draws: 0, losses: 0 }).elo));
});
