// Parsing and checking of UCI "info" lines.
//
// parseInfo() looks at the text only; checkInfoMoves() then plays the pv and
// currmove of a parsed line on the position the engine was searching, over
// the game that led to it.

// What the engine under test may print after "info".
export const STRICT_TOKENS = Object.freeze([
  'depth', 'seldepth', 'score', 'time', 'nodes', 'nps', 'pv', 'hashfull',
  'currmove', 'currmovenumber', 'string',
]);

// The full UCI vocabulary, for engines that print more (stockfish as the
// engine under test prints multipv, tbhits and score bounds).
export const UCI_TOKENS = Object.freeze([
  ...STRICT_TOKENS, 'multipv', 'tbhits', 'sbhits', 'cpuload', 'refutation', 'currline', 'wdl',
  'lowerbound', 'upperbound',
]);

const MOVE_RE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const INT_RE = /^-?\d+$/;

// Integer-valued tokens and their allowed range.
const INT_FIELDS = {
  depth: [0, Infinity],
  seldepth: [0, Infinity],
  time: [0, Infinity],
  nodes: [0, Infinity],
  nps: [0, Infinity],
  hashfull: [0, 1000],
  currmovenumber: [1, Infinity],
  multipv: [1, Infinity],
  tbhits: [0, Infinity],
  sbhits: [0, Infinity],
  cpuload: [0, 1000],
};

export function isMoveToken(tok) {
  return MOVE_RE.test(tok);
}

// Parses one line. Returns { fields, errors }: fields holds what was read
// (score as { kind: 'cp'|'mate', value, bound? }, pv/refutation/currline as
// arrays of move strings, string as the rest of the line); errors lists every
// problem found, empty when the line is good. `allowed` is a list of tokens.
export function parseInfo(line, allowed = STRICT_TOKENS) {
  const allow = new Set(allowed);
  const fields = {};
  const errors = [];
  const toks = line.trim().split(/\s+/);
  if (toks[0] !== 'info') return { fields, errors: ['not an info line'] };
  if (toks.length === 1) return { fields, errors: ['empty info line'] };

  const readInt = (name, i) => {
    const v = toks[i];
    if (v === undefined || !INT_RE.test(v)) {
      errors.push(`${name}: expected an integer, got ${v === undefined ? 'nothing' : `"${v}"`}`);
      return null;
    }
    return Number(v);
  };
  const readMoves = (i) => {
    const moves = [];
    while (i < toks.length && isMoveToken(toks[i])) moves.push(toks[i++]);
    return [moves, i];
  };

  let i = 1;
  while (i < toks.length) {
    const tok = toks[i++];
    if (!allow.has(tok)) {
      errors.push(`unknown token "${tok}"`);
      continue;
    }
    if (tok in fields) errors.push(`${tok} given twice`);

    if (tok in INT_FIELDS) {
      const v = readInt(tok, i);
      if (v !== null) {
        i++;
        const [lo, hi] = INT_FIELDS[tok];
        if (v < lo || v > hi) errors.push(`${tok} ${v} out of range`);
        fields[tok] = v;
      }
    } else if (tok === 'score') {
      const kind = toks[i];
      if (kind !== 'cp' && kind !== 'mate') {
        errors.push(`score: expected cp or mate, got ${kind === undefined ? 'nothing' : `"${kind}"`}`);
        continue;
      }
      i++;
      const v = readInt(`score ${kind}`, i);
      if (v === null) continue;
      i++;
      const score = { kind, value: v };
      if ((toks[i] === 'lowerbound' || toks[i] === 'upperbound') && allow.has(toks[i])) {
        score.bound = toks[i++];
      }
      fields.score = score;
    } else if (tok === 'pv' || tok === 'refutation') {
      const [moves, next] = readMoves(i);
      if (tok === 'refutation' && moves.length === 0) errors.push('refutation without moves');
      fields[tok] = moves;
      i = next;
    } else if (tok === 'currline') {
      if (toks[i] !== undefined && INT_RE.test(toks[i])) i++; // optional cpu number
      const [moves, next] = readMoves(i);
      fields.currline = moves;
      i = next;
    } else if (tok === 'currmove') {
      if (toks[i] === undefined || !isMoveToken(toks[i])) {
        errors.push(`currmove: expected a move, got ${toks[i] === undefined ? 'nothing' : `"${toks[i]}"`}`);
        continue;
      }
      fields.currmove = toks[i++];
    } else if (tok === 'wdl') {
      const w = [readInt('wdl', i), readInt('wdl', i + 1), readInt('wdl', i + 2)];
      if (w.includes(null)) continue;
      fields.wdl = w;
      i += 3;
    } else if (tok === 'lowerbound' || tok === 'upperbound') {
      errors.push(`${tok} not right after a score`);
    } else if (tok === 'string') {
      fields.string = toks.slice(i).join(' ');
      i = toks.length;
    }
  }
  return { fields, errors };
}

