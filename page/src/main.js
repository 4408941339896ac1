// The page: a board to play Tessaryn on or analyse with it. It talks to the engine only
// through the package's worker, in UCI, and offers a control only for an option the
// engine declares in its "uci" reply.
import { Chessground } from 'chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeBoardFen, makeFen } from 'chessops/fen';
import { makeSquare, parseSquare } from 'chessops/util';
import { Engine } from './engine.js';
import { Game, chess960Fen, positionFromFen, sanLine } from './rules.js';
import { countText, scoreText, whiteShare } from './uci.js';
import { isolationProblem } from './isolation.js';

const $ = selector => document.querySelector(selector);
const el = (tag, attrs = {}, ...children) => {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') e.className = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (v !== undefined && v !== false) e.setAttribute(k, v === true ? '' : v);
  }
  e.append(...children);
  return e;
};

let engine;
const settings = { chess960: undefined, multipv: undefined, limit: undefined, elo: undefined, ponder: undefined, wdl: undefined };
let orientation = 'white';
let tab = 'play';

// The game against the engine.
const play = {
  game: new Game(),
  person: 'white',
  running: false,
  result: '*',
  status: 'Set up a game below and start it, or analyse a position.',
  clock: undefined,
  token: 0, // a new game or a take-back makes earlier answers stale
  thinking: false,
  ponder: undefined, // { move, search }
  level: 'full',
  movetime: 1000,
  date: new Date(),
};

// The game being analysed and the engine's lines for the position shown.
const analysis = {
  game: new Game(),
  ply: 0,
  running: false,
  lines: [],
  multipv: 3,
  fresh: true,
  token: 0,
  headers: {},
};

// ---------------------------------------------------------------- the board

const ground = Chessground($('#board'), {
  animation: { enabled: true, duration: 160 },
  highlight: { lastMove: true, check: true },
  movable: { free: false, showDests: true, events: { after: (orig, dest) => boardMove(orig, dest) } },
  premovable: { enabled: false },
  draggable: { showGhost: true },
  drawable: {
    enabled: true,
    brushes: {
      best: { key: 'tb', color: '#3c8c2c', opacity: 0.8, lineWidth: 12 },
      other: { key: 'to', color: '#2d6fc4', opacity: 0.55, lineWidth: 8 },
    },
  },
});

function shown() {
  return tab === 'play' ? { game: play.game, ply: play.game.length } : { game: analysis.game, ply: analysis.ply };
}

function renderBoard() {
  const { game, ply } = shown();
  const pos = game.position(ply);
  const last = ply > 0 ? game.moves[ply - 1].move : undefined;
  const movable =
    tab === 'analyse'
      ? !game.outcome(ply)
      : play.running && !play.thinking && pos.turn === play.person;
  ground.set({
    fen: makeBoardFen(pos.board),
    orientation,
    turnColor: pos.turn,
    check: pos.isCheck() ? pos.turn : false,
    lastMove: last ? [makeSquare(last.from), makeSquare(last.to)] : undefined,
    movable: {
      color: movable ? pos.turn : undefined,
      dests: movable ? chessgroundDests(pos, { chess960: game.chess960 }) : new Map(),
    },
  });
  renderArrows();
  $('#board-wrap').dataset.fen = makeFen(pos.toSetup());
  $('#board-wrap').dataset.orientation = orientation;
  $('#board-wrap').dataset.movable = movable ? pos.turn : '';
}

async function boardMove(orig, dest) {
  const { game, ply } = shown();
  const pos = game.position(ply);
  const piece = pos.board.get(parseSquare(orig));
  let promotion = '';
  if (piece && piece.role === 'pawn' && (dest[1] === '8' || dest[1] === '1')) {
    promotion = await choosePromotion(dest, piece.color);
    if (!promotion) return renderBoard();
  }
  const move = game.parse(orig + dest + promotion, ply);
  if (!move) return renderBoard();
  if (tab === 'play') personMoved(move);
  else {
    game.play(move, ply);
    analysis.ply = ply + 1;
    analysisChanged();
  }
}

