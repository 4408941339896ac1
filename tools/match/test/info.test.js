// The info line parser and the legality check of the moves it reads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { parseInfo, checkInfoMoves, positionKey, MoveChecker, STRICT_TOKENS, UCI_TOKENS } from '../lib/info.js';

const STOCKFISH_LINE =
  'info depth 12 seldepth 15 multipv 1 score cp 31 upperbound nodes 52114 nps 651425 hashfull 21 tbhits 0 time 80 pv e2e4 e7e5';

// [line, tokens, expected error (regex) or null, fields the parse must give]
const PARSE_CASES = [
  ['info depth 4 score cp 35 time 120 nodes 45210 nps 45210 pv e2e4 e7e5 g1f3 b8c6', STRICT_TOKENS, null,
    { depth: 4, score: { kind: 'cp', value: 35 }, time: 120, pv: ['e2e4', 'e7e5', 'g1f3', 'b8c6'] }],
  ['info nodes 45210 time 120 nps 45210 hashfull 21', STRICT_TOKENS, null, { hashfull: 21 }],
  ['info currmove e7e8q currmovenumber 12', STRICT_TOKENS, null, { currmove: 'e7e8q', currmovenumber: 12 }],
  ['info depth 9 score mate -3 pv', STRICT_TOKENS, null, { score: { kind: 'mate', value: -3 }, pv: [] }],
  ['info string depth 5 is not a token here', STRICT_TOKENS, null, { string: 'depth 5 is not a token here' }],
  [STOCKFISH_LINE, UCI_TOKENS, null, { multipv: 1, score: { kind: 'cp', value: 31, bound: 'upperbound' } }],
  [STOCKFISH_LINE, STRICT_TOKENS, /unknown token "multipv".*unknown token "upperbound".*unknown token "tbhits"/, {}],
  ['info', STRICT_TOKENS, /empty/, {}],
  ['info depth', STRICT_TOKENS, /depth: expected an integer, got nothing/, {}],
  ['info depth 3.5 nodes -2', STRICT_TOKENS, /depth: expected an integer.*nodes -2 out of range/, {}],
  ['info hashfull 1001', STRICT_TOKENS, /hashfull 1001 out of range/, {}],
  ['info score 35', STRICT_TOKENS, /score: expected cp or mate/, {}],
  ['info score mate', STRICT_TOKENS, /score mate: expected an integer/, {}],
  ['info depth 3 depth 4', STRICT_TOKENS, /depth given twice/, {}],
  ['info currmove e9e4', STRICT_TOKENS, /currmove: expected a move/, {}],
  ['info pv e2e4 e7e5 Nf3', STRICT_TOKENS, /unknown token "Nf3"/, { pv: ['e2e4', 'e7e5'] }],
  ['info depth 2 lowerbound', UCI_TOKENS, /lowerbound not right after a score/, {}],
];

test('info lines parse into fields or name their faults', () => {
  for (const [line, tokens, error, fields] of PARSE_CASES) {
    const r = parseInfo(line, tokens);
    if (error) assert.match(r.errors.join('; '), error, line);
    else assert.deepEqual(r.errors, [], line);
    for (const [k, v] of Object.entries(fields)) assert.deepEqual(r.fields[k], v, `${line}: ${k}`);
  }
});

const START = new Chess().fen();
const PROMO = '8/4P3/8/8/8/k7/8/K7 w - - 0 1';
const CASTLE = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
const EP = 'rnbqkb1r/pp1p1ppp/5n2/2pPp3/2P5/8/PP2PPPP/RNBQKBNR w KQkq e6 0 4';
const BEFORE_MATE = 'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2';

// The problems checkInfoMoves finds, as "kind: text" strings.
const problems = (...args) => checkInfoMoves(...args).map(({ kind, text }) => `${kind}: ${text}`);

// [fen, info line, expected problems (regex) or null]
const MOVE_CASES = [
  [START, 'info pv e2e4 e7e5 g1f3 b8c6 f1b5', null],
  [START, 'info pv e2e4 e2e4', /^pvillegal: pv move 2 \(e2e4\) is not legal$/],
  [START, 'info pv e2e4q', /^pvillegal: pv move 1/],
  [PROMO, 'info pv e7e8n a3b3', null],
  [PROMO, 'info pv e7e8', /^pvillegal: pv move 1/],
  [CASTLE, 'info pv e1c1 e8g8', null],
  [CASTLE, 'info pv e1h1', /^pvillegal: pv move 1/],
  [EP, 'info pv d5e6 d7e6', null],
  [BEFORE_MATE, 'info score mate 1 pv d8h4', null],
  [BEFORE_MATE, 'info score cp 0 pv d8h4 e1f2', /^pvmated: pv move 2 \(e1f2\) comes after the game ended by checkmate$/],
  ['7k/8/6Q1/8/8/8/8/K7 w - - 0 1', 'info pv g6f7 h8g8', /^pvmated: .*by stalemate$/],
  [START, 'info currmove e7e5 currmovenumber 1', /^info: currmove e7e5 is not legal$/],
  [START, 'info depth 3 refutation e2e4 e2e4', /^info: refutation move 2/],
];

