#!/usr/bin/env node
// Fits the win/draw/loss model of src/search/wdl.cpp to games with scores, as fastchess
// and cutechess-cli write them: every move's comment starts with the mover's score in
// pawns ({+0.50/9 0.354s}). For a score s (centipawns, mover's side) and the material m
// of the position the mover searched (pawn 1, knight and bishop 3, rook 5, queen 9):
//   W = 1 / (1 + exp((a(m) - s) / b(m))),  L = the same for -s,  D = 1 - W - L,
// with a and b cubic polynomials of x = clamp(m, 10, 78) / 58, fitted by maximum
// likelihood on the games' results. One game in five (every fifth game of each file) is
// held out of the fit; the predicted against the observed rates on those games are
// printed in bins of score.
//
//   node tools/wdl/fit.js [--holdout K] [--max-cp N] [--write] file.pgn ...
//
// With --write the constants and the comment that names this command are written into
// src/search/wdl.cpp (rebuild the engine afterwards). A game whose move text does not
// end with its result (the last one of a file that is still being written) is left
// out. Needs chess.js from tools/match (cd tools/match && npm ci). The games of the
// engine's constants are in tools/wdl/selfplay-10+0.1.pgn.xz (unpack with xz -dk);
// they were played by
//   fastchess -engine cmd=./tessaryn name=A -engine cmd=./tessaryn name=B
//     -each tc=10+0.1 option.Hash=64 -openings file=openings.epd format=epd order=random
//     -repeat -games 2 -concurrency 7 -resign movecount=4 score=800
//     -draw movenumber=50 movecount=10 score=5 -pgnout file=selfplay.pgn
// from 6,000 positions of 6 to 10 random plies that Stockfish at depth 9 scored
// within 2 pawns.
import { readFileSync, writeFileSync } from 'node:fs';
import { relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../match/package.json', import.meta.url));
const { Chess } = require('chess.js');

const args = process.argv.slice(2);
let holdout = 5;
let maxCp = 1500;
let write = false;
const files = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--holdout') holdout = Number(args[++i]);
  else if (args[i] === '--max-cp') maxCp = Number(args[++i]);
  else if (args[i] === '--write') write = true;
  else files.push(args[i]);
}
if (files.length === 0) {
  console.error('usage: node tools/wdl/fit.js [--holdout K] [--max-cp N] [--write] file.pgn ...');
  process.exit(2);
}

const VALUES = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
function material(chess) {
  let m = 0;
  for (const row of chess.board()) for (const sq of row) if (sq) m += VALUES[sq.type];
  return m;
}

// The games of a PGN text: tags and the move text with its comments.
function* games(text) {
  const blocks = text.split(/\n(?=\[Event )/);
  for (const block of blocks) {
    const tags = {};
    for (const m of block.matchAll(/^\[(\w+) "(.*)"\]$/gm)) tags[m[1]] = m[2];
    const body = block.replace(/^\[.*\]$/gm, '').trim();
    if (!tags.Result || !body || !body.endsWith(tags.Result)) continue;
    yield { tags, body };
  }
}

// The tokens of the move text: moves (SAN) and comments, in order.
function tokens(body) {
  const out = [];
  const re = /\{([^}]*)\}|([^\s{}]+)/g;
  for (const m of body.matchAll(re)) {
    if (m[1] !== undefined) out.push({ comment: m[1] });
    else {
      const t = m[2];
      if (/^\d+\.+$/.test(t) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(t)) continue;
      out.push({ san: t.replace(/^\d+\.+/, '') });
    }
  }
  return out;
}

// Samples [s, m, outcome] (outcome 1 win, 0 draw, -1 loss for the mover) of one game.
function samples(game) {
  const result = game.tags.Result;
  const white = result === '1-0' ? 1 : result === '0-1' ? -1 : result === '1/2-1/2' ? 0 : null;
  if (white === null) return [];
  const chess = new Chess(game.tags.FEN || undefined);
  const out = [];
  let pending = null; // the mover's side and material before the move just played
  for (const t of tokens(game.body)) {
    if (t.san !== undefined) {
      pending = { side: chess.turn(), m: material(chess) };
      try {
        chess.move(t.san, { strict: false });
      } catch {
        return out; // a move chess.js cannot read ends the game's samples
      }
    } else if (pending) {
      const score = /^\s*([+-]?\d+(?:\.\d+)?)\//.exec(t.comment);
      if (score) {
        const s = Math.round(Number(score[1]) * 100);
        if (Math.abs(s) <= maxCp) out.push([s, pending.m, pending.side === 'w' ? white : -white]);
      }
      pending = null;
    }
  }
  return out;
}

