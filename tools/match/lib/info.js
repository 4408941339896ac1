// Parsing and checking of UCI "info" lines.
//
// parseInfo() looks at the text only; checkInfoMoves() then plays the pv and
// currmove of a parsed line on the position the engine was searching.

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

// Checks the moves of a search's info lines on one chess.js board kept at
// the end of the last line checked: a new line undoes back to the moves it
// shares with that one and plays only the rest, so successive lines of a
// search (which mostly share their first moves) cost a few moves each and
// no board is built from a FEN after the first.
export class MoveChecker {
  constructor(fen, ChessClass) {
    this.root = fen ? new ChessClass(fen) : new ChessClass();
    this.board = fen ? new ChessClass(fen) : new ChessClass();
    const fast = hasFastPath(this.board);
    this.playMove = fast ? fastPlay : playUci;
    this.undoMove = fast ? fastUndo : (b) => b.undo();
    this.line = []; // the moves played on this.board, all legal
  }

  // Returns the index of the first illegal move of `moves`, or -1.
  play(moves) {
    let c = 0;
    while (c < this.line.length && c < moves.length && this.line[c] === moves[c]) c++;
    while (this.line.length > c) {
      this.undoMove(this.board);
      this.line.pop();
    }
    for (let k = c; k < moves.length; k++) {
      if (!this.playMove(this.board, moves[k])) return k;
      this.line.push(moves[k]);
    }
    return -1;
  }

  isLegal(move) {
    if (!this.playMove(this.root, move)) return false;
    this.undoMove(this.root);
    return true;
  }
}

// Plays the pv (and the refutation, and checks currmove) of parsed fields
// from the position `fen`. Returns a list of problems, empty when every move
// is legal where it is played. Pass one MoveChecker per search as `checker`
// so that its lines share the work.
export function checkInfoMoves(fields, fen, ChessClass, checker = new MoveChecker(fen, ChessClass)) {
  const errors = [];
  if (fields.currmove !== undefined && !checker.isLegal(fields.currmove)) {
    errors.push(`currmove ${fields.currmove} is not legal`);
  }
  for (const key of ['pv', 'refutation']) {
    const moves = fields[key];
    if (!moves || moves.length === 0) continue;
    const k = checker.play(moves);
    if (k >= 0) errors.push(`${key} move ${k + 1} (${moves[k]}) is not legal`);
  }
  return errors;
}