// Plays one move in UCI notation on a chess.js board when it is legal there;
// returns whether it was. The notation must be exact: a promotion needs its
// piece letter and any other move must not have one.
export function playUci(board, lan) {
  if (!isMoveToken(lan)) return false;
  let m;
  try {
    m = board.move({ from: lan.slice(0, 2), to: lan.slice(2, 4), promotion: lan[4] });
  } catch {
    return false;
  }
  if (m.lan !== lan) {
    board.undo();
    return false;
  }
  return true;
}

// 0x88 index of a square name, as chess.js numbers squares inside.
function ox88(sq) {
  return (sq.charCodeAt(0) - 97) + (56 - sq.charCodeAt(1)) * 16;
}

// Whether a chess.js board offers the internal move generator, make and
// unmake used by fastPlay (chess.js 1.x, pinned in package.json).
export function hasFastPath(board) {
  return typeof board._moves === 'function' && typeof board._makeMove === 'function' && typeof board._undoMove === 'function';
}

// playUci without the cost of chess.js's move(): that builds a SAN and two
// FENs per move (several move generations), and undo() as much again. This
// generates the legal moves of the one origin square and makes the move;
// undo it with fastUndo. It agrees with playUci (see the tests), but leaves
// chess.js's repetition counts alone, so use it only on boards that check
// lines, never on the game's own board.
export function fastPlay(board, lan) {
  if (!isMoveToken(lan)) return false;
  const to = ox88(lan.slice(2, 4));
  const promo = lan[4];
  for (const m of board._moves({ legal: true, square: lan.slice(0, 2) })) {
    if (m.to === to && m.promotion === promo) {
      board._makeMove(m);
      return true;
    }
  }
  return false;
}

export function fastUndo(board) {
  board._undoMove();
}

// What makes two positions the same for the repetition rule: pieces, side
// to move, castling rights and an en-passant capture. chess.js keeps that as
// a Zobrist key (its en-passant part only when a pawn stands ready to
// capture), the key its own threefold test counts, so the harness ends games
// and judges lines alike; a board without one is keyed by its FEN.
export function positionKey(board) {
  return board._hash ?? board.fen().split(' ').slice(0, 4).join(' ');
}

// How the game is drawn once a move has been made on `board`: 'repetition'
// when the position stands for the third time (`count` times in all),
// 'fifty' after a hundred plies without a capture or pawn move, unless that
// last move mates; otherwise null.
function drawAfter(board, count) {
  if (count >= 3) return 'repetition';
  if (board.isDrawByFiftyMoves() && !board.isCheckmate()) return 'fifty';
  return null;
}

// Checks the moves of a search's info lines on one chess.js board kept at
// the end of the last line checked: a new line undoes back to the moves it
// shares with that one and plays only the rest, so successive lines of a
// search (which mostly share their first moves) cost a few moves each and
// no board is built from a FEN after the first.
//
// `history` maps positionKey() to how often each position of the game stood
// on the board before the search, the searched one included: a line's
// repetitions count those too, as the game's would.
export class MoveChecker {
  constructor(fen, ChessClass, history = new Map()) {
    this.root = fen ? new ChessClass(fen) : new ChessClass();
    this.board = fen ? new ChessClass(fen) : new ChessClass();
    const fast = hasFastPath(this.board);
    this.playMove = fast ? fastPlay : playUci;
    this.undoMove = fast ? fastUndo : (b) => b.undo();
    if (!history.has(positionKey(this.board))) history.set(positionKey(this.board), 1);
    this.history = history;
    this.line = []; // the moves played on this.board, all legal
    this.keys = []; // positionKey() after each of them
    this.draws = []; // drawAfter() of each of them
    this.seen = new Map(); // positionKey() -> occurrences along this.line
  }

