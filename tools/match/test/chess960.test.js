// The Chess960 start positions: the numbering's known positions and the rules every
// start position keeps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backRank, startPosition } from '../chess960-openings.js';

test('known numbers', () => {
  assert.equal(backRank(0), 'BBQNNRKR');
  assert.equal(backRank(518), 'RNBQKBNR');
  assert.equal(backRank(959), 'RKRNNQBB');
  assert.equal(startPosition(518), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - hmvc 0; fmvn 1; id "Chess960 518";');
  assert.match(startPosition(518, { xfen: true }), / w KQkq - /);
  assert.match(startPosition(0), /^bbqnnrkr\/.* w HFhf - /);
  assert.throws(() => backRank(960), RangeError);
});

test('960 different back ranks, each a legal start', () => {
  const seen = new Set();
  for (let n = 0; n < 960; n++) {
    const rank = backRank(n);
    seen.add(rank);
    assert.equal([...rank].sort().join(''), 'BBKNNQRR', rank);
    const bishops = [...rank].flatMap((p, f) => (p === 'B' ? [f] : []));
    assert.notEqual(bishops[0] % 2, bishops[1] % 2, `${rank}: bishops on one colour`);
    const rooks = [...rank].flatMap((p, f) => (p === 'R' ? [f] : []));
    const king = rank.indexOf('K');
    assert.ok(rooks[0] < king && king < rooks[1], `${rank}: the king not between the rooks`);
  }
  assert.equal(seen.size, 960);
});
