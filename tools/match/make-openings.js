#!/usr/bin/env node
// Writes openings.epd: known opening lines played out with chess.js, plus a
// few hand-set endgames and late middlegames with high move numbers.
//
//   node make-openings.js            rewrite openings.epd
//   node make-openings.js --check    also print a short stockfish evaluation
//                                    of each position (needs stockfish)
//
// The en-passant field is written after every double pawn push, capture
// possible or not, as a GUI that writes the field literally would.

import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

const LINES = [
  ['Ruy Lopez, Closed', 'e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O'],
  ['Ruy Lopez, Morphy, before castling', 'e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7'],
  ['Ruy Lopez, Berlin endgame', 'e4 e5 Nf3 Nc6 Bb5 Nf6 O-O Nxe4 d4 Nd6 Bxc6 dxc6 dxe5 Nf5 Qxd8+ Kxd8'],
  ['Ruy Lopez, Exchange', 'e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6 O-O f6 d4 exd4 Nxd4 c5 Nb3 Qxd1 Rxd1'],
  ['Italian, Giuoco Pianissimo', 'e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d3 d6'],
  ['Two Knights, Modern', 'e4 e5 Nf3 Nc6 Bc4 Nf6 d3 Be7 O-O O-O Re1 d6 c3'],
  ['Two Knights, Modern Attack, en passant open', 'e4 e5 Nf3 Nc6 Bc4 Nf6 d4 exd4 e5 d5'],
  ['Scotch, Mieses', 'e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Nf6 Nxc6 bxc6 e5 Qe7 Qe2 Nd5 c4'],
  ['Four Knights, Scotch', 'e4 e5 Nf3 Nc6 Nc3 Nf6 d4 exd4 Nxd4 Bb4 Nxc6 bxc6 Bd3 d5 exd5 cxd5 O-O O-O Bg5 c6'],
  ['Petroff, Classical', 'e4 e5 Nf3 Nf6 Nxe5 d6 Nf3 Nxe4 d4 d5 Bd3'],
  ['Vienna, Frankenstein', 'e4 e5 Nc3 Nf6 f4 d5 fxe5 Nxe4 Nf3 Be7'],
  ['Philidor, Hanham', 'e4 d6 d4 Nf6 Nc3 e5 Nf3 Nbd7 Bc4 Be7 O-O O-O'],
  ['Sicilian, Najdorf English Attack', 'e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e5 Nb3 Be6 f3'],
  ['Sicilian, Dragon Yugoslav', 'e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 g6 Be3 Bg7 f3 O-O Qd2 Nc6 O-O-O d5'],
  ['Sicilian, Sveshnikov', 'e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 Nf6 Nc3 e5 Ndb5 d6 Bg5 a6 Na3 b5'],
  ['Sicilian, Taimanov', 'e4 c5 Nf3 e6 d4 cxd4 Nxd4 Nc6 Nc3 Qc7 Be2 a6 O-O Nf6'],
  ['Sicilian, Alapin', 'e4 c5 c3 Nf6 e5 Nd5 d4 cxd4 Nf3 Nc6 cxd4 d6'],
  ['Sicilian, Rossolimo', 'e4 c5 Nf3 Nc6 Bb5 g6 O-O Bg7 Re1 e5 b4'],
  ['French, Winawer', 'e4 e6 d4 d5 Nc3 Bb4 e5 c5 a3 Bxc3+ bxc3 Ne7'],
  ['French, Advance', 'e4 e6 d4 d5 e5 c5 c3 Nc6 Nf3 Qb6 a3 c4'],
  ['French, Tarrasch', 'e4 e6 d4 d5 Nd2 Nf6 e5 Nfd7 Bd3 c5 c3 Nc6'],
  ['Caro-Kann, Classical', 'e4 c6 d4 d5 Nc3 dxe4 Nxe4 Bf5 Ng3 Bg6 h4 h6 Nf3 Nd7 h5 Bh7'],
  ['Caro-Kann, Advance', 'e4 c6 d4 d5 e5 Bf5 Nf3 e6 Be2 c5'],
  ['Scandinavian, Main line', 'e4 d5 exd5 Qxd5 Nc3 Qa5 d4 Nf6 Nf3 c6 Bc4 Bf5'],
  ['Pirc, 150 Attack', 'e4 d6 d4 Nf6 Nc3 g6 Be3 Bg7 Qd2 c6 f3 b5'],
  ['Alekhine, Modern', 'e4 Nf6 e5 Nd5 d4 d6 Nf3 dxe5 Nxe5 c6'],
  ["Queen's Gambit Declined, Tartakower", 'd4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 h6 Bh4 b6'],
  ["Queen's Gambit Accepted", 'd4 d5 c4 dxc4 Nf3 Nf6 e3 e6 Bxc4 c5 O-O a6'],
  ['Slav, Dutch variation', 'd4 d5 c4 c6 Nf3 Nf6 Nc3 dxc4 a4 Bf5 e3 e6 Bxc4 Bb4 O-O O-O'],
  ['Semi-Slav, Meran', 'd4 d5 c4 c6 Nf3 Nf6 Nc3 e6 e3 Nbd7 Bd3 dxc4 Bxc4 b5 Bd3'],
  ['Nimzo-Indian, Classical', 'd4 Nf6 c4 e6 Nc3 Bb4 Qc2 O-O a3 Bxc3+ Qxc3 d5'],
  ["Queen's Indian, Petrosian-free", 'd4 Nf6 c4 e6 Nf3 b6 g3 Ba6 b3 Bb4+ Bd2 Be7'],
  ["King's Indian, Classical", 'd4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5 O-O Nc6 d5 Ne7'],
  ['Grunfeld, Exchange', 'd4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3 Bg7 Nf3 c5'],
  ['Benko Gambit, king walk', 'd4 Nf6 c4 c5 d5 b5 cxb5 a6 bxa6 Bxa6 Nc3 d6 e4 Bxf1 Kxf1 g6 g3 Bg7'],
  ['Modern Benoni', 'd4 Nf6 c4 c5 d5 e6 Nc3 exd5 cxd5 d6 e4 g6 Nf3 Bg7 Be2 O-O O-O'],
  ['Albin Countergambit, 4.e4, en passant open', 'd4 d5 c4 e5 dxe5 d4 e4'],
  ['Dutch, Leningrad', 'd4 f5 g3 Nf6 Bg2 g6 Nf3 Bg7 O-O O-O c4 d6 Nc3 Qe8'],
  ['London System', 'd4 d5 Bf4 Nf6 e3 c5 c3 Nc6 Nd2 e6 Ngf3 Bd6 Bg3 O-O'],
  ['Catalan, Open', 'd4 Nf6 c4 e6 g3 d5 Bg2 Be7 Nf3 O-O O-O dxc4 Qc2 a6'],
  ['English, Symmetrical with Rb1', 'c4 c5 Nc3 Nc6 g3 g6 Bg2 Bg7 Rb1 e5 a3 a5'],
  ['English, Reversed Sicilian', 'c4 e5 Nc3 Nf6 Nf3 Nc6 g3 d5 cxd5 Nxd5 Bg2 Nb6 O-O Be7'],
  ['Reti, King\'s Indian Attack', 'Nf3 d5 g3 Nf6 Bg2 c6 O-O Bg4 d3 Nbd7 Nbd2 e5'],
  ['Bird, Leningrad setup', 'f4 d5 Nf3 Nf6 e3 g6 b3 Bg7 Bb2 O-O Be2 c5'],
];