// The four pieces a pawn may become, over its square; resolves with the letter, or ''
// when the person clicks elsewhere or presses Escape.
function choosePromotion(dest, color) {
  const box = $('#promotion');
  box.replaceChildren();
  const file = dest.charCodeAt(0) - 97;
  const left = orientation === 'white' ? file : 7 - file;
  const fromTop = (orientation === 'white') === (dest[1] === '8');
  box.style.setProperty('--file', left);
  box.classList.toggle('from-bottom', !fromTop);
  box.hidden = false;
  return new Promise(resolve => {
    const outside = e => {
      if ((e.type === 'keydown' && e.key === 'Escape') || (e.type === 'pointerdown' && !box.contains(e.target))) done('');
    };
    const done = letter => {
      box.hidden = true;
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('keydown', outside, true);
      resolve(letter);
    };
    document.addEventListener('pointerdown', outside, true);
    document.addEventListener('keydown', outside, true);
    for (const [role, letter] of [['queen', 'q'], ['knight', 'n'], ['rook', 'r'], ['bishop', 'b']]) {
      box.append(
        el('button', { class: 'promote', 'data-role': role, title: role, onclick: e => (e.stopPropagation(), done(letter)) },
          el('piece', { class: `${role} ${color}` })),
      );
    }
  });
}

// ---------------------------------------------------------------- engine options

// The setoption lines that bring the engine to what the next search needs; only the
// options it declared, only those that change.
function optionCommands(want) {
  const lines = [];
  for (const [key, name] of [['chess960', 'UCI_Chess960'], ['multipv', 'MultiPV'], ['limit', 'UCI_LimitStrength'], ['elo', 'UCI_Elo'], ['ponder', 'Ponder'], ['wdl', 'UCI_ShowWDL']]) {
    if (!(key in want) || want[key] === undefined || settings[key] === want[key]) continue;
    const option = engine.option(name);
    if (!option) continue;
    settings[key] = want[key];
    lines.push(`setoption name ${option.name} value ${want[key]}`);
  }
  return lines;
}

// ---------------------------------------------------------------- playing

class Clock {
  constructor(minutes, increment) {
    this.time = { white: minutes * 60000, black: minutes * 60000 };
    this.increment = increment * 1000;
    this.running = undefined;
    this.since = 0;
  }
  left(color) {
    return this.time[color] - (this.running === color ? performance.now() - this.since : 0);
  }
  start(color) {
    this.stop();
    this.running = color;
    this.since = performance.now();
  }
  // color's move is made: its time stops and the increment is added.
  moved(color) {
    this.time[color] = this.left(color) + this.increment;
    this.running = undefined;
  }
  stop() {
    if (this.running) this.time[this.running] = this.left(this.running);
    this.running = undefined;
  }
}

