// The page's rules and UCI readers, under node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Game, chess960Fen, sanLine } from '../src/rules.js';
import { parseBestmove, parseInfo, parseOption, scoreText } from '../src/uci.js';

test('Chess960 numbering: 518 is the standard position, every number a distinct legal start', () => {
  assert.equal(chess960Fen(518), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
  assert.equal(chess960Fen(0).split(' ')[0].slice(0, 8), 'bbqnnrkr');
  assert.equal(chess960Fen(959).split(' ')[0].slice(0, 8), 'rkrnnqbb');
  const ranks = new Set();
  for (let n = 0; n < 960; n++) {
    const rank = chess960Fen(n).split('/')[7].split(' ')[0];
    const at = c => [...rank].flatMap((p, i) => (p === c ? [i] : []));
    const [b1, b2] = at('B');
    const [r1, r2] = at('R');
    assert.ok(b1 % 2 !== b2 % 2 && r1 < at('K')[0] && at('K')[0] < r2, `${n}: ${rank}`);
    new Game(chess960Fen(n), true); // chessops accepts it
    ranks.add(rank);
  }
  assert.equal(ranks.size, 960);
  assert.throws(() => chess960Fen(960), RangeError);
});

test('castling in the engine notation: the king two squares in standard chess, the king taking its rook in Chess960', () => {
  const standard = new Game('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  for (const [typed, uci, san] of [['e1g1', 'e1g1', 'O-O'], ['e8a8', 'e8c8', 'O-O-O']]) {
    const move = standard.parse(typed);
    assert.equal(standard.uci(move), uci);
    assert.equal(standard.play(move), san);
  }
  assert.equal(standard.positionCommand(), 'position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8');
  const fischer = new Game(chess960Fen(11), true); // QNNRBKRB: the king on f1 beside its rook on g1
  const castle = fischer.parse('f1g1');
  assert.equal(fischer.uci(castle), 'f1g1');
  assert.equal(fischer.play(castle), 'O-O');
  assert.equal(fischer.position().board.get(6).role, 'king');
  assert.equal(fischer.position().board.get(5).role, 'rook');
  assert.equal(new Game().positionCommand(), 'position startpos');
  assert.equal(new Game('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1').chess960, false);
  assert.equal(new Game('4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1').chess960, true);
});

test('the ends of a game: checkmate, stalemate, insufficient material, threefold repetition, fifty moves', () => {
  const cases = [
    ['rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', [], { winner: 'black', reason: 'checkmate' }],
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', [], { winner: undefined, reason: 'stalemate' }],
    ['8/8/4k3/8/8/3NK3/8/8 w - - 0 1', [], { winner: undefined, reason: 'insufficient material' }],
    [undefined, ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8'], { winner: undefined, reason: 'threefold repetition' }],
    ['8/8/4k3/8/8/3RK3/8/8 w - - 99 80', ['Rd1'], { winner: undefined, reason: 'fifty moves without a capture or a pawn move' }],
  ];
  for (const [fen, moves, outcome] of cases) {
    const game = new Game(fen);
    for (const san of moves) assert.ok(game.playSan(san), san);
    assert.deepEqual(game.outcome(), outcome, fen || moves.join(' '));
    if (game.length) assert.equal(game.outcome(game.length - 1), undefined, "one move before");
  }
});

test('repetitions count only positions since the last capture or pawn move, with the same rights', () => {
  const game = new Game();
  for (const san of ['Nf3', 'Nf6', 'Ng1', 'Ng8']) game.playSan(san);
  assert.equal(game.repetitions(), 2);
  for (const san of ['e4', 'e5', 'Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']) game.playSan(san);
  assert.equal(game.repetitions(), 3);
  const rights = new Game('r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1');
  for (const san of ['Rh2', 'Ra7', 'Rh1', 'Ra8', 'Rh2', 'Ra7', 'Rh1', 'Ra8']) rights.playSan(san);
  assert.equal(rights.repetitions(), 2, 'the first position had castling rights that the rooks gave up');
});

test('PGN out and back in, Chess960 too; an illegal move stops the game before it', () => {
  const game = new Game(chess960Fen(11), true);
  for (const san of ['O-O', 'O-O', 'e4']) assert.ok(game.playSan(san), san);
  const pgn = game.pgn({ White: 'You', Black: 'Tessaryn' }, '*');
  assert.match(pgn, /\[Variant "Chess960"\]/);
  assert.match(pgn, /\[FEN "qnnrbkrb\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/QNNRBKRB w KQkq - 0 1"\]/);
  assert.match(pgn, /1\. O-O O-O 2\. e4 \*/);
  const back = Game.fromPgn(pgn);
  assert.equal(back.error, undefined);
  assert.equal(back.game.chess960, true);
  assert.deepEqual(back.game.moves.map(m => m.uci), ['f1g1', 'f8g8', 'e2e4']);
  const bad = Game.fromPgn('1. e4 e5 2. Ke3 Nc6 *');
  assert.equal(bad.game.length, 2);
  assert.match(bad.error, /Ke3/);
  assert.match(Game.fromPgn('').error, /no game/);
});

test('lines in SAN stop at the first move that is not legal', () => {
  const game = new Game();
  assert.deepEqual(sanLine(game.position(), ['e2e4', 'e7e5', 'g1f3', 'e1e2']).map(m => m.san), ['e4', 'e5', 'Nf3']);
  assert.deepEqual(sanLine(new Game('4k3/P7/8/8/8/8/8/4K3 w - - 0 1').position(), ['a7a8n']).map(m => m.san), ['a8=N']);
});

test('UCI lines: options, info lines with and without a line, bestmove', () => {
  assert.deepEqual(parseOption('option name UCI_Elo type spin default 1500 min 800 max 2650'), { name: 'UCI_Elo', type: 'spin', default: '1500', min: 800, max: 2650, vars: [] });
  assert.deepEqual(parseOption('option name Clear Hash type button'), { name: 'Clear Hash', type: 'button', vars: [] });
  assert.deepEqual(parseOption('option name SyzygyPath type string default <empty>').default, '<empty>');
  assert.deepEqual(parseOption('option name Style type combo default Normal var Solid var Normal var Risky').vars, ['Solid', 'Normal', 'Risky']);
  assert.deepEqual(parseInfo('info depth 12 multipv 2 score cp -31 wdl 40 700 260 time 80 nodes 123456 nps 1543200 pv e7e5 g1f3'), {
    multipv: 2, depth: 12, score: { cp: -31 }, wdl: [40, 700, 260], time: 80, nodes: 123456, nps: 1543200, pv: ['e7e5', 'g1f3'],
  });
  const mate = parseInfo('info depth 5 score mate -2 upperbound nodes 10 pv h7h8');
  assert.deepEqual([mate.score, mate.bound, mate.multipv], [{ mate: -2 }, 'upperbound', 1]);
  for (const line of ['info depth 5 currmove e2e4 currmovenumber 1', 'info hashfull 12', 'info string 0 tablebase files found', 'info depth 3 score cp 5 nodes 9']) {
    assert.equal(parseInfo(line), undefined, line);
  }
  assert.deepEqual(parseBestmove('bestmove e2e4 ponder e7e5'), { move: 'e2e4', ponder: 'e7e5' });
  assert.deepEqual(parseBestmove('bestmove (none)'), { move: undefined, ponder: undefined });
  assert.deepEqual([scoreText({ cp: 35 }, true), scoreText({ cp: 35 }, false), scoreText({ mate: 3 }, false), scoreText({ cp: 0 }, true)], ['+0.35', '-0.35', '-#3', '0.00']);
});