// Positions set by hand: [name, FEN]. Kings and material are level; the
// move numbers are high on purpose.
const POSITIONS = [
  ['Rook endgame, four against four', '2r3k1/5pp1/7p/8/8/7P/5PP1/3R2K1 w - - 0 40'],
  ['Queen endgame, three against three', '6k1/5pp1/7p/3q4/8/6QP/5PP1/6K1 w - - 0 52'],
  ['Opposite bishops', '8/5k2/4p1p1/3b4/8/2B1P1P1/5K2/8 w - - 0 61'],
  ['Knight against bishop', '8/3k1p2/4p1p1/3n4/8/4BP2/5KP1/8 w - - 0 48'],
  ['Locked pawn ending', '8/2k5/1p3p2/p1p3p1/P1P3P1/1P3P2/2K5/8 w - - 0 55'],
  ['Rook endgame, fifty-move count high', '8/5pk1/6p1/8/r7/6P1/5PK1/3R4 b - - 86 74'],
  ['Late middlegame, rooks and knights', 'r4rk1/pp3ppp/2p2n2/8/8/2P2N2/PP3PPP/R4RK1 w - - 0 60'],
  ['Late middlegame, black to move', '2r3k1/pp3ppp/4pn2/8/8/4PN2/PP3PPP/3R2K1 b - - 4 75'],
];

