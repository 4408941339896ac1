// One game between two engines, with the clocks, the rules and every check
// on the engines marked `checked`.

import { Chess } from 'chess.js';
import { readFileSync, readdirSync } from 'node:fs';
import { monitorEventLoopDelay } from 'node:perf_hooks';
import { Engine, EngineExit, Timeout, nowMs } from './engine.js';
import { parseInfo, checkInfoMoves, playUci, positionKey, MoveChecker, STRICT_TOKENS, UCI_TOKENS } from './info.js';
import { Clock, goCommand } from './clock.js';

// Kinds of fault, in the order the summary shows them.
export const FAULT_KINDS = Object.freeze({
  illegal: 'illegal moves',
  forfeit: 'time forfeits',
  crash: 'crashes',
  hang: 'hangs',
  info: 'bad info lines',
  readyok: 'slow readyok',
  exit: 'bad exits after quit',
  protocol: 'other protocol errors',
  // The printed lines (pv) of a search, played from the searched position
  // over the game's history, as tournament managers check them.
  pvillegal: 'lines with an illegal move',
  pvmated: 'lines past a checkmate or stalemate',
  pvrepetition: 'lines past a threefold repetition',
  pvfifty: 'lines past a fifty-move draw',
  pvmatelength: 'mate lines longer than the mate',
});

// The kinds above that judge printed lines, shown on a line of their own.
export const LINE_KINDS = Object.freeze(Object.keys(FAULT_KINDS).filter((k) => k.startsWith('pv')));

// Fault details kept per game and kind; the counts stay exact beyond it.
export const DETAIL_LIMIT = 25;

const PIECE_VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };

// The event loop's delay is sampled every LOOP_RESOLUTION ms; a sample is
// the time between two ticks, so an idle loop shows about this much.
const LOOP_RESOLUTION = 1;

// CPU time and time spent waiting for a CPU (run queue) of a process, its
// live threads added up, in ms, from Linux's /proc/PID/task/*/schedstat, and
// the CPU time of all its threads, ended ones included, from /proc/PID/stat
// in 10 ms ticks (an engine that starts a thread per search has ended it by
// the time bestmove is read); null where that cannot be read. Tells an
// engine that was slow from one that the machine did not run.
const TICK_MS = 10; // USER_HZ is 100 on Linux
export function schedStat(pid) {
  if (!pid) return null;
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ticks = (Number(f[11]) + Number(f[12])) * TICK_MS; // utime, stime
    let cpu = 0;
    let wait = 0;
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      try {
        const [run, queued] = readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ');
        cpu += Number(run);
        wait += Number(queued);
      } catch {
        // a thread that ended between the two reads
      }
    }
    return { cpu: cpu / 1e6, wait: wait / 1e6, ticks };
  } catch {
    return null;
  }
}

// Thrown inside the move loop when a player loses by fault.
class Lost extends Error {
  constructor(player, reason, termination) {
    super(reason);
    this.player = player;
    this.termination = termination;
  }
}

export function positionCommand(startFen, moves) {
  const base = startFen ? `position fen ${startFen}` : 'position startpos';
  return moves.length ? `${base} moves ${moves.join(' ')}` : base;
}

export function materialBalance(chess) {
  let diff = 0;
  for (const row of chess.board()) {
    for (const sq of row) if (sq) diff += (sq.color === 'w' ? 1 : -1) * PIECE_VALUE[sq.type];
  }
  return diff;
}

// Whether `color` has the material to mate at all; decides whether a fallen
// flag loses or draws.
export function canMate(chess, color) {
  const own = [];
  const theirs = [];
  for (const row of chess.board()) {
    for (const sq of row) if (sq && sq.type !== 'k') (sq.color === color ? own : theirs).push(sq.type);
  }
  if (own.length === 0) return false;
  if (own.length === 1 && (own[0] === 'n' || own[0] === 'b') && theirs.length === 0) return false;
  return true;
}

