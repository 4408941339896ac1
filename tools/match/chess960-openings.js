#!/usr/bin/env node
// Writes the 960 start positions of Chess960 (Fischer random chess) as EPD lines, in
// the order of their standard numbers 0 to 959 (518 is the usual start position), for
// a tournament manager's -variant fischerandom games:
//
//   node chess960-openings.js FILE            Shredder-FEN castling ("HAha")
//   node chess960-openings.js --xfen FILE     X-FEN castling ("KQkq")
//   fastchess ... -variant fischerandom -openings file=FILE format=epd order=random
//
// No dependencies: the numbering places the pieces by arithmetic alone.

import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// Where the two knights go among the five squares left after the bishops and the queen.
const KNIGHTS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

// The white back rank of start position n (0 to 959), files a to h: the light-squared
// bishop by n mod 4 (b, d, f, h), the dark-squared one by the next base-4 digit (a, c,
// e, g), the queen by the base-6 digit after it among the free squares, the knights by
// what is left (0 to 9), then rook, king and rook on the last three free squares.
export function backRank(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new RangeError(`no start position ${n}`);
  const rank = Array(8).fill(null);
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  const free = () => rank.flatMap((p, file) => (p ? [] : [file]));
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const left = free();
  for (const k of KNIGHTS[n]) rank[left[k]] = 'N';
  const [r1, k, r2] = free();
  rank[r1] = 'R';
  rank[k] = 'K';
  rank[r2] = 'R';
  return rank.join('');
}

// The EPD of start position n: white to move, both colours holding both rights.
export function startPosition(n, { xfen = false } = {}) {
  const white = backRank(n);
  const rooks = [...white].flatMap((p, file) => (p === 'R' ? ['abcdefgh'[file]] : []));
  const castling = xfen ? 'KQkq' : (rooks[1] + rooks[0]).toUpperCase() + rooks[1] + rooks[0];
  const board = `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white}`;
  return `${board} w ${castling} - hmvc 0; fmvn 1; id "Chess960 ${n}";`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const xfen = args.includes('--xfen');
  const file = args.find((a) => !a.startsWith('--'));
  if (!file) {
    console.error('usage: node chess960-openings.js [--xfen] FILE');
    process.exit(2);
  }
  const lines = Array.from({ length: 960 }, (_, n) => startPosition(n, { xfen }));
  writeFileSync(file, lines.join('\n') + '\n');
  console.log(`${file}: ${lines.length} Chess960 start positions`);
}