function clockText(ms) {
  ms = Math.max(0, ms);
  const s = Math.floor(ms / 1000);
  const text = `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
  return ms < 10000 ? `${text}.${Math.floor((ms % 1000) / 100)}` : text;
}

const engineColor = () => (play.person === 'white' ? 'black' : 'white');

function newGame() {
  const form = $('#new-game');
  const side = form.side.value;
  play.person = side === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : side;
  let fen;
  if (form.variant.value === 'chess960') {
    let n = parseInt(form.number.value, 10);
    if (!(n >= 0 && n <= 959)) n = Math.floor(Math.random() * 960);
    form.number.value = n;
    fen = chess960Fen(n);
    play.game = new Game(fen, true);
    play.number = n;
  } else {
    play.game = new Game();
    play.number = undefined;
  }
  play.level = $('#level-field').hidden ? 'full' : form.level.value;
  play.movetime = Number(form.movetime.value) || 1000;
  const minutes = Number(form.minutes.value);
  const increment = Number(form.increment.value) || 0;
  play.clock = form.clock.value === 'none' || !(minutes > 0) ? undefined : new Clock(minutes, increment);
  play.timeControl = play.clock ? `${Math.round(minutes * 60)}+${increment}` : '-';
  play.termination = undefined;
  play.ponderOn = Boolean(form.ponder && form.ponder.checked);
  play.running = true;
  play.result = '*';
  play.token++;
  play.thinking = false;
  play.ponder = undefined;
  play.date = new Date();
  orientation = play.person;
  play.status = play.person === 'white' ? 'Your move.' : 'Tessaryn plays first.';
  const limit = play.level !== 'full';
  engine.exclusive(() => {
    for (const line of ['ucinewgame', ...optionCommands({ chess960: play.game.chess960, multipv: 1, limit, elo: limit ? Number(play.level) : undefined, ponder: play.ponderOn, wdl: false })]) engine.send(line);
    return engine.ready();
  });
  nextTurn();
  render();
}

function goLine(ponder = false) {
  const c = play.clock;
  if (!c) return `go ${ponder ? 'ponder ' : ''}movetime ${play.movetime}`;
  const t = color => Math.max(1, Math.round(c.left(color)));
  return `go ${ponder ? 'ponder ' : ''}wtime ${t('white')} btime ${t('black')} winc ${c.increment} binc ${c.increment}`;
}

// After every move of either side: the end of the game, or the next side's turn.
function nextTurn() {
  const outcome = play.game.outcome();
  if (outcome) return endGame(outcome.winner, outcome.reason);
  const turn = play.game.position().turn;
  if (play.clock) play.clock.start(turn);
  if (turn !== play.person) engineMove();
  else play.status = 'Your move.';
}

function engineHandlers(token) {
  return {
    onInfo: info => {
      if (token !== play.token) return;
      $('#thinking').textContent = `depth ${info.depth} · ${countText(info.nodes || 0)} nodes · ${countText(info.nps || 0)} nodes/s`;
    },
    onBest: best => engineMoved(best, token),
  };
}

function engineMove() {
  play.thinking = true;
  play.status = 'Tessaryn is thinking…';
  const token = play.token;
  const ponder = play.ponder;
  play.ponder = undefined;
  const lastUci = play.game.moves.length ? play.game.moves[play.game.length - 1].uci : undefined;
  if (ponder && ponder.move === lastUci) {
    // The person played the move the engine pondered on: its search goes on.
    ponder.search.then(search => {
      if (token !== play.token) return;
      if (!engine.ponderhit(search, engineHandlers(token))) startSearch(token);
    });
    return;
  }
  startSearch(token);
}

function startSearch(token) {
  engine.go([play.game.positionCommand()], goLine(), engineHandlers(token));
}

function engineMoved(best, token) {
  if (token !== play.token || !play.running) return;
  play.thinking = false;
  $('#thinking').textContent = '';
  const move = best.move && play.game.parse(best.move);
  if (!move) {
    play.status = `Tessaryn answered "${best.move || '(none)'}", which is not a legal move here.`;
    return render();
  }
  if (play.clock) play.clock.moved(engineColor());
  play.game.play(move);
  nextTurn();
  if (play.running && play.ponderOn && best.ponder && play.game.parse(best.ponder)) {
    const move = best.ponder;
    play.ponder = { move, search: engine.go([play.game.positionCommand(play.game.length, [move])], goLine(true), {}) };
  }
  render();
}

function personMoved(move) {
  if (!play.running) return;
  if (play.clock) play.clock.moved(play.person);
  play.game.play(move);
  nextTurn();
  render();
}

function endGame(winner, reason) {
  play.running = false;
  play.thinking = false;
  play.token++;
  play.ponder = undefined;
  if (play.clock) play.clock.stop();
  engine.exclusive(() => {});
  play.result = winner === 'white' ? '1-0' : winner === 'black' ? '0-1' : '1/2-1/2';
  play.status = outcomeText({ winner, reason }, color => (color === play.person ? 'you' : 'Tessaryn'));
  play.termination = reason.endsWith('on time') ? 'time forfeit' : 'normal';
  $('#thinking').textContent = '';
  render();
}

const capital = s => s[0].toUpperCase() + s.slice(1);

// "Checkmate. Black wins (Tessaryn)." "Threefold repetition. Draw."
function outcomeText({ winner, reason }, who) {
  const verdict = winner ? `${capital(winner)} wins${who ? ` (${who(winner)})` : ''}.` : 'Draw.';
  return `${capital(reason)}. ${verdict}`;
}

function takeBack() {
  if (!play.running) return;
  const g = play.game;
  // Back to the person's last turn: one move when the engine is thinking, two otherwise.
  let ply = g.length;
  do ply--;
  while (ply > 0 && g.position(ply).turn !== play.person);
  if (ply < 0 || g.position(Math.max(ply, 0)).turn !== play.person) return;
  play.token++;
  play.thinking = false;
  play.ponder = undefined;
  engine.exclusive(() => {});
  g.truncate(ply);
  if (play.clock) play.clock.start(play.person);
  play.status = 'Your move.';
  $('#thinking').textContent = '';
  render();
}

function resign() {
  if (!play.running) return;
  const reason = `${play.person} resigned`;
  endGame(engineColor(), reason);
}

function tick() {
  const c = play.clock;
  if (c && play.running && c.running && c.left(c.running) <= 0) {
    const loser = c.running;
    c.time[loser] = 0;
    endGame(loser === 'white' ? 'black' : 'white', `${loser} lost on time`);
  }
  renderClocks();
}

function renderClocks() {
  const top = orientation === 'white' ? 'black' : 'white';
  const bottom = orientation;
  const name = color => {
    if (tab !== 'play') return color === 'white' ? 'White' : 'Black';
    const them = play.level === 'full' ? 'Tessaryn' : `Tessaryn (${play.level})`;
    return color === play.person ? 'You' : them;
  };
  for (const [place, color] of [['top', top], ['bottom', bottom]]) {
    const box = $(`#player-${place}`);
    box.querySelector('.name').textContent = name(color);
    box.dataset.color = color;
    const clock = box.querySelector('.clock');
    const c = tab === 'play' ? play.clock : undefined;
    clock.hidden = !c;
    if (c) {
      clock.textContent = clockText(c.left(color));
      clock.classList.toggle('running', c.running === color);
      clock.classList.toggle('low', c.left(color) < 10000);
    }
  }
}