function scoreText(info) {
  if (!info || !info.score) return null;
  const { kind, value } = info.score;
  if (kind === 'mate') return `${value > 0 ? '+' : '-'}M${Math.abs(value)}`;
  const pawns = value / 100;
  return `${pawns >= 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

function lossFor(color) {
  return color === 'w' ? '0-1' : '1-0';
}

// Plays one game. ctx: { index, opening: { fen, name }, aIsWhite, cfg, rng }.
// cfg.players.A / .B: { path, options: [[name, value]], checked, info: 'strict'|'uci' }.
// Resolves with the game record; never rejects for engine faults.
export async function playGame(ctx) {
  const { cfg, opening, aIsWhite, rng } = ctx;
  const t0 = nowMs();
  const startedAt = new Date();
  const chess = opening.fen ? new Chess(opening.fen) : new Chess();
  const uciMoves = [];
  // How often each position of the game has stood on the board, the
  // current one included: the history a printed line's repetitions count on.
  const history = new Map([[positionKey(chess), 1]]);
  const faults = []; // { player, kind, text, ply, checked }
  const counts = {}; // `${checked}:${kind}` -> n

  const mkPlayer = (label, color) => {
    const conf = cfg.players[label];
    const engine = new Engine({ path: conf.path, label, t0, delayMs: conf.delayMs ?? 0 });
    return {
      label, color, conf, engine,
      checked: conf.checked,
      tokens: conf.info === 'uci' ? UCI_TOKENS : STRICT_TOKENS,
      clock: new Clock(cfg.tc),
      search: null,
      moveCount: 0,
      probeAt: new Set(),
      probeDue: 0,
    };
  };
  const white = mkPlayer(aIsWhite ? 'A' : 'B', 'w');
  const black = mkPlayer(aIsWhite ? 'B' : 'A', 'b');
  const players = [white, black];
  const byColor = { w: white, b: black };

  // Delay of this thread's event loop, for each search (reset at each go)
  // and for the whole game.
  const loop = monitorEventLoopDelay({ resolution: LOOP_RESOLUTION });
  const gameLoop = monitorEventLoopDelay({ resolution: LOOP_RESOLUTION });
  loop.enable();
  gameLoop.enable();
  const timing = { searches: 0, lagMax: 0, lagged: 0, waitMax: 0 };
  // Per player, the least time its clock had left when one of its replies
  // arrived (before the increment), and the ply of that reply.
  const lowest = { A: null, B: null };
  const fault = (p, kind, text, ply = uciMoves.length) => {
    const key = `${p.checked}:${kind}`;
    counts[key] = (counts[key] || 0) + 1;
    const sameKind = faults.filter((f) => f.kind === kind && f.checked === p.checked).length;
    if (sameKind < DETAIL_LIMIT) faults.push({ player: p.label, kind, text, ply, checked: p.checked });
    p.engine.note(`${p.checked ? 'VIOLATION' : 'problem'} [${kind}] ${text}`);
  };

  // Readyok probes at random moments of a few searches of a checked engine.
  for (const p of players) {
    if (!p.checked) continue;
    const span = Math.max(cfg.probes, 30);
    while (p.probeAt.size < cfg.probes) p.probeAt.add(Math.floor(rng() * span));
  }

  const ready = async (p, what) => {
    try {
      return await p.engine.isready({
        slowMs: cfg.readyMs,
        hardMs: cfg.hangMs,
        onSlow: (ms) => fault(p, 'readyok', `no readyok within ${ms} ms of isready (${what})`),
      });
    } catch (e) {
      if (e instanceof Timeout) {
        fault(p, 'hang', `no readyok within ${cfg.hangMs} ms of isready (${what})`);
        p.engine.kill();
        throw new Lost(p, `${p.label} stopped answering`, 'stalled connection');
      }
      throw new Lost(p, `${p.label} crashed`, 'abandoned');
    }
  };

  // One info line: its text, then (during a search) its moves on the
  // searched position; s is the search or null.
  const infoLine = (p, s, line, ply) => {
    const { fields, errors } = parseInfo(line, p.checked ? p.tokens : UCI_TOKENS);
    if (p.checked) {
      if (errors.length) fault(p, 'info', `"${line}": ${errors.join('; ')}`, ply);
      else if (s && (fields.pv?.length || fields.refutation?.length || fields.currmove)) {
        s.checker ??= new MoveChecker(s.fen, Chess, new Map(history));
        // One fault per kind and line, its problems joined.
        const byKind = new Map();
        for (const { kind, text } of checkInfoMoves(fields, s.fen, Chess, s.checker)) {
          byKind.set(kind, [...(byKind.get(kind) ?? []), text]);
        }
        for (const [kind, texts] of byKind) fault(p, kind, `"${line}": ${texts.join('; ')}`, ply);
      }
    }
    if (s && fields.score) s.last = { score: fields.score, depth: fields.depth ?? s.last?.depth };
    else if (s && fields.depth !== undefined && s.last) s.last.depth = Math.max(s.last.depth ?? 0, fields.depth);
  };

  // The info lines of a search are only kept while it runs (the line is
  // already in the dialogue with its arrival time) and read here once
  // bestmove has been timed, while no clock runs.
  const flushInfo = (p, s) => {
    const lines = s.pending.splice(0);
    for (const line of lines) infoLine(p, s, line, s.ply);
  };

  const onLine = (p) => (line) => {
    const s = p.search;
    if (line.startsWith('info')) {
      if (s) s.pending.push(line);
      else infoLine(p, null, line, uciMoves.length);
      return;
    }
    if (!p.checked || line.trim() === '') return;
    if (line.trim() === 'readyok') fault(p, 'protocol', 'readyok without a pending isready');
    else if (line.startsWith('bestmove')) fault(p, 'protocol', `"${line}" outside a search`);
    else fault(p, 'protocol', `unexpected output "${line}"`);
  };

  const setUp = async (p) => {
    const e = p.engine;
    e.exited.then(() => {
      if (!e.quitSent && !e.killed) fault(p, 'crash', `engine process ended unexpectedly (${e.exitText()})`);
    });
    try {
      await e.handshake(cfg.handshakeMs);
    } catch (err) {
      if (err instanceof Timeout) {
        fault(p, 'hang', `no uciok within ${cfg.handshakeMs} ms of uci`);
        e.kill();
        throw new Lost(p, `${p.label} did not start`, 'stalled connection');
      }
      throw new Lost(p, `${p.label} crashed`, 'abandoned');
    }
    e.onLine = onLine(p);
    for (const [name, value] of p.conf.options) {
      if (!e.options.has(name) && p.conf.ifOffered?.includes(name)) continue;
      if (!e.options.has(name)) e.note(`warning: option "${name}" is not advertised`);
      e.send(value === null ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
    }
    await ready(p, 'after setoption');
    e.send('ucinewgame');
    await ready(p, 'after ucinewgame');
  };

  let result = '*';
  let reason = '';
  let termination = 'normal';
  let materialStreak = 0;

  const finish = (res, why, term = 'normal') => {
    result = res;
    reason = why;
    termination = term;
  };

  try {
    for (const p of players) p.engine.start();
    for (const p of players) {
      p.engine.note(`game start at monotonic ${t0.toFixed(3)} ms, ${startedAt.toISOString()}; pid ${p.engine.proc.pid}` +
        (p.engine.delayMs ? `; its output reaches the harness ${p.engine.delayMs} ms late` : ''));
    }
    // Both set up at once; the first failure decides.
    const setups = players.map((p) => setUp(p));
    const settled = await Promise.allSettled(setups);
    const failed = settled.find((r) => r.status === 'rejected');
    if (failed) throw failed.reason;

    for (;;) {
      if (chess.isCheckmate()) { finish(lossFor(chess.turn()), `${chess.turn() === 'w' ? 'White' : 'Black'} is mated`); break; }
      if (chess.isStalemate()) { finish('1/2-1/2', 'stalemate'); break; }
      if (chess.isInsufficientMaterial()) { finish('1/2-1/2', 'insufficient material'); break; }
      if (chess.isThreefoldRepetition()) { finish('1/2-1/2', 'threefold repetition'); break; }
      if (chess.isDrawByFiftyMoves()) { finish('1/2-1/2', 'fifty-move rule'); break; }
      if (cfg.adjMaterial > 0 && materialStreak >= cfg.adjPlies) {
        finish(materialBalance(chess) > 0 ? '1-0' : '0-1', `material adjudication (${cfg.adjMaterial} for ${cfg.adjPlies} plies)`, 'adjudication');
        break;
      }
      if (cfg.maxPlies > 0 && uciMoves.length >= cfg.maxPlies) {
        finish('1/2-1/2', `draw by adjudication after ${cfg.maxPlies} plies`, 'adjudication');
        break;
      }

      const mover = byColor[chess.turn()];
      const e = mover.engine;
      e.send(positionCommand(opening.fen, uciMoves));
      await ready(mover, 'before go');

      const s = { fen: chess.fen(), ply: uciMoves.length, pending: [], checker: null, last: null };
      mover.search = s;
      const budget = mover.clock.ms;
      const movesToGo = mover.clock.movesToGo();
      const schedBefore = schedStat(e.proc.pid);
      loop.reset();
      const start = nowMs();
      e.send(goCommand(white.clock, black.clock, mover.clock));

      let probeTimer = null;
      if (mover.checked) {
        if (mover.probeAt.has(mover.moveCount)) mover.probeDue++;
        if (mover.probeDue > 0) {
          const typical = Math.min(budget / (movesToGo ?? 30) + cfg.tc.incMs, 1000);
          probeTimer = setTimeout(() => {
            if (mover.search !== s) return;
            mover.probeDue--;
            // Only the reply time is checked here: a probe that is never
            // answered shows up as a hang at the next isready.
            e.isready({
              slowMs: cfg.readyMs,
              hardMs: cfg.hangMs,
              onSlow: (ms) => fault(mover, 'readyok', `no readyok within ${ms} ms of isready (during search)`),
            }).catch(() => {});
          }, 1 + rng() * typical);
        }
      }

      let bm;
      try {
        bm = await e.waitLine((l) => /^bestmove(\s|$)/.test(l), budget + cfg.marginMs + cfg.hangMs, 'bestmove');
      } catch (err) {
        flushInfo(mover, s);
        if (err instanceof Timeout) {
          fault(mover, 'hang', `no bestmove within ${Math.round(budget)} ms clock + ${cfg.hangMs} ms`);
          e.kill();
          throw new Lost(mover, `${mover.label} stopped answering`, 'stalled connection');
        }
        throw new Lost(mover, `${mover.label} crashed`, 'abandoned');
      } finally {
        clearTimeout(probeTimer);
        mover.search = null;
      }
      const elapsed = bm.t - start;
      // What else held this search up: the harness's own loop (its delay
      // beyond the sampling tick) and the machine (the engine's wait for a CPU).
      const lag = Math.max(0, loop.max / 1e6 - LOOP_RESOLUTION);
      const schedAfter = schedStat(e.proc.pid);
      const sched = schedBefore && schedAfter
        ? { cpu: schedAfter.cpu - schedBefore.cpu, wait: schedAfter.wait - schedBefore.wait, ticks: schedAfter.ticks - schedBefore.ticks } : null;
      const context = `harness loop delay up to ${lag.toFixed(1)} ms` +
        (sched ? `; engine's live threads on a CPU ${sched.cpu.toFixed(1)} ms, waiting for one ${sched.wait.toFixed(1)} ms;` +
          ` all its threads ${sched.ticks} ms on a CPU by 10 ms ticks` : '');
      if (mover.checked) {
        timing.searches++;
        timing.lagMax = Math.max(timing.lagMax, lag);
        if (lag > 5) timing.lagged++;
        if (sched) timing.waitMax = Math.max(timing.waitMax, sched.wait);
      }
      try {
        await ready(mover, 'after bestmove');
      } finally {
        flushInfo(mover, s);
      }
      mover.moveCount++;

      const toks = bm.line.trim().split(/\s+/);
      const fenBefore = chess.fen();
      const legal = toks[1] !== undefined && playUci(chess, toks[1]);
      const { left, late } = mover.clock.spend(elapsed, cfg.marginMs);
      if (lowest[mover.label] === null || left < lowest[mover.label].ms) lowest[mover.label] = { ms: left, ply: s.ply };
      if (late) {
        fault(mover, 'forfeit', `bestmove after ${elapsed.toFixed(1)} ms with ${budget.toFixed(1)} ms on the clock` +
          `${movesToGo === null ? '' : ` and movestogo ${movesToGo}`} (${context})`);
      }
      if (!legal) fault(mover, 'illegal', `"${bm.line}" in ${fenBefore}`);
      if (late) {
        if (legal) chess.undo();
        const opp = mover === white ? black : white;
        if (canMate(chess, opp.color)) throw new Lost(mover, `${mover.color === 'w' ? 'White' : 'Black'} loses on time`, 'time forfeit');
        finish('1/2-1/2', 'flag fell, opponent cannot mate', 'time forfeit');
        break;
      }
      if (!legal) throw new Lost(mover, `illegal move ${toks[1] ?? '(missing)'} by ${mover.label}`, 'illegal move');

      uciMoves.push(toks[1]);
      if (mover.checked) {
        if (toks[2] === 'ponder') {
          if (!playUci(new Chess(chess.fen()), toks[3])) {
            fault(mover, 'protocol', `ponder move ${toks[3] ?? '(missing)'} is not legal after ${toks[1]}`);
          }
          if (toks.length > 4) fault(mover, 'protocol', `extra text in "${bm.line}"`);
        } else if (toks.length > 2) fault(mover, 'protocol', `extra text in "${bm.line}"`);
      }
      const key = positionKey(chess);
      history.set(key, (history.get(key) ?? 0) + 1);
      const sc = scoreText(s.last);
      chess.setComment(`${sc ? `${sc}/${s.last.depth ?? '?'} ` : ''}${(elapsed / 1000).toFixed(3)}s`);

      if (cfg.adjMaterial > 0) {
        materialStreak = Math.abs(materialBalance(chess)) >= cfg.adjMaterial ? materialStreak + 1 : 0;
      }
    }
  } catch (err) {
    if (!(err instanceof Lost)) throw err;
    finish(lossFor(err.player.color), err.message, err.termination);
  }

  loop.disable();
  gameLoop.disable();
  // Quit both; a checked engine must end with status 0 in time.
  await Promise.all(players.map(async (p) => {
    if (!p.engine.proc || p.engine.exit) return;
    if (p.engine.killed) {
      await p.engine.exited;
      return;
    }
    const q = await p.engine.quit(cfg.quitMs);
    if (!q.ok) fault(p, 'exit', q.text);
  }));

  const headers = {
    Event: cfg.event,
    Site: 'local',
    Date: startedAt.toISOString().slice(0, 10).replace(/-/g, '.'),
    Round: String(ctx.index + 1),
    White: white.engine.id.name || white.label,
    Black: black.engine.id.name || black.label,
    Result: result,
    TimeControl: cfg.tc.text,
    Termination: termination,
    PlyCount: String(uciMoves.length),
    Opening: opening.name || (opening.fen ? 'custom position' : 'start position'),
    WhiteEngine: white.label,
    BlackEngine: black.label,
  };
  if (headers.White === headers.Black) {
    headers.White += ` (${white.label})`;
    headers.Black += ` (${black.label})`;
  }
  for (const [k, v] of Object.entries(headers)) chess.setHeader(k, v);
  if (reason) chess.setHeader('Reason', reason);

  const aColor = aIsWhite ? 'w' : 'b';
  const aScore = result === '1/2-1/2' ? 0.5 : result === '*' ? null : (result === '1-0') === (aColor === 'w') ? 1 : 0;
  return {
    index: ctx.index,
    opening,
    aIsWhite,
    result,
    aScore,
    reason,
    termination,
    plies: uciMoves.length,
    faults,
    counts,
    timing: {
      ...timing,
      lowest,
      loopMax: Math.max(0, gameLoop.max / 1e6 - LOOP_RESOLUTION),
      loopP99: Math.max(0, gameLoop.percentile(99) / 1e6 - LOOP_RESOLUTION),
    },
    seconds: (nowMs() - t0) / 1000,
    pgn: wrapPgn(chess.pgn()),
    dialogues: players
      .slice()
      .sort((x, y) => x.label.localeCompare(y.label))
      .map((p) => ({ label: p.label, color: p.color, path: p.conf.path, lines: p.engine.dialogue })),
  };
}

// chess.js's own wrapping drops the space between a comment and the next
// move number, so the movetext is wrapped here.
function wrapPgn(pgn, width = 79) {
  const cut = pgn.lastIndexOf('\n\n');
  const head = cut >= 0 ? pgn.slice(0, cut + 2) : '';
  const lines = [];
  let cur = '';
  for (const word of pgn.slice(head.length).split(' ')) {
    if (cur && cur.length + 1 + word.length > width) {
      lines.push(cur);
      cur = word;
    } else cur = cur ? `${cur} ${word}` : word;
  }
  if (cur) lines.push(cur);
  return head + lines.join('\n');
}

export function dialogueText(d) {
  const head = `=== ${d.label} (${d.color === 'w' ? 'white' : 'black'}): ${d.path} ===`;
  const body = d.lines.map((l) => `${l.t.toFixed(3).padStart(11)} ${d.label}${l.dir} ${l.text}`);
  return [head, ...body].join('\n');
}