const fit = [];
const held = [];
let gameCount = 0;
for (const file of files) {
  let index = 0;
  for (const g of games(readFileSync(file, 'utf8'))) {
    const s = samples(g);
    if (s.length === 0) continue;
    gameCount++;
    (holdout > 0 && index++ % holdout === holdout - 1 ? held : fit).push(...s);
  }
}
console.log(`${gameCount} games: ${fit.length} positions fitted, ${held.length} held out`);

// Equal samples counted once, with their number: the fit's cost no longer grows with
// the games.
function aggregate(data) {
  const counts = new Map();
  for (const [s, m, o] of data) {
    const key = `${s} ${m} ${o}`;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return [...counts].map(([key, n]) => [...key.split(' ').map(Number), n]);
}
const fitCounted = aggregate(fit);
const heldCounted = aggregate(held);

const xOf = (m) => Math.min(Math.max(m, 10), 78) / 58;
const poly = (c, x) => ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
const sigmoid = (u) => 1 / (1 + Math.exp(-u));

function chances(p, s, m) {
  const x = xOf(m);
  const a = poly(p.a, x);
  const b = Math.max(poly(p.b, x), 1);
  const w = sigmoid((s - a) / b);
  const l = sigmoid((-s - a) / b);
  return [w, Math.max(1 - w - l, 1e-9), l];
}

// Mean negative log-likelihood and its gradient in the eight coefficients.
function lossAndGradient(p, data) {
  const ga = [0, 0, 0, 0];
  const gb = [0, 0, 0, 0];
  let loss = 0;
  let n = 0;
  for (const [s, m, o, count] of data) {
    n += count;
    const x = xOf(m);
    const a = poly(p.a, x);
    const b = Math.max(poly(p.b, x), 1);
    const u = (s - a) / b;
    const v = (-s - a) / b;
    const w = sigmoid(u);
    const l = sigmoid(v);
    const d = Math.max(1 - w - l, 1e-9);
    // d/da and d/db of w and l.
    const dwa = (-w * (1 - w)) / b;
    const dwb = (-w * (1 - w) * u) / b;
    const dla = (-l * (1 - l)) / b;
    const dlb = (-l * (1 - l) * v) / b;
    let da;
    let db;
    if (o === 1) {
      loss -= count * Math.log(w);
      da = -dwa / w;
      db = -dwb / w;
    } else if (o === -1) {
      loss -= count * Math.log(l);
      da = -dla / l;
      db = -dlb / l;
    } else {
      loss -= count * Math.log(d);
      da = (dwa + dla) / d;
      db = (dwb + dlb) / d;
    }
    const powers = [x * x * x, x * x, x, 1];
    for (let i = 0; i < 4; i++) {
      ga[i] += count * da * powers[i];
      gb[i] += count * db * powers[i];
    }
  }
  return { loss: loss / n, ga: ga.map((g) => g / n), gb: gb.map((g) => g / n) };
}

// Adam on the eight coefficients, from a flat start (a = 150, b = 80).
function optimise(data) {
  const p = { a: [0, 0, 0, 150], b: [0, 0, 0, 80] };
  const keys = ['a', 'b'];
  const mom = { a: [0, 0, 0, 0], b: [0, 0, 0, 0] };
  const vel = { a: [0, 0, 0, 0], b: [0, 0, 0, 0] };
  const rate = 2;
  let last = Infinity;
  for (let step = 1; step <= 4000; step++) {
    const { loss, ga, gb } = lossAndGradient(p, data);
    const g = { a: ga, b: gb };
    for (const k of keys)
      for (let i = 0; i < 4; i++) {
        mom[k][i] = 0.9 * mom[k][i] + 0.1 * g[k][i];
        vel[k][i] = 0.999 * vel[k][i] + 0.001 * g[k][i] * g[k][i];
        const mh = mom[k][i] / (1 - 0.9 ** step);
        const vh = vel[k][i] / (1 - 0.999 ** step);
        p[k][i] -= (rate * mh) / (Math.sqrt(vh) + 1e-12);
      }
    if (step % 500 === 0) {
      if (Math.abs(last - loss) < 1e-7) break;
      last = loss;
    }
  }
  return p;
}

const p = optimise(fitCounted);
const r = (c) => c.map((v) => Number(v.toFixed(3)));
console.log(`loss on the fitted positions ${lossAndGradient(p, fitCounted).loss.toFixed(5)}`);
if (held.length) console.log(`loss on the held-out positions ${lossAndGradient(p, heldCounted).loss.toFixed(5)}`);
console.log('');
console.log('constexpr double A[4] = {' + r(p.a).join(', ') + '};');
console.log('constexpr double B[4] = {' + r(p.b).join(', ') + '};');
console.log('');
for (const m of [10, 20, 30, 40, 50, 58, 70, 78]) {
  const x = xOf(m);
  console.log(`m ${String(m).padStart(2)}: a ${poly(p.a, x).toFixed(1).padStart(7)}  b ${poly(p.b, x).toFixed(1).padStart(6)}`);
}

// Predicted against observed rates on the held-out games, in bins of score.
const check = held.length ? held : fit;
console.log('');
console.log(`${held.length ? 'held-out' : 'fitted'} positions: predicted / observed win, draw, loss (per mille)`);
console.log('score bin       count   W pred/obs   D pred/obs   L pred/obs');
const edges = [-Infinity, -400, -250, -150, -100, -60, -30, -10, 10, 30, 60, 100, 150, 250, 400, Infinity];
for (let i = 0; i + 1 < edges.length; i++) {
  const lo = edges[i];
  const hi = edges[i + 1];
  const bin = check.filter(([s]) => s >= lo && s < hi);
  if (bin.length === 0) continue;
  const pred = [0, 0, 0];
  const obs = [0, 0, 0];
  for (const [s, m, o] of bin) {
    const c = chances(p, s, m);
    for (let k = 0; k < 3; k++) pred[k] += c[k];
    obs[o === 1 ? 0 : o === 0 ? 1 : 2]++;
  }
  const pm = (v) => String(Math.round((1000 * v) / bin.length)).padStart(4);
  const label = `[${lo === -Infinity ? '-inf' : lo}, ${hi === Infinity ? 'inf' : hi})`.padEnd(14);
  console.log(
    `${label} ${String(bin.length).padStart(7)}  ${pm(pred[0])}/${pm(obs[0])}    ${pm(pred[1])}/${pm(obs[1])}    ${pm(pred[2])}/${pm(obs[2])}`,
  );
}

if (write) {
  // The engine's own source in this repository (this script is tools/wdl/fit.js).
  const source = new URL('../../src/search/wdl.cpp', import.meta.url);
  const text = readFileSync(source, 'utf8');
  const options = args.filter((a) => !files.includes(a)).join(' ');
  // The games as named from the repository's root, so that the command reruns there.
  const root = fileURLToPath(new URL('../../', import.meta.url));
  const named = files.map((f) => relative(root, resolve(f))).join(' ');
  const comment =
    `// Fitted to ${gameCount} of the engine's own games by\n` + `//   node tools/wdl/fit.js ${options} ${named}\n`;
  const updated = text
    .replace(/\/\/ Fitted to [^\n]*\n\/\/   node tools\/wdl\/fit\.js[^\n]*\n/, comment)
    .replace(/constexpr double A\[4\] = \{[^}]*\};/, `constexpr double A[4] = {${r(p.a).join(', ')}};`)
    .replace(/constexpr double B\[4\] = \{[^}]*\};/, `constexpr double B[4] = {${r(p.b).join(', ')}};`);
  writeFileSync(source, updated);
  console.log(updated === text ? '\nsrc/search/wdl.cpp: unchanged' : '\nwritten into src/search/wdl.cpp');
}
