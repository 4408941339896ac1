// The match: options, engines, the pool of concurrent games, the output
// files and the summary.

import { parseArgs } from 'node:util';
import { accessSync, constants, mkdirSync, readFileSync, writeFileSync, appendFileSync } from 'node:fs';
import { dirname, join, resolve, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import { playGame, dialogueText, FAULT_KINDS, LINE_KINDS, DETAIL_LIMIT } from './game.js';
import { parseTc } from './clock.js';
import { parseOpenings } from './openings.js';
import { eloStats, formatElo } from './elo.js';
import { liveEngines, nowMs } from './engine.js';
import { makeRng } from './rng.js';
import { Worker } from 'node:worker_threads';
import { monitorEventLoopDelay } from 'node:perf_hooks';

export { makeRng };

const HERE = dirname(dirname(fileURLToPath(import.meta.url)));
const REPO = resolve(HERE, '..', '..');

const USAGE = `usage: node tools/match/match.js [options]

  --games N            games to play (default 8); each opening twice, colours swapped
  --tc TC              B+I: clock of B seconds plus I per move (default 2+0.05);
                       B or B+0 is sudden death; M/B or M/B+I gives B seconds
                       for every M moves (40/20, 40/20+0.1), with movestogo
  --concurrency N      games at a time, each with its own engine processes (default 2)
  --engine PATH        engine under test, A (default ./tessaryn at the repo root)
  --opponent X         stockfish | self | PATH (default stockfish)
  --elo N              stockfish's UCI_Elo, 0 for full strength (default 1700)
  --maxplies N         adjudicate a draw after N plies, 0 for never (default 400)
  --adj-material P     adjudicate a win when one side is P pawns of material ahead ...
  --adj-plies K        ... for K plies in a row (default off; K default 10)
  --out DIR            where to write results (default tools/match/out/<time>)
  --engine-option N=V  setoption for A, repeatable (default Hash=16 Threads=1,
                       each sent only when the engine offers it)
  --opponent-option N=V  setoption for B, repeatable, on top of the defaults
  --info strict|uci    info tokens A may use: strict = depth seldepth score time
                       nodes nps pv hashfull currmove currmovenumber string;
                       uci = the whole UCI set (default strict)
  --check-opponent     check B as well (always so with --opponent self)
  --margin MS          time allowed beyond the clock before a forfeit (default 0)
  --delay MS           A's output reaches the harness MS ms late, as over a slow
                       link; the clocks and deadlines count the lag (default 0)
  --hang MS            bestmove wait beyond the clock before a hang (default 5000)
  --ready MS           readyok deadline after isready (default 1000)
  --quit MS            exit deadline after quit (default 2000)
  --probes N           isready sent during a search, per engine and game (default 3)
  --openings FILE      EPD or FEN lines (default tools/match/openings.epd);
                       "startpos" plays every game from the initial position
  --shuffle            play the openings in a random order
  --seed N             random seed (default from the clock)
  --log-all            write every game's dialogue, not only failed games
  --in-process         play the games on the main thread rather than one worker
                       thread each (to debug the harness; the games' clocks
                       then share one event loop)
  --help`;

function parseOption(text) {
  const k = text.indexOf('=');
  return k < 0 ? [text, null] : [text.slice(0, k), text.slice(k + 1)];
}

// Merges option lists; later names replace earlier ones.
function mergeOptions(...lists) {
  const m = new Map();
  for (const list of lists) for (const [n, v] of list) m.set(n, v);
  return [...m];
}

function findEngine(name) {
  const ok = (p) => {
    try {
      accessSync(p, constants.X_OK);
      return true;
    } catch {
      return false;
    }
  };
  if (name.includes('/')) {
    const p = resolve(name);
    if (!ok(p)) throw new Error(`engine not found or not executable: ${p}`);
    return p;
  }
  const dirs = [...(process.env.PATH || '').split(delimiter), '/usr/games', '/usr/local/games'];
  for (const d of dirs) if (d && ok(join(d, name))) return join(d, name);
  throw new Error(`engine "${name}" not found in PATH or /usr/games`);
}

function int(v, name, min = 0) {
  const n = Number(v);
  if (!Number.isInteger(n) || n < min) throw new Error(`--${name} needs an integer >= ${min}, got "${v}"`);
  return n;
}

export function buildConfig(argv) {
  const { values: o } = parseArgs({
    args: argv,
    options: {
      games: { type: 'string', default: '8' },
      tc: { type: 'string', default: '2+0.05' },
      concurrency: { type: 'string', default: '2' },
      engine: { type: 'string', default: join(REPO, 'tessaryn') },
      opponent: { type: 'string', default: 'stockfish' },
      elo: { type: 'string', default: '1700' },
      maxplies: { type: 'string', default: '400' },
      'adj-material': { type: 'string', default: '0' },
      'adj-plies': { type: 'string', default: '10' },
      out: { type: 'string' },
      'engine-option': { type: 'string', multiple: true, default: [] },
      'opponent-option': { type: 'string', multiple: true, default: [] },
      info: { type: 'string', default: 'strict' },
      'check-opponent': { type: 'boolean', default: false },
      margin: { type: 'string', default: '0' },
      delay: { type: 'string', default: '0' },
      hang: { type: 'string', default: '5000' },
      ready: { type: 'string', default: '1000' },
      quit: { type: 'string', default: '2000' },
      probes: { type: 'string', default: '3' },
      openings: { type: 'string', default: join(HERE, 'openings.epd') },
      shuffle: { type: 'boolean', default: false },
      seed: { type: 'string' },
      'log-all': { type: 'boolean', default: false },
      'in-process': { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
    strict: true,
  });
  if (o.help) return { help: true };
  if (o.info !== 'strict' && o.info !== 'uci') throw new Error('--info is strict or uci');

  const enginePath = findEngine(o.engine);
  const aGiven = o['engine-option'].map(parseOption);
  const aDefaults = [['Hash', '16'], ['Threads', '1']];
  const aOptions = mergeOptions(aDefaults, aGiven);
  // Defaults not given on the command line are sent only when advertised.
  const ifOffered = aDefaults.map(([n]) => n).filter((n) => !aGiven.some(([g]) => g === n));
  const A = { path: enginePath, options: aOptions, ifOffered, checked: true, info: o.info, delayMs: int(o.delay, 'delay') };
  let B;
  const elo = int(o.elo, 'elo');
  const bExtra = o['opponent-option'].map(parseOption);
  if (o.opponent === 'self') {
    B = { ...A, options: mergeOptions(aOptions, bExtra), ifOffered: ifOffered.filter((n) => !bExtra.some(([g]) => g === n)), delayMs: 0 };
  } else if (o.opponent === 'stockfish') {
    const sf = [['Threads', '1'], ['Hash', '16']];
    if (elo > 0) sf.push(['UCI_LimitStrength', 'true'], ['UCI_Elo', String(elo)]);
    B = { path: findEngine('stockfish'), options: mergeOptions(sf, bExtra), checked: o['check-opponent'], info: 'uci' };
  } else {
    B = { path: findEngine(o.opponent), options: bExtra, checked: o['check-opponent'], info: 'uci' };
  }

  const openings = o.openings === 'startpos' ? [{ fen: null, name: 'start position' }] : parseOpenings(readFileSync(o.openings, 'utf8'));
  if (openings.length === 0) throw new Error(`no positions in ${o.openings}`);
  const stamp = new Date().toISOString().replace(/[:.]/g, '-').slice(0, 19);
  const seed = o.seed !== undefined ? int(o.seed, 'seed') : Date.now() % 2147483647;
  return {
    games: int(o.games, 'games', 1),
    concurrency: int(o.concurrency, 'concurrency', 1),
    tc: parseTc(o.tc),
    opponentText: o.opponent === 'stockfish' ? `stockfish${elo > 0 ? ` (UCI_Elo ${elo})` : ''}` : o.opponent,
    maxPlies: int(o.maxplies, 'maxplies'),
    adjMaterial: int(o['adj-material'], 'adj-material'),
    adjPlies: int(o['adj-plies'], 'adj-plies', 1),
    marginMs: int(o.margin, 'margin'),
    hangMs: int(o.hang, 'hang', 1),
    readyMs: int(o.ready, 'ready', 1),
    quitMs: int(o.quit, 'quit', 1),
    handshakeMs: 10000,
    probes: int(o.probes, 'probes'),
    openings,
    openingsFile: o.openings,
    shuffle: o.shuffle,
    seed,
    logAll: o['log-all'],
    inProcess: o['in-process'],
    out: o.out ? resolve(o.out) : join(HERE, 'out', stamp),
    players: { A, B },
    event: 'Tessaryn match',
  };
}

function lengthStats(plies) {
  if (plies.length === 0) return 'none';
  const s = [...plies].sort((x, y) => x - y);
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  const mid = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  const bins = [[0, 80], [80, 160], [160, 240], [240, 320], [320, Infinity]]
    .map(([lo, hi]) => `${hi === Infinity ? `${lo}+` : `${lo}-${hi - 1}`}: ${s.filter((p) => p >= lo && p < hi).length}`);
  return `min ${s[0]}, median ${mid}, mean ${mean.toFixed(1)}, max ${s[s.length - 1]}; ${bins.join(', ')}`;
}

// Full-move number of an opening position (1 for the start position).
function moveNumber(opening) {
  const n = opening.fen ? Number(opening.fen.trim().split(/\s+/)[5]) : 1;
  return Number.isInteger(n) && n > 0 ? n : 1;
}

// A game's fault counts by kind, of the checked engines or of the opponent
// (the game record counts them under "checked:kind").
function kindCounts(counts, checked) {
  return Object.fromEntries(Object.keys(FAULT_KINDS).filter((k) => counts[`${checked}:${k}`]).map((k) => [k, counts[`${checked}:${k}`]]));
}

// The same as "name n, name n"; null when there are none.
function countsText(counts, checked) {
  const parts = Object.entries(kindCounts(counts, checked)).map(([k, n]) => `${FAULT_KINDS[k]} ${n}`);
  return parts.length ? parts.join(', ') : null;
}

// A lowest clock: { ms, ply } of a game, with `game` over a match.
function lowestText(low) {
  return low === null ? 'n/a' : `${low.ms.toFixed(1)} ms at ply ${low.ply}${low.game ? ` of game ${low.game}` : ''}`;
}

function failureReport(g, cfg) {
  const low = g.timing.lowest;
  const lines = [
    `Game ${g.index + 1}: ${g.result} (${g.reason}), A played ${g.aIsWhite ? 'white' : 'black'}`,
    `Opening: ${g.opening.fen ? `${g.opening.name || '-'}, ${g.opening.fen}` : 'start position'}`,
    `Lowest clock after a move (before the increment): A ${lowestText(low.A)}; B ${lowestText(low.B)}`,
  ];
  const mine = countsText(g.counts, true);
  const theirs = countsText(g.counts, false);
  if (mine) lines.push(`Counts: ${mine}`);
  if (theirs) lines.push(`Opponent problems: ${theirs}`);
  lines.push('', 'Faults:',
    ...g.faults.map((f) => `  ${f.checked ? 'VIOLATION' : 'opponent problem'} ${f.player} ply ${f.ply} [${f.kind}] ${f.text}`));
  const total = Object.values(g.counts).reduce((a, b) => a + b, 0);
  if (total > g.faults.length) lines.push(`  (${total - g.faults.length} more not listed: details are kept for the first ${DETAIL_LIMIT} of each kind)`);
  lines.push('', g.pgn, '', `Dialogue (ms since game start; > to engine, < from engine, ! stderr, # harness):`);
  for (const d of g.dialogues) lines.push('', dialogueText(d));
  lines.push('');
  return lines.join('\n');
}

// The harness's own delays and the machine's, over the games' timing
// records, and each player's lowest clock after a reply, with its game.
function timingSummary(results) {
  const t = { searches: 0, lagged: 0, lagMax: 0, waitMax: 0, loopMax: 0, loopP99: 0, lowest: { A: null, B: null } };
  for (const g of results) {
    const x = g.timing;
    if (!x) continue;
    t.searches += x.searches;
    t.lagged += x.lagged;
    for (const k of ['lagMax', 'waitMax', 'loopMax', 'loopP99']) t[k] = Math.max(t[k], x[k]);
    for (const [label, low] of Object.entries(x.lowest)) {
      if (low && (t.lowest[label] === null || low.ms < t.lowest[label].ms)) t.lowest[label] = { ...low, game: g.index + 1 };
    }
  }
  return t;
}

export function summarize(results, cfg, wallSeconds) {
  let w = 0, d = 0, l = 0;
  const reasons = {};
  const checked = Object.fromEntries(Object.keys(FAULT_KINDS).map((k) => [k, 0]));
  const opponent = Object.fromEntries(Object.keys(FAULT_KINDS).map((k) => [k, 0]));
  for (const g of results) {
    if (g.aScore === 1) w++;
    else if (g.aScore === 0) l++;
    else if (g.aScore === 0.5) d++;
    reasons[g.reason] = (reasons[g.reason] || 0) + 1;
    for (const [key, n] of Object.entries(g.counts)) {
      const [isChecked, kind] = key.split(':');
      (isChecked === 'true' ? checked : opponent)[kind] += n;
    }
  }
  const elo = eloStats({ wins: w, draws: d, losses: l });
  const violations = Object.values(checked).reduce((a, b) => a + b, 0);
  const text = [
    `Engine A: ${cfg.players.A.path}`,
    `Engine B: ${cfg.players.B.path} (${cfg.opponentText})`,
    `Games: ${results.length}, tc ${cfg.tc.text}, concurrency ${cfg.concurrency}, seed ${cfg.seed}` +
      (cfg.players.A.delayMs ? `, A's output delayed ${cfg.players.A.delayMs} ms` : ''),
    `A: W ${w}  D ${d}  L ${l}  score ${(elo.score * 100).toFixed(1)}%`,
    `Elo difference (A - B): ${formatElo(elo)} (95%)`,
    `Endings: ${Object.entries(reasons).sort((x, y) => y[1] - x[1]).map(([r, n]) => `${r} ${n}`).join(', ')}`,
    `Game length in plies: ${lengthStats(results.map((g) => g.plies))}`,
    `Games from openings at move 40 or later: ${results.filter((g) => moveNumber(g.opening) >= 40).length}, ` +
      `reaching move 100: ${results.filter((g) => moveNumber(g.opening) + g.plies / 2 >= 100).length}`,
    `Checks on A${cfg.players.B.checked ? ' and B' : ''}: ${Object.entries(FAULT_KINDS).filter(([k]) => !LINE_KINDS.includes(k)).map(([k, t]) => `${t} ${checked[k]}`).join(', ')}`,
    `Printed lines of A${cfg.players.B.checked ? ' and B' : ''}: ${LINE_KINDS.map((k) => `${FAULT_KINDS[k]} ${checked[k]}`).join(', ')}`,
  ];
  const t = timingSummary(results);
  text.push(`Harness: loop delay during ${cfg.players.B.checked ? 'A\'s and B\'s' : 'A\'s'} searches ${t.lagMax.toFixed(1)} ms at most, over 5 ms in ${t.lagged} of ${t.searches}` +
    ` searches; games' loop delay p99 ${t.loopP99.toFixed(1)} ms (worst game), max ${t.loopMax.toFixed(1)} ms` +
    (cfg.mainLoop ? `; main thread max ${cfg.mainLoop.max.toFixed(1)} ms` : ''));
  text.push(`Machine: longest wait for a CPU by a checked engine in one search ${t.waitMax.toFixed(1)} ms`);
  text.push(`Lowest clock after a move (before the increment): A ${lowestText(t.lowest.A)}; B ${lowestText(t.lowest.B)}`);
  const oppTotal = Object.values(opponent).reduce((a, b) => a + b, 0);
  if (oppTotal) {
    text.push(`Opponent problems (not checked): ${Object.entries(FAULT_KINDS).filter(([k]) => opponent[k]).map(([k, t]) => `${t} ${opponent[k]}`).join(', ')}`);
  }
  text.push(`Wall time: ${wallSeconds.toFixed(1)} s`);
  text.push(violations ? `RESULT: FAIL, ${violations} violation(s); see ${join(cfg.out, 'failures')}` : 'RESULT: PASS');
  return {
    text: text.join('\n'),
    json: { wins: w, draws: d, losses: l, ...elo, reasons, checks: checked, opponentProblems: opponent, violations, wallSeconds, timing: { ...t, mainLoop: cfg.mainLoop ?? null } },
    violations,
  };
}

export async function runMatch(cfg, log = (s) => console.log(s)) {
  mkdirSync(cfg.out, { recursive: true });
  const pgnFile = join(cfg.out, 'games.pgn');
  writeFileSync(pgnFile, '');
  const rng = makeRng(cfg.seed);
  const order = cfg.openings.map((_, i) => i);
  if (cfg.shuffle) {
    for (let i = order.length - 1; i > 0; i--) {
      const j = Math.floor(rng() * (i + 1));
      [order[i], order[j]] = [order[j], order[i]];
    }
  }
  const t0 = nowMs();
  const mainLoop = monitorEventLoopDelay({ resolution: 10 });
  mainLoop.enable();
  const results = [];
  let next = 0;
  const worker = async () => {
    const play = cfg.inProcess ? inProcessPlayer(cfg) : workerPlayer(cfg);
    try {
      while (next < cfg.games) {
        const index = next++;
        const opening = cfg.openings[order[Math.floor(index / 2) % order.length]];
        const g = await play({ index, opening, aIsWhite: index % 2 === 0, seed: cfg.seed + index * 7919 });
        done(g);
      }
    } finally {
      await play.close();
    }
  };
  const done = (g) => {
    const index = g.index;
    results.push(g);
    appendFileSync(pgnFile, g.pgn + '\n\n');
    const bad = g.faults.filter((f) => f.checked).length;
    if (g.faults.length || cfg.logAll) {
      const dir = join(cfg.out, g.faults.length ? 'failures' : 'dialogues');
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, `game-${String(index + 1).padStart(3, '0')}.txt`), failureReport(g, cfg));
    }
    g.dialogues = null; // written out above; a long run need not hold them
    log(`Game ${index + 1}/${cfg.games} (A ${g.aIsWhite ? 'white' : 'black'}, ${g.opening.name || 'custom'}): ` +
      `${g.result} ${g.reason}, ${g.plies} plies, ${g.seconds.toFixed(1)} s${bad ? `, ${bad} VIOLATION(S)` : ''}`);
  };
  await Promise.all(Array.from({ length: Math.min(cfg.concurrency, cfg.games) }, worker));
  mainLoop.disable();
  cfg.mainLoop = { max: Math.max(0, mainLoop.max / 1e6 - 10), p99: Math.max(0, mainLoop.percentile(99) / 1e6 - 10) };
  results.sort((x, y) => x.index - y.index);
  const summary = summarize(results, cfg, (nowMs() - t0) / 1000);
  writeFileSync(join(cfg.out, 'summary.txt'), summary.text + '\n');
  writeFileSync(join(cfg.out, 'summary.json'), JSON.stringify({
    ...summary.json,
    games: results.map((g) => ({ index: g.index + 1, opening: g.opening.name, startMove: moveNumber(g.opening), aWhite: g.aIsWhite, result: g.result, reason: g.reason, plies: g.plies,
      checks: kindCounts(g.counts, true), opponentProblems: kindCounts(g.counts, false), lowestClock: g.timing.lowest, faults: g.faults })),
  }, null, 2) + '\n');
  return summary;
}

// Engine processes started by worker threads, by pid, so an interrupt can
// end them.
const workerPids = new Set();

// Plays games on the main thread.
function inProcessPlayer(cfg) {
  const play = (job) => playGame({ ...job, cfg, rng: makeRng(job.seed) });
  play.close = async () => {};
  return play;
}

// Plays games, one at a time, on a worker thread of its own.
function workerPlayer(cfg) {
  const w = new Worker(new URL('./worker.js', import.meta.url), { workerData: { cfg } });
  let pending = null;
  let dead = null;
  const fail = (err) => {
    dead ??= err;
    if (pending) pending.reject(err);
    pending = null;
  };
  w.on('message', (m) => {
    if (m.type === 'started') workerPids.add(m.pid);
    else if (m.type === 'ended') workerPids.delete(m.pid);
    else if (m.type === 'result') {
      const p = pending;
      pending = null;
      p.resolve(m.game);
    } else if (m.type === 'error') fail(new Error(`internal error in a game: ${m.stack}`));
  });
  w.on('error', fail);
  w.on('exit', (code) => fail(new Error(`game worker ended with status ${code}`)));
  const play = (job) => new Promise((resolve, reject) => {
    if (dead) {
      reject(dead);
      return;
    }
    pending = { resolve, reject };
    w.postMessage(job);
  });
  play.close = async () => {
    dead ??= new Error('game worker closed');
    await w.terminate();
  };
  return play;
}

export async function main(argv) {
  let cfg;
  try {
    cfg = buildConfig(argv);
  } catch (e) {
    console.error(`match: ${e.message}`);
    console.error('(node tools/match/match.js --help lists the options)');
    return 2;
  }
  if (cfg.help) {
    console.log(USAGE);
    return 0;
  }
  const stopAll = () => {
    for (const e of liveEngines) e.kill();
    for (const pid of workerPids) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    process.exit(130);
  };
  process.on('SIGINT', stopAll);
  process.on('SIGTERM', stopAll);
  console.log(`Match: ${cfg.players.A.path} vs ${cfg.opponentText}, ${cfg.games} games, tc ${cfg.tc.text}, ` +
    `concurrency ${cfg.concurrency}, output ${cfg.out}`);
  const summary = await runMatch(cfg);
  console.log('');
  console.log(summary.text);
  return summary.violations ? 1 : 0;
}