// ---------------------------------------------------------------- analysing

function analysisChanged() {
  analysis.lines = [];
  render();
  if (analysis.running) analyse();
}

function analyse() {
  const token = ++analysis.token;
  const { game, ply } = analysis;
  const lines = [];
  if (analysis.fresh) {
    lines.push('ucinewgame');
    analysis.fresh = false;
  }
  lines.push(...optionCommands({ chess960: game.chess960, multipv: analysis.multipv, limit: false, ponder: false, wdl: true }));
  lines.push(game.positionCommand(ply));
  analysis.lines = [];
  renderLines();
  if (game.outcome(ply)) return;
  engine.go(lines, 'go infinite', {
    onInfo: info => {
      if (token !== analysis.token) return;
      analysis.lines[info.multipv - 1] = info;
      renderLine(info.multipv - 1);
      renderEvalBar();
      renderArrows();
    },
  });
}

function setAnalysing(on) {
  analysis.running = on;
  analysis.token++;
  if (on) analyse();
  else engine.exclusive(() => {});
  render();
}

function loadAnalysis(game, ply, headers = {}) {
  analysis.game = game;
  analysis.ply = ply;
  analysis.headers = headers;
  analysis.fresh = true;
  analysisChanged();
}

function setPly(ply) {
  ply = Math.max(0, Math.min(analysis.game.length, ply));
  if (ply === analysis.ply) return;
  analysis.ply = ply;
  analysisChanged();
}

function renderLines() {
  const box = $('#lines');
  box.replaceChildren();
  for (let i = 0; i < (analysis.running ? analysis.multipv : 0); i++) box.append(el('div', { class: 'line', 'data-multipv': i + 1 }, el('span', { class: 'score' }, ''), el('span', { class: 'pv' }, analysis.running ? '…' : '')));
  renderLine(-1);
  renderEvalBar();
}