// Lines replayed to a high move number: the opening position, but the move
// counter says the game is long (the time budget depends on it).
const LATE = [
  ['Queen\'s Gambit Declined, Tartakower', 60],
  ['Caro-Kann, Classical', 80],
];

// chess.js keeps the en-passant square only when a capture is possible;
// the field is set here from the last move instead.
function playLine(moves) {
  const chess = new Chess();
  let last = null;
  for (const san of moves.split(/\s+/)) last = chess.move(san);
  const f = chess.fen().split(' ');
  if (last.isBigPawn()) f[3] = `${last.to[0]}${last.color === 'w' ? '3' : '6'}`;
  const fen = f.join(' ');
  new Chess(fen); // throws if chess.js disagrees
  return fen;
}

function epdOf(name, fen) {
  const f = fen.split(' ');
  return `${f.slice(0, 4).join(' ')} hmvc ${f[4]}; fmvn ${f[5]}; id "${name}";`;
}

export function buildOpenings() {
  const out = [];
  for (const [name, moves] of LINES) out.push([name, playLine(moves)]);
  for (const [name, n] of LATE) {
    const fen = out.find(([x]) => x === name)[1].split(' ');
    fen[5] = String(n);
    out.push([`${name}, move ${n}`, fen.join(' ')]);
  }
  for (const [name, fen] of POSITIONS) {
    new Chess(fen); // throws on a bad FEN
    out.push([name, fen]);
  }
  return out;
}

async function check(list) {
  const { Engine } = await import('./lib/engine.js');
  const e = new Engine({ path: process.env.STOCKFISH || '/usr/games/stockfish', label: 'SF' });
  e.start();
  await e.handshake(5000);
  for (const [name, fen] of list) {
    e.send(`position fen ${fen}`);
    e.send('go depth 18');
    let last = '';
    e.onLine = (l) => { if (/score/.test(l)) last = l; };
    await e.waitLine((l) => l.startsWith('bestmove'), 60000, 'bestmove');
    const m = /score (cp|mate) (-?\d+)/.exec(last);
    console.log(`${(m ? `${m[1]} ${m[2]}` : '?').padEnd(10)} ${name}`);
  }
  await e.quit(2000);
}

const here = dirname(fileURLToPath(import.meta.url));
const list = buildOpenings();
const text = [
  '# Tessaryn match openings: written by make-openings.js; edit that, not this.',
  '# "startpos" is the initial position, sent as "position startpos".',
  'startpos',
  ...list.map(([name, fen]) => epdOf(name, fen)),
  '',
].join('\n');
writeFileSync(join(here, 'openings.epd'), text);
console.log(`start position and ${list.length} positions written to openings.epd`);
if (process.argv.includes('--check')) await check(list);