  // Returns the index of the first illegal move of `moves`, or -1.
  play(moves) {
    let c = 0;
    while (c < this.line.length && c < moves.length && this.line[c] === moves[c]) c++;
    while (this.line.length > c) {
      this.undoMove(this.board);
      this.line.pop();
      this.draws.pop();
      const key = this.keys.pop();
      this.seen.set(key, this.seen.get(key) - 1);
    }
    for (let k = c; k < moves.length; k++) {
      if (!this.playMove(this.board, moves[k])) return k;
      const key = positionKey(this.board);
      const seen = (this.seen.get(key) ?? 0) + 1;
      this.seen.set(key, seen);
      this.line.push(moves[k]);
      this.keys.push(key);
      this.draws.push(drawAfter(this.board, seen + (this.history.get(key) ?? 0)));
    }
    return -1;
  }

  // Whether the game is over on the board where the line stands now, by
  // checkmate or stalemate (no legal move).
  isGameOver() {
    return this.board.isCheckmate() || this.board.isStalemate();
  }

  isLegal(move) {
    if (!this.playMove(this.root, move)) return false;
    this.undoMove(this.root);
    return true;
  }
}

// The most moves a line shown with "score mate k" can take: a mate in k
// moves is 2k - 1 plies; being mated in k, 2k.
export function mateLineLimit(k) {
  return k > 0 ? 2 * k - 1 : -2 * k;
}

// Plays the pv (and the refutation, and checks currmove) of parsed fields
// from the position `fen`. Returns the problems as { kind, text }, none when
// the line is sound. Kinds: 'info' for currmove and refutation moves that are
// not legal; for the pv, 'pvillegal' (a move that is not legal), 'pvmated'
// (a move after checkmate or stalemate), 'pvrepetition' and 'pvfifty' (moves
// after the game is drawn by threefold repetition or the fifty-move rule),
// 'pvmatelength' (more moves than the exact mate score it is shown with
// takes). Pass one MoveChecker per search as `checker` so that its lines
// share the work, and give it the game's history.
export function checkInfoMoves(fields, fen, ChessClass, checker = new MoveChecker(fen, ChessClass)) {
  const problems = [];
  const add = (kind, text) => problems.push({ kind, text });
  if (fields.currmove !== undefined && !checker.isLegal(fields.currmove)) {
    add('info', `currmove ${fields.currmove} is not legal`);
  }
  const refutation = fields.refutation ?? [];
  if (refutation.length) {
    const k = checker.play(refutation);
    if (k >= 0) add('info', `refutation move ${k + 1} (${refutation[k]}) is not legal`);
  }
  const pv = fields.pv ?? [];
  if (pv.length) {
    const k = checker.play(pv);
    if (k >= 0) {
      if (checker.isGameOver()) add('pvmated', `pv move ${k + 1} (${pv[k]}) comes after the game ended by ${checker.board.isCheckmate() ? 'checkmate' : 'stalemate'}`);
      else add('pvillegal', `pv move ${k + 1} (${pv[k]}) is not legal`);
    }
    // A draw after the last move played ends the line there; anything after
    // it, even a move that is not legal, runs past the end of the game.
    const d = checker.draws.findIndex((why) => why !== null);
    if (d >= 0 && d < pv.length - 1) {
      add(checker.draws[d] === 'repetition' ? 'pvrepetition' : 'pvfifty',
        `pv goes on after move ${d + 1} (${pv[d]}) draws by ${checker.draws[d] === 'repetition' ? 'threefold repetition' : 'the fifty-move rule'}`);
    }
  }
  const score = fields.score;
  if (score?.kind === 'mate' && !score.bound && pv.length > mateLineLimit(score.value)) {
    add('pvmatelength', `pv of ${pv.length} moves with score mate ${score.value} (at most ${mateLineLimit(score.value)})`);
  }
  return problems;
}