function renderLine(i) {
  const { game, ply } = analysis;
  const pos = game.position(ply);
  const white = pos.turn === 'white';
  const first = analysis.lines[0];
  $('#stats').textContent = first
    ? `depth ${first.depth} · ${countText(first.nodes || 0)} nodes · ${countText(first.nps || 0)} nodes/s`
    : analysis.running ? 'starting…' : '';
  if (i < 0) return;
  const info = analysis.lines[i];
  const row = $(`#lines .line[data-multipv="${i + 1}"]`);
  if (!row || !info) return;
  const line = sanLine(pos, info.pv);
  row.dataset.depth = info.depth;
  row.dataset.pv = line.map(m => m.uci).join(' ');
  const score = el('span', { class: 'score' }, scoreText(info.score, white));
  score.classList.toggle('black-better', whiteShare(info.score, white) < 0.5);
  const wdl = info.wdl ? (white ? info.wdl : [...info.wdl].reverse()) : undefined;
  const pv = el('span', { class: 'pv' });
  let number = pos.fullmoves;
  let turn = pos.turn;
  line.forEach((m, j) => {
    if (turn === 'white') pv.append(el('span', { class: 'num' }, `${number}.`));
    else if (j === 0) pv.append(el('span', { class: 'num' }, `${number}…`));
    pv.append(el('button', { class: 'pv-move', 'data-index': j, onclick: () => playLine(line, j) }, m.san));
    if (turn === 'black') number++;
    turn = turn === 'white' ? 'black' : 'white';
  });
  const meta = el('span', { class: 'meta' }, `d${info.depth}`);
  const children = [score];
  if (wdl) {
    const [w, d, l] = wdl.map(x => `${(x / 10).toFixed(1)}%`);
    children.push(el('span', { class: 'wdl', title: "White's chances: win, draw, loss" }, `W ${w} · D ${d} · L ${l}`));
  }
  children.push(meta, pv);
  row.replaceChildren(...children);
}

// The first move of each line as an arrow on the board: the best one green.
function renderArrows() {
  const shapes = [];
  if (tab === 'analyse' && analysis.running) {
    analysis.lines.forEach((info, i) => {
      const move = info && info.pv[0];
      if (move) shapes.push({ orig: move.slice(0, 2), dest: move.slice(2, 4), brush: i ? 'other' : 'best' });
    });
  }
  ground.setAutoShapes(shapes.reverse());
}

function playLine(line, j) {
  const { game, ply } = analysis;
  for (let k = 0; k <= j; k++) game.play(line[k].move, ply + k);
  analysis.ply = ply + j + 1;
  analysisChanged();
}

function renderEvalBar() {
  const bar = $('#evalbar');
  const first = analysis.lines[0];
  bar.hidden = tab !== 'analyse';
  const white = analysis.game.position(analysis.ply).turn === 'white';
  const share = first ? whiteShare(first.score, white) : 0.5;
  bar.style.setProperty('--white', share);
  bar.classList.toggle('flipped', orientation === 'black');
  bar.classList.toggle('black-ahead', share < 0.5);
  bar.querySelector('span').textContent = first ? scoreText(first.score, white) : '';
}

// ---------------------------------------------------------------- the panel

function renderMoves() {
  const { game, ply } = shown();
  const box = $('#moves');
  box.replaceChildren();
  const start = game.position(0);
  let number = start.fullmoves;
  let turn = start.turn;
  game.moves.forEach((m, i) => {
    if (turn === 'white' || i === 0) box.append(el('span', { class: 'num' }, turn === 'white' ? `${number}.` : `${number}…`));
    const b = el('button', { class: 'move' + (i + 1 === ply ? ' current' : ''), 'data-ply': i + 1 }, m.san);
    if (tab === 'analyse') b.addEventListener('click', () => setPly(i + 1));
    box.append(b);
    if (turn === 'black') number++;
    turn = turn === 'white' ? 'black' : 'white';
  });
  if (tab === 'play' && play.result !== '*') box.append(el('span', { class: 'result' }, play.result));
  const current = box.querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });
}

function pgnText() {
  if (tab === 'analyse') return analysis.game.pgn({ ...analysis.headers, Event: analysis.headers.Event || 'Analysis' }, analysis.headers.Result || '*');
  const d = play.date;
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const name = engine ? engine.name : 'Tessaryn';
  const them = play.level === 'full' ? name : `${name} (UCI_Elo ${play.level})`;
  const headers = { Date: date, White: play.person === 'white' ? 'You' : them, Black: play.person === 'black' ? 'You' : them };
  if (play.timeControl) headers.TimeControl = play.timeControl;
  if (play.termination) headers.Termination = play.termination;
  return play.game.pgn(headers, play.result);
}