test('pv, refutation and currmove moves must be legal where they are played', () => {
  for (const [fen, line, error] of MOVE_CASES) {
    const found = problems(parseInfo(line, UCI_TOKENS).fields, fen, Chess);
    if (error) assert.match(found.join('; '), error, line);
    else assert.deepEqual(found, [], line);
  }
});

// A game's history as MoveChecker takes it: how often each position of the
// game, from `fen`, has stood on the board after `moves`; and the position
// the moves lead to.
function gameHistory(fen, moves) {
  const game = new Chess(fen);
  const history = new Map([[positionKey(game), 1]]);
  for (const m of moves) {
    game.move(m);
    history.set(positionKey(game), (history.get(positionKey(game)) ?? 0) + 1);
  }
  return { history, root: game.fen() };
}

const OUT_AND_BACK = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
const FIFTY = '4k3/8/8/8/8/8/8/R3K3 w - - 98 90'; // two plies to the fifty-move draw
const FIFTY_MATE = '4k3/R7/4K3/8/8/8/8/8 w - - 99 90'; // the hundredth ply mates

// [game from, game moves, info line, expected problems (regex) or null]
const END_CASES = [
  // The start position stood twice before the search: four more plies are
  // its third time, and the line must end there.
  [START, OUT_AND_BACK, `info score cp 0 pv ${OUT_AND_BACK.join(' ')}`, null],
  [START, OUT_AND_BACK, `info score cp 0 pv ${OUT_AND_BACK.join(' ')} e2e4`,
    /^pvrepetition: pv goes on after move 4 \(f6g8\) draws by threefold repetition$/],
  // Without that history the same line is only a second time...
  [START, [], `info score cp 0 pv ${OUT_AND_BACK.join(' ')} e2e4`, null],
  // ...and a line that repeats twice on its own is drawn at its eighth move.
  [START, [], `info score cp 0 pv ${[...OUT_AND_BACK, ...OUT_AND_BACK].join(' ')} e2e4`, /^pvrepetition: .*after move 8 /],
  // Castling rights make a position different: once the king has moved and
  // come back, the start position's shape is a new position.
  [CASTLE, ['e1f1', 'e8f8', 'f1e1', 'f8e8'], 'info pv a1b1 a8b8 b1a1 b8a8 a1b1 a8b8 b1a1 b8a8 e1d1', /after move 8 /],
  [FIFTY, [], 'info pv a1a2 e8d8', null],
  [FIFTY, [], 'info pv a1a2 e8d8 a2a3', /^pvfifty: pv goes on after move 2 \(e8d8\) draws by the fifty-move rule$/],
  [FIFTY, [], 'info pv a1a2 e8d8 a2a3 d8e8 a3a4', /^pvfifty: .*after move 2 /],
  // A capture or a pawn move starts the count again.
  ['4k3/8/8/8/8/8/3r4/R3K3 w - - 98 90', [], 'info pv e1d2 e8f7 a1a2', null],
  ['4k3/8/8/8/8/8/P7/4K3 w - - 98 90', [], 'info pv a2a3 e8d8 a3a4', null],
  // Checkmate on the hundredth ply is checkmate, not a draw.
  [FIFTY_MATE, [], 'info score mate 1 pv a7a8', null],
  [FIFTY_MATE, [], 'info score mate 1 pv a7a8 e8d7', /^pvmated: [^;]*; pvmatelength/],
];

test('a line ends where the game would, over the moves played before the search', () => {
  for (const [fen, moves, line, want] of END_CASES) {
    const { history, root } = gameHistory(fen, moves);
    const found = problems(parseInfo(line).fields, root, Chess, new MoveChecker(root, Chess, history));
    if (want) assert.match(found.join('; '), want, `${line} after ${moves.join(' ')}`);
    else assert.deepEqual(found, [], `${line} after ${moves.join(' ')}`);
  }
});