function render() {
  document.body.dataset.tab = tab;
  for (const b of document.querySelectorAll('.tabs button')) b.classList.toggle('active', b.dataset.tab === tab);
  $('#play-panel').hidden = tab !== 'play';
  $('#analyse-panel').hidden = tab !== 'analyse';
  $('#nav').hidden = tab !== 'analyse';
  renderBoard();
  renderClocks();
  renderMoves();
  $('#status').textContent = play.status;
  $('#status').dataset.over = String(!play.running && play.result !== '*');
  $('#takeback').disabled = !play.running || play.game.length === 0;
  $('#resign').disabled = !play.running;
  $('#start').disabled = !engine;
  // One engine: a game in progress has it to itself.
  $('#analyse-toggle').disabled = !engine || play.running;
  $('#analyse-toggle').title = play.running ? 'The engine is playing a game: finish or resign it first.' : '';
  $('#to-analysis').disabled = play.running || play.game.length === 0;
  $('#analyse-toggle').textContent = analysis.running ? 'Stop analysis' : 'Start analysis';
  $('#analyse-toggle').classList.toggle('on', analysis.running);
  const ended = analysis.game.outcome(analysis.ply);
  const note = ended ? outcomeText(ended) : play.running ? 'Tessaryn is playing a game: finish or resign it to analyse.' : '';
  $('#analysis-status').hidden = !note;
  $('#analysis-status').textContent = note;
  const fen = $('#fen');
  if (document.activeElement !== fen) fen.value = makeFen(analysis.game.position(analysis.ply).toSetup());
  $('#pgn').value = pgnText();
  if (tab === 'analyse' && !analysis.running && !analysis.lines.length) renderLines();
  renderEvalBar();
}

function message(text, kind = 'info') {
  const box = $('#message');
  box.textContent = text;
  box.dataset.kind = kind;
  box.hidden = !text;
}

// The engine log for the curious: every line but the current-move reports, the last 500.
function log(line, direction) {
  if (line.includes(' currmove ')) return;
  const box = $('#log');
  box.append(el('div', { class: direction }, (direction === 'in' ? '> ' : '') + line));
  while (box.childElementCount > 500) box.firstChild.remove();
}

// Controls for the options the engine declared.
function offerOptions() {
  const elo = engine.option('UCI_Elo');
  const level = $('#level');
  if (engine.option('UCI_LimitStrength') && elo) {
    const values = [];
    for (let v = elo.min; v < elo.max; v += 100) values.push(v);
    values.push(elo.max);
    level.replaceChildren(el('option', { value: 'full' }, 'Full strength'), ...values.map(v => el('option', { value: v }, `Elo ${v}`)));
    $('#level-field').hidden = false;
  }
  $('#ponder-field').hidden = !engine.option('Ponder');
  $('#variant-field').hidden = !engine.option('UCI_Chess960');
  const multi = engine.option('MultiPV');
  const lines = $('#multipv');
  const most = Math.min(5, multi ? multi.max : 1);
  lines.replaceChildren(...Array.from({ length: most }, (_, i) => el('option', { value: i + 1 }, `${i + 1} line${i ? 's' : ''}`)));
  analysis.multipv = Math.min(analysis.multipv, most);
  lines.value = analysis.multipv;
  $('#multipv-field').hidden = !multi;
  $('#engine-name').textContent = engine.name;
}

function download(name, text) {
  const a = el('a', { href: URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' })), download: name });
  document.body.append(a);
  a.click();
  a.remove();
}

function wire() {
  for (const b of document.querySelectorAll('.tabs button')) {
    b.addEventListener('click', () => {
      if (b.dataset.tab === tab) return;
      tab = b.dataset.tab;
      if (tab === 'play' && analysis.running) setAnalysing(false);
      if (tab === 'analyse') orientation = analysis.orientation || orientation;
      render();
    });
  }
  $('#new-game').addEventListener('submit', e => {
    e.preventDefault();
    newGame();
  });
  const form = $('#new-game');
  const sync = () => {
    $('#movetime-field').hidden = form.clock.value !== 'none';
    $('#number-field').hidden = form.variant.value !== 'chess960';
    if (form.clock.value !== 'none' && form.clock.value !== 'custom') {
      const [m, i] = form.clock.value.split('+');
      form.minutes.value = m;
      form.increment.value = i;
    }
    $('#custom-clock').hidden = form.clock.value !== 'custom';
  };
  form.addEventListener('change', sync);
  sync();
  $('#random960').addEventListener('click', () => {
    form.variant.value = 'chess960';
    form.number.value = Math.floor(Math.random() * 960);
    sync();
  });
  $('#takeback').addEventListener('click', takeBack);
  $('#resign').addEventListener('click', resign);
  $('#to-analysis').addEventListener('click', () => {
    const g = new Game(play.game.startFen, play.game.chess960);
    for (const m of play.game.moves) g.play(m.move);
    tab = 'analyse';
    loadAnalysis(g, g.length);
  });
  $('#flip').addEventListener('click', () => {
    orientation = orientation === 'white' ? 'black' : 'white';
    if (tab === 'analyse') analysis.orientation = orientation;
    render();
  });
  $('#first').addEventListener('click', () => setPly(0));
  $('#prev').addEventListener('click', () => setPly(analysis.ply - 1));
  $('#next').addEventListener('click', () => setPly(analysis.ply + 1));
  $('#last').addEventListener('click', () => setPly(analysis.game.length));
  document.addEventListener('keydown', e => {
    if (tab !== 'analyse' || ['INPUT', 'TEXTAREA', 'SELECT'].includes(document.activeElement?.tagName)) return;
    const to = { ArrowLeft: analysis.ply - 1, ArrowRight: analysis.ply + 1, Home: 0, End: analysis.game.length }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    setPly(to);
  });
  $('#fen-form').addEventListener('submit', e => {
    e.preventDefault();
    const fen = $('#fen').value;
    const { pos, error } = positionFromFen(fen);
    if (error) return message(error, 'error');
    message('');
    $('#fen').blur();
    loadAnalysis(new Game(makeFen(pos.toSetup())), 0);
  });
  $('#pgn-load').addEventListener('click', () => {
    const { game, headers, error } = Game.fromPgn($('#pgn-input').value);
    message(error || '', error ? 'error' : 'info');
    if (game) loadAnalysis(game, game.length, Object.fromEntries(headers || []));
  });
  $('#multipv').addEventListener('change', () => {
    analysis.multipv = Number($('#multipv').value);
    analysisChanged();
  });
  $('#analyse-toggle').addEventListener('click', () => setAnalysing(!analysis.running));
  $('#copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('#pgn').value);
      message('The PGN is on the clipboard.');
    } catch {
      $('#pgn').select();
      message('Select all and copy: the browser did not let the page write to the clipboard.');
    }
  });
  $('#download').addEventListener('click', () => download(tab === 'play' ? 'tessaryn-game.pgn' : 'tessaryn-analysis.pgn', $('#pgn').value));
  setInterval(tick, 100);
}

async function main() {
  wire();
  render();
  const problem = await isolationProblem();
  if (problem) {
    $('#problem').textContent = problem;
    $('#problem').hidden = false;
    document.body.classList.add('unsupported');
    return;
  }
  $('#engine-state').textContent = 'loading the engine…';
  engine = new Engine('tessaryn.js', {
    log,
    fail: text => {
      $('#problem').textContent = `The engine stopped with an error: ${text}. Reload the page to start it again.`;
      $('#problem').hidden = false;
      $('#engine-state').textContent = 'stopped';
      document.body.classList.remove('ready');
    },
  });
  await engine.start();
  offerOptions();
  $('#engine-state').textContent = 'ready';
  document.body.classList.add('ready');
  render();
}

main().catch(e => {
  $('#problem').textContent = `The engine could not be started: ${e.message || e}`;
  $('#problem').hidden = false;
});