test('a mate line holds at most the moves of its mate', () => {
  // [score, moves in the line, too long]
  const cases = [[1, 1, false], [1, 2, true], [2, 3, false], [2, 4, true], [-1, 2, false], [-1, 3, true],
    [-2, 4, false], [-2, 5, true], [0, 0, false], [3, 2, false]];
  const line = ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'b1c3'];
  for (const [mate, n, long] of cases) {
    const text = `info depth 9 score mate ${mate} pv ${line.slice(0, n).join(' ')}`;
    const found = problems(parseInfo(text).fields, START, Chess);
    if (long) assert.deepEqual(found, [`pvmatelength: pv of ${n} moves with score mate ${mate} (at most ${n - 1})`], text);
    else assert.deepEqual(found, [], text);
  }
  // A bound is no exact mate; a cp score has no length.
  for (const text of ['info score mate 1 lowerbound pv g1f3 g8f6', 'info score cp 300 pv g1f3 g8f6 f3g1']) {
    assert.deepEqual(problems(parseInfo(text, UCI_TOKENS).fields, START, Chess), [], text);
  }
});

test('a pv that extends a checked one is still checked past the shared moves', () => {
  const checker = new MoveChecker(START, Chess);
  const check = (line) => problems(parseInfo(line).fields, START, Chess, checker);
  assert.deepEqual(check('info pv e2e4 e7e5 g1f3'), []);
  assert.match(check('info pv e2e4 e7e5 g1f3 g1f3').join(), /pv move 4/);
  assert.match(check('info pv e2e4 e7e5 e7e5').join(), /pv move 3/);
  // After lines that failed, a shorter, a different and a longer line.
  assert.deepEqual(check('info pv e2e4'), []);
  assert.deepEqual(check('info pv d2d4 d7d5'), []);
  assert.match(check('info pv d2d4 d7d5 e2e4 e2e4').join(), /pv move 4/);
  assert.deepEqual(check('info pv d2d4 d7d5 c2c4 e7e6 b1c3'), []);
  assert.match(check('info currmove e2e5').join(), /currmove e2e5/);
  assert.deepEqual(check('info currmove e2e4 pv e2e4 e7e5'), []);
});

test('lines checked one after another count the repetitions of their own moves only', () => {
  const checker = new MoveChecker(START, Chess);
  const check = (moves) => problems(parseInfo(`info pv ${moves.join(' ')}`).fields, START, Chess, checker);
  assert.deepEqual(check(OUT_AND_BACK), []);
  assert.deepEqual(check(['g1f3', 'g8f6', 'f3g1', 'b8c6']), []);
  // The start position again, a second time on this line as on the first.
  assert.deepEqual(check([...OUT_AND_BACK, 'e2e4']), []);
  assert.match(check([...OUT_AND_BACK, ...OUT_AND_BACK, 'e2e4']).join(), /after move 8 /);
  assert.deepEqual(check(['b1c3', 'b8c6', 'c3b1', 'c6b8', 'e2e4']), []);
});

test('the fast move path agrees with chess.js move() on every move token of many positions', async () => {
  const { fastPlay, fastUndo, playUci } = await import('../lib/info.js');
  // Random games from positions with castling, en passant and promotions near.
  const starts = [
    START,
    'r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
    'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
    '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
    'r1bqkbnr/pppp1ppp/2n5/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3',
  ];
  let seed = 12345;
  const rnd = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const files = 'abcdefgh';
  const tokens = [];
  for (const f of files) for (let r = 1; r <= 8; r++) tokens.push(f + r);
  let compared = 0;
  for (const fen of starts) {
    const game = new Chess(fen);
    for (let ply = 0; ply < 60 && !game.isGameOver(); ply++) {
      const here = game.fen();
      const slow = new Chess(here);
      const fast = new Chess(here);
      const legal = game.moves({ verbose: true }).map((m) => m.lan);
      // Every legal move, every move with a wrong or missing promotion
      // letter, and a spread of other squares.
      const cands = new Set(legal);
      for (const l of legal) {
        cands.add(l.slice(0, 4));
        for (const p of 'qrbn') cands.add(l.slice(0, 4) + p);
      }
      for (let k = 0; k < 40; k++) cands.add(tokens[rnd(64)] + tokens[rnd(64)]);
      for (const c of cands) {
        const a = playUci(slow, c);
        if (a) slow.undo();
        const b = fastPlay(fast, c);
        if (b) {
          assert.equal(fast.fen(), new Chess(here).move({ from: c.slice(0, 2), to: c.slice(2, 4), promotion: c[4] }).after, c);
          fastUndo(fast);
          assert.equal(fast.fen(), here);
        }
        assert.equal(b, a, `${c} in ${here}`);
        compared++;
      }
      game.move(legal[rnd(legal.length)]);
    }
  }
  assert.ok(compared > 5000, `${compared} comparisons`);
});
